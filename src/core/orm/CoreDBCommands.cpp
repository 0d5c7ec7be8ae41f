/*
 * Turns table names, values and filters into PostgreSQL statements and the parameter lists that go
 * with them. GetSQL and GetParams work separately from the same members, so both must derive a
 * parameter's name in the same way. A field value is named "_" plus its column and a filter value
 * "__" plus its field, which lets an update set a column and test its old value in one statement.
 * filterParamNames gives the filter names to the SQL text and, through filterParams, to the
 * parameter list.
 */
#include "core/orm/CoreDBCommands.h"

#include "core/Exceptions.h"

#include <QSet>

QString FilterConditionText(TFilterConditionType condition)
{
    switch (condition) {
    case fcEquals: return QStringLiteral("%1 = %2");
    case fcNotEquals: return QStringLiteral("%1 <> %2");
    case fcLess: return QStringLiteral("%1 < %2");
    case fcLessOrEquals: return QStringLiteral("%1 <= %2");
    case fcLarger: return QStringLiteral("%1 > %2");
    case fcLargerOrEquals: return QStringLiteral("%1 >= %2");
    // Percent and underscore signs inside the value still act as LIKE wildcards.
    case fcContains: return QStringLiteral("%1 like '%' || %2 || '%'");
    // NOT binds more loosely than LIKE, so it negates the whole comparison; a NULL column
    // satisfies neither this condition nor fcContains.
    case fcNotContains: return QStringLiteral("not %1 like '%' || %2 || '%'");
    }
    // Reached only by a number cast to the enum that matches none of its members.
    throw EAssertionFailed(QStringLiteral("Unknown filter condition %1").arg(int(condition)));
}

QString DBQuoteName(const QString& name)
{
    // Public.Doc becomes "public"."doc". A dot always separates parts, and a quote inside a part
    // is doubled so that it cannot end the name early.
    QStringList parts;
    for (const QString& part : name.toLower().split(QLatin1Char('.')))
        parts << QLatin1Char('"') + QString(part).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return parts.join(QLatin1Char('.'));
}

namespace {

// The parameter names of the filters: "__" + field; a field filtered again gets
// "__" + field + "__2", "__3" ..., so that two conditions on one column (a range)
// keep their own values.
QStringList filterParamNames(const TDBCommandFilters& filters, bool enabledOnly)
{
    // One entry per filter, in filter order, so callers can use the same index for both lists; a
    // skipped filter keeps its place with an empty name.
    QStringList names;
    QSet<QString> used;
    for (const auto& f : filters) {
        if (enabledOnly && !f->Enabled()) {
            names << QString();
            continue;
        }
        const QString base = QStringLiteral("__") + f->FieldName();
        QString name = base;
        // Names are compared without case because the context binds them that way. Two filters on
        // date give __date and __date__2, a third gives __date__3.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = base + QStringLiteral("__") + QString::number(n);
        used.insert(name.toLower());
        names << name;
    }
    return names;
}

TDBParams filterParams(const TDBCommandFilters& filters, bool enabledOnly)
{
    TDBParams params;
    // The caller passes the same enabledOnly as its GetSQL does; otherwise repeated fields could
    // be numbered differently in the text and in the list.
    const QStringList names = filterParamNames(filters, enabledOnly);
    for (size_t i = 0; i < filters.size(); ++i)
        if (!names[int(i)].isEmpty())
            params.emplace_back(names[int(i)], filters[i]->Value());
    return params;
}

} // namespace

// --- insert ---

TInsertCommand::TInsertCommand(const QString& tableName, bool canInsertIdentity, const TDBParams& fieldValues,
                               const QString& identityColumn)
    : FTableName(tableName), FFieldValues(fieldValues), FCanInsertIdentity(canInsertIdentity),
      FIdentityColumn(identityColumn)
{
}

