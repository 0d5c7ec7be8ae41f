#pragma once

#include <QString>
#include <QStringList>

// What the person frame of the registrars' exchange documents decides
// without a window: the caption of each role, the statement that reads the
// role's person row under role-prefixed names, when the counterparty's data
// are taken over only after a question, which address fields are required
// and which characters a postal index takes.

// The role's caption (S, R, D, C); empty for any other text.
QString PersonRoleCaption(const QString& role);
// The person row of the role for the version, its role-dependent columns
// read as "<role>_<column>"; the version is the statement's one bound value
// (:P0). An unknown role raises an Exception naming it.
QString PersonDtlSqlText(const QString& role);
// The role-dependent columns the controls bind to under prefixed names.
QStringList PersonRolePrefixedColumns();
// "<role>_<column>".
QString RolePrefixed(const QString& role, const QString& column);

// The counterparty is taken over at once into an empty row; a row holding a
// country, an address, a postal index or registration documents is asked
// about first, and one not being edited keeps its data.
enum class TTakeOver { Now, Ask, Keep };
TTakeOver TakeOverOf(bool holdsData, bool editing);

// "Страна" and "Адрес" are required once any of index, country and address is filled.
bool PersonAddressRequired(const QString& index, const QString& country, const QString& address);
// The characters a postal index takes.
bool PostalIndexCharAllowed(QChar c);

// The counterparty's accounts for the lookup of the account number, narrowed
// to the account type when it is filled and to the security when one is set;
// bound values in order: code, then type and security where used.
QString ContragentAccountsSql(bool withAccountType, bool withSecurity);
