#pragma once

#include "core/orm/CoreDB.h"

#include <QStringList>

// The statements of the repository, written for PostgreSQL: names lower-cased in
// double quotes, every value a ":name" parameter.

// Inserts one row. With an identity column the statement returns the row's
// identity as column "id"; with CanInsertIdentity the values given for an
// identity column are taken in place of the server's own.
class TInsertCommand : public IDBCommand
{
public:
    TInsertCommand(const QString& tableName, bool canInsertIdentity, const TDBParams& fieldValues,
                   const QString& identityColumn = QString());
    // insert into "t" ("a", "b") [overriding system value] values (:_a, :_b) [returning "id_col" as id]
    QString GetSQL() const override;
    // "_" + column -> value.
    TDBParams GetParams() const override;

private:
    QString FTableName;
    TDBParams FFieldValues;
    bool FCanInsertIdentity;
    QString FIdentityColumn;
};

// Updates the rows that match every filter (each with its own condition, enabled
// or not: an update never widens to more rows than its filters name).
class TUpdateCommand : public IDBCommand
{
public:
    TUpdateCommand(const QString& tableName, const TDBCommandFilters& filters, const TDBParams& fieldValues);
    // update "t" set "a" = :_a, "b" = :_b where "k" = :__k and ...
    QString GetSQL() const override;
    // "_" + column -> value, and the filters' parameters -> filter value.
    TDBParams GetParams() const override;

private:
    QString FTableName;
    TDBParams FFieldValues;
    TDBCommandFilters FFilters;
};

// Selects columns of the rows that match every enabled filter.
class TSelectCommand : public IDBCommand
{
public:
    TSelectCommand(const QString& tableName, const TDBCommandFilters& filters, const QStringList& fieldNames);
    // select s."a", s."b" from "t" as s where (s."k" = :__k) and ...
    QString GetSQL() const override;
    // The enabled filters' parameters -> filter value.
    TDBParams GetParams() const override;
    // "where " and the enabled filters' conditions, each in parentheses, joined by
    // " and "; empty without an enabled filter.
    QString GetWhereClause() const;

private:
    QString FTableName;
    QStringList FFieldNames;
    TDBCommandFilters FFilters;
};

// The condition text of a filter condition, "%1" the column and "%2" the value.
QString FilterConditionText(TFilterConditionType condition);
// A table or column name as the statements write it: lower-cased, in double quotes
// (each part of a qualified name).
QString DBQuoteName(const QString& name);