QString TInsertCommand::GetSQL() const
{
    // Both lists grow in step, so the n-th column meets the n-th parameter.
    QStringList columns, params;
    for (const TDBParam& v : FFieldValues) {
        columns << DBQuoteName(v.first);
        params << QStringLiteral(":_") + v.first;
    }
    QString sql = QStringLiteral("insert into ") + DBQuoteName(FTableName);
    // PostgreSQL takes no empty column list, hence the separate form for a row made of defaults
    // alone.
    if (columns.isEmpty()) {
        sql += QStringLiteral(" default values");
    } else {
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
        // The program's own value for an identity column that the server fills.
        if (FCanInsertIdentity)
            sql += QStringLiteral(" overriding system value");
        sql += QStringLiteral(" values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The fixed alias lets the repository read the result as id, whatever the identity column is
    // called.
    if (!FIdentityColumn.isEmpty())
        sql += QStringLiteral(" returning ") + DBQuoteName(FIdentityColumn) + QStringLiteral(" as id");
    return sql;
}

TDBParams TInsertCommand::GetParams() const
{
    TDBParams params;
    for (const TDBParam& v : FFieldValues)
        params.emplace_back(QStringLiteral("_") + v.first, v.second);
    return params;
}

// --- update ---

TUpdateCommand::TUpdateCommand(const QString& tableName, const TDBCommandFilters& filters,
                               const TDBParams& fieldValues)
    : FTableName(tableName), FFieldValues(fieldValues), FFilters(filters)
{
}

QString TUpdateCommand::GetSQL() const
{
    QStringList assignments;
    for (const TDBParam& v : FFieldValues)
        assignments << DBQuoteName(v.first) + QStringLiteral(" = :_") + v.first;
    QStringList conditions;
    const QStringList names = filterParamNames(FFilters, false);
    for (size_t i = 0; i < FFilters.size(); ++i)
        conditions << FilterConditionText(FFilters[i]->Condition())
                          .arg(DBQuoteName(FFilters[i]->FieldName()), QLatin1Char(':') + names[int(i)]);
    // One call fills all three markers, and inserted text is not searched for markers again, so a
    // percent sign in a name or a LIKE pattern stays as it is.
    return QStringLiteral("update %1 set %2 where %3")
        .arg(DBQuoteName(FTableName), assignments.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" and ")));
}

TDBParams TUpdateCommand::GetParams() const
{
    TDBParams params;
    for (const TDBParam& v : FFieldValues)
        params.emplace_back(QStringLiteral("_") + v.first, v.second);
    // Disabled filters are included, as in GetSQL, so each condition in the text finds its value.
    const TDBParams keys = filterParams(FFilters, false);
    params.insert(params.end(), keys.begin(), keys.end());
    return params;
}

// --- select ---

TSelectCommand::TSelectCommand(const QString& tableName, const TDBCommandFilters& filters,
                               const QStringList& fieldNames)
    : FTableName(tableName), FFieldNames(fieldNames), FFilters(filters)
{
}

QString TSelectCommand::GetSQL() const
{
    QStringList columns;
    for (const QString& f : FFieldNames) {
        // DocID is read as s."docid" as "DocID", because a reader finds a column by its exact
        // name. A name that is already lower-case needs no alias.
        QString column = QStringLiteral("s.") + DBQuoteName(f);
        // The row's column keeps the name the mapping asks for.
        if (f != f.toLower())
            column += QStringLiteral(" as ") + QLatin1Char('"') + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                      + QLatin1Char('"');
        columns << column;
    }
    // Without an enabled filter the where clause is empty and the statement selects the whole
    // table.
    return QStringLiteral("select %1 from %2 as s %3")
        .arg(columns.join(QStringLiteral(", ")), DBQuoteName(FTableName), GetWhereClause());
}

TDBParams TSelectCommand::GetParams() const
{
    return filterParams(FFilters, true);
}

QString TSelectCommand::GetWhereClause() const
{
    QStringList parts;
    const QStringList names = filterParamNames(FFilters, true);
    for (size_t i = 0; i < FFilters.size(); ++i) {
        if (!FFilters[i]->Enabled())
            continue;
        parts << QLatin1Char('(')
                     + FilterConditionText(FFilters[i]->Condition())
                           .arg(QStringLiteral("s.") + DBQuoteName(FFilters[i]->FieldName()),
                                QLatin1Char(':') + names[int(i)])
                     + QLatin1Char(')');
    }
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("where ") + parts.join(QStringLiteral(" and "));
}
