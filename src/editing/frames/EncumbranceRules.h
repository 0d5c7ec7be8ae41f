#pragma once

#include <QString>

// The pledge rules of the database: which kinds of encumbrance an order type,
// a kind of depo account, a kind of section and a basis of operation accept.
// Only rule rows with in_use 'Y' count. Each answers False (or an empty text)
// when one of its arguments is empty; database errors pass to the caller.

// The type of the participant's depo account; empty when there is no such account.
QString GetAccountType(const QString& personCode, const QString& accountCode);
// The section type: the first two characters of the section code.
QString DepoAccountPrefix(const QString& sectionCode);
// Whether the order takes the kind as a pledge for the account type (the
// pledgee must then be named).
bool IsPledgeAllowedInOrder(const QString& kind, const QString& orderType, const QString& accountType);
// Whether the order accepts the kind for the account type at all.
bool IsPledgeAcceptedForAccount(const QString& kind, const QString& orderType, const QString& accountType);
// Whether the section of the account accepts the kind; a pair of account and
// section type without limits accepts every kind.
bool IsPledgeAllowedForSection(const QString& kind, const QString& accountType, const QString& sectionType);
// Whether the basis of the operation accepts the kind in the order.
bool IsPledgeAcceptedForBase(const QString& kind, const QString& orderType, const QString& bacoCode);
