#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Questions about the schema that a version step cannot assume, and the common
// column changes guarded by their answers. Everything runs through the update
// context on PostgreSQL's catalog; names compare without regard to case and
// follow the search path, as unquoted names do.
//
// A probe that cannot answer raises: "does not exist" is only ever the answer
// of a query that succeeded, so no step drops or rebuilds anything because a
// probe failed.

// The probes read the catalog with queries the server keeps prepared
// (ReadPreparedCatalog); what
// they learn of a relation's kind and columns is kept until the run may have
// changed it (ColumnCatalogCache). When a query of an existence probe fails,
// it writes "[Ошибка] <what failed>. (<error>)" to the protocol and raises the
// error again.

// True when the table exists (a base table, partitioned ones included).
bool TableExists(const QString& table);
// True when the view exists (materialised ones included).
bool ViewExists(const QString& view);
// True when the table has a primary-key, unique or foreign-key constraint of that name.
bool ConstraintExists(const QString& table, const QString& constraint);
// True when the table has an index of that name that does not carry a primary
// key or a unique (or exclusion) constraint.
bool IndexExists(const QString& table, const QString& index);
// True when the table or view has the column; false when either is missing.
bool ColumnExists(const QString& table, const QString& column);

// The names of the columns of the table or view named so (in lower case) in
// the current schema, in their order, as the standard view
// information_schema.columns lists them to the user running the update; with
// lowerCase, each in lower case as the server makes it. Empty when there is
// no such relation.
QStringList ColumnNamesOf(const QString& table, bool lowerCase = false);
// True when the standard view says the column (named in lower case) of that
// table of the current schema is not nullable ("NO"): a not-null column or one
// of a domain that is not null. False when there is no such column.
bool IsNotNullColumn(const QString& table, const QString& column);

// Adds a column from a definition "<name> <type> [clauses]" (trimmed) unless the
// table has it; a definition without a type raises "после имени поля надо
// указать его тип <definition>".
void AddColumn(const QString& table, const QString& definition);
// AddColumn of "<column> varchar(<length>)".
void AddNVarCharColumn(const QString& table, const QString& column, int length);
// Drops the column when the table has it.
void DropColumn(const QString& table, const QString& column);

// The retype helpers change the column's type in place: it keeps its position,
// default, constraints and values. A value that does not fit the new type makes
// the statement fail; nothing is cut. Plain views that use the column are
// dropped and recreated around the change (with their options, comment, owner
// and grants), in the open transaction or in one of their own.
// The column becomes varchar(34).
void RetypeColumnToVarchar34(const QString& table, const QString& column);
// A string column with a declared length becomes text; others are left alone.
void RetypeColumnToMemo(const QString& table, const QString& column);
// The column becomes newType (PostgreSQL type text), converted by an explicit
// cast when the types have no implicit one.
void RetypeColumn(const QString& table, const QString& column, const QString& newType);

// The kind of data a column holds, by its type (a domain counts as its base type).
enum TColumnDataType {
    cdtUnknown,
    cdtSmallInt,  // smallint
    cdtInteger,   // integer
    cdtLargeInt,  // bigint
    cdtBoolean,   // boolean (what the Jet yes/no columns became)
    cdtString,    // varchar(n), char(n), citext
    cdtMemo,      // text, varchar without a length
    cdtFloat,     // real, double precision
    cdtBCD,       // numeric
    cdtDate,      // date
    cdtTime,      // time
    cdtDateTime,  // timestamp
    cdtBlob,      // bytea
    cdtGuid,      // uuid
    cdtOther,
};

// The column's data type; raises "Не найдено поле <table>.<column>" when the
// table has no such column.
TColumnDataType GetColumnDataType(const QString& table, const QString& column);
// The declared length of a varchar(n) or char(n) column; 0 for a column without
// one (text, citext, numbers ...). Raises like GetColumnDataType.
int GetColumnSize(const QString& table, const QString& column);
// smallint or integer.
bool IsIntegerColumn(const QString& table, const QString& column);
// varchar(n), char(n) or citext.
bool IsStringColumn(const QString& table, const QString& column);
// text or varchar without a length.
bool IsMemoColumn(const QString& table, const QString& column);
// boolean.
bool IsBooleanColumn(const QString& table, const QString& column);

// Changes the declared length of a varchar(n)/char(n) column to varchar(length):
// with grow when it is shorter, without grow when it is longer. Memo columns and
// columns without a declared length (citext) are left alone. Narrowing below the
// longest stored value fails and changes nothing.
void SetNVarCharColumnLength(const QString& table, const QString& column, int length, bool grow);
// SetNVarCharColumnLength of several columns of the table, each named once, in
// their order. Where views use more than one of the columns that change, they
// are dropped and made again once around all the changes, inside the open
// transaction.
void SetNVarCharColumnLengths(const QString& table, const std::vector<std::pair<QString, int>>& lengths, bool grow);
// The same operation under its second name.
void ChangeNVarCharColumnLength(const QString& table, const QString& column, int length, bool grow);
// Removes the column's default, when it has one.
void DropColumnDefaultConstraint(const QString& table, const QString& column);

// The insert text for order_descriptors with placeholders for descriptor id,
// order type id, body table, template id, print form id and XML template id;
// isactive is TRUE when that column is boolean, else 'Y'.
QString GetOrderDescriptorInsertSql();

// Allowing empty strings was a setting of the old desktop database's text
// columns. PostgreSQL always allows them, so these only check that the table
// (and column) exist and say in the protocol that nothing needed doing.
// Raises "Не найдена таблица <table>" for a missing table.
void AllowZeroLengthForTable(const QString& table);
// Raises "Не найдена таблица <table>" or "Не найдено поле <table>.<column>".
void SetAllowZeroLength(const QString& table, const QString& column);
// No catalog object is needed: these do nothing.
void OpenAdoxCatalog();
void CloseAdoxCatalog();
