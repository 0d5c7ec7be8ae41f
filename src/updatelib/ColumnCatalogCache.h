#pragma once

#include <QString>

#include <map>

// What the schema probes have read of the catalog about the columns of tables
// and views, kept until a statement of the run may have changed it: the
// update context forgets a table when a statement changes that table alone
// (ForgetColumnsOf), and everything when a statement may change anything else.
// A step that asks about several columns of a table, or about one column again
// and again, then asks the server once.

struct TCatalogColumn
{
    QString name;     // as stored
    QString typeName; // of the base type
    int length = 0;   // declared length of a character type, else 0
};

// The columns of one relation under their names in lower case, as the server
// lowers them; empty when the relation does not exist.
using TCatalogColumns = std::map<QString, TCatalogColumn>;

// The columns kept for the relation named so (the name as the probe was
// given it); null when none are kept.
const TCatalogColumns* KeptColumnsOf(const QString& relation);
// Keeps the columns read for the relation named so.
const TCatalogColumns& KeepColumnsOf(const QString& relation, TCatalogColumns columns);
// Forgets the relation: every name that may stand for the unqualified,
// unquoted name given (in any letter case).
void ForgetColumnsOf(const QString& relation);
// A column that a statement has added to the relation named so (unqualified,
// unquoted, in any letter case), or, with retyped, given another type, under
// its name in lower case: the columns kept under that very name take it (an
// added one unless they have it already, a retyped one when they have it under
// that name exactly); else they are forgotten, as are those kept under a name
// that may stand for the relation otherwise.
void KeepAddedColumn(const QString& relation, const QString& key, const TCatalogColumn& column, bool retyped);
// Forgets everything kept.
void ForgetAllColumns();
