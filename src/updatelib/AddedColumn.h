#pragma once

#include "updatelib/ColumnCatalogCache.h"

#include <QString>

#include <optional>

// A statement that adds one column of a plain type to one table, or gives one
// column another plain type, and changes nothing else of its columns:
// "alter table <table> add [column] [if not exists] <name> <type> [null | not
// null | default <constant>]" or "alter table <table> alter [column] <name>
// [set data] type <type>", unquoted names, one clause. Once it has run, the
// probes know the column without asking the catalog again: its name and type
// as the catalog shows them.
struct TAddedColumn
{
    QString table;  // as the statement names it
    QString key;    // the column's name in lower case, as the server folds it
    TCatalogColumn column;
    // The column was there and takes the type (else it is added, when missing).
    bool retyped = false;
};

// What the statement adds; nothing for any other statement, and for a type
// whose catalog name and length are not certain from its spelling.
std::optional<TAddedColumn> AddedColumnOf(const QString& sql);
