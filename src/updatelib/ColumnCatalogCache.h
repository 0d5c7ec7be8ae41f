#pragma once

#include <QString>

#include <map>
#include <optional>
#include <set>

// What the schema probes have read of the catalog about a relation (its kind,
// its columns, which of them views use), kept until a statement of the run may
// have changed it: the update context forgets a table when a statement changes
// that table alone (ForgetColumnsOf), and everything when a statement may
// change anything else. A step that asks about several columns of a table, or
// about one column again and again, then asks the server once.

struct TCatalogColumn
{
    QString name;     // as stored
    QString typeName; // of the base type
    int length = 0;   // declared length of a character type, else 0
    int number = 0;   // its number in the relation; 0 for one known from a statement that added it
    bool twin = false; // another column's name is the same in lower case
};

// The columns of one relation under their names in lower case, as the server
// lowers them.
using TCatalogColumns = std::map<QString, TCatalogColumn>;

struct TCatalogRelation
{
    // pg_class.relkind of the relation the name finds; 0 when it finds none
    // (the schema probes keep no such answer).
    char kind = 0;
    TCatalogColumns columns;
    // The numbers of the columns that rules of other relations (views) use, once read.
    std::optional<std::set<int>> usedByViews;
};

// The relation kept under the name (the name as the probe was given it); null
// when nothing is kept.
TCatalogRelation* KeptRelation(const QString& name);
// Keeps what was read for the relation named so.
TCatalogRelation& KeepRelation(const QString& name, TCatalogRelation relation);
// Forgets the relation: every name that may stand for the unqualified,
// unquoted name given (in any letter case).
void ForgetColumnsOf(const QString& relation);
// A column that a statement has added to the relation named so (unqualified,
// unquoted, in any letter case), or, with retyped, given another type, under
// its name in lower case: the relation kept under that very name takes it (an
// added one unless it has it already, a retyped one when it has it under that
// name exactly); else it is forgotten, as are those kept under a name that may
// stand for the relation otherwise. No view uses a column a statement could
// add or retype, so what is known of views stays.
void KeepAddedColumn(const QString& relation, const QString& key, const TCatalogColumn& column, bool retyped);
// A column that a statement has dropped from the relation named so (as for
// KeepAddedColumn): the relation kept under that very name loses it, unless
// another column's name is the same in lower case (then it is forgotten, as
// are those kept under a name that may stand for the relation otherwise).
// The columns after it keep their numbers; the indexes kept are forgotten, as
// those on the column went with it.
void KeepDroppedColumn(const QString& relation, const QString& key);
// Forgets every index kept.
void ForgetKeptIndexes();
// Forgets every relation kept under a name that may stand for one beginning
// with the prefix (lower case): the indexes and sequences a table names after itself.
void ForgetColumnsBeginningWith(const QString& prefix);
// Forgets which columns views use, of every relation (a view made or dropped),
// and every relation that knows a column only from the statement that added it.
void ForgetViewUse();
// Forgets everything kept.
void ForgetAllColumns();
