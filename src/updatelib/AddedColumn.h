#pragma once

#include "updatelib/ColumnCatalogCache.h"

#include <QString>

#include <optional>

// What one clause of "alter table" does to the table's columns, as far as the
// schema probes keep them.
enum class TColumnChange {
    Added,    // "add [column] [if not exists] <name> <type> [null | not null | default <constant>]"
    Retyped,  // "alter [column] <name> [set data] type <type>"
    Dropped,  // "drop [column] [if exists] <name> [restrict]"
    // Names and types stay: "alter [column] <name> set default ... | drop default |
    // set not null | drop not null", "add [constraint <name>] primary key | unique |
    // foreign key ...", "drop constraint [if exists] <name> [restrict]".
    None,
};

// A statement "alter table <table> <clause>" with one clause of those above,
// unquoted names (a constraint's may hold "$"). Once it has run, the probes
// know the table's columns without asking the catalog again: an added or
// retyped column with its name and type as the catalog shows them.
struct TAddedColumn
{
    QString table;  // as the statement names it
    QString key;    // the column's name in lower case, as the server folds it (empty for None)
    TCatalogColumn column;
    TColumnChange change = TColumnChange::Added;
};

// What the statement changes; nothing for any other statement, and for a type
// whose catalog name and length are not certain from its spelling.
std::optional<TAddedColumn> AddedColumnOf(const QString& sql);

// What is kept of the table follows the change, once the statement has run
// (KeepAddedColumn, KeepDroppedColumn).
void KeepChangedColumn(const TAddedColumn& change);
