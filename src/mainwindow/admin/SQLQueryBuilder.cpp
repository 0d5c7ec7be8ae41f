/*
 * Keeps select text, conditions and order terms apart until SqlText joins them, so the parts may
 * be added in any order.
 */
#include "mainwindow/admin/SQLQueryBuilder.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

void TSQLQueryBuilder::AddSql(const QString& text)
{
    FSqlText += text;
}

void TSQLQueryBuilder::AddWhereSql(const QString& condition, const QString& joinWord)
{
    if (condition.trimmed().isEmpty())
        return;
    // Adding "a = 1" and then "b = 2" with the word "or" gives " where (a = 1)  or (b = 2) ". The
    // three-argument arg() fills its markers in one pass, so a "%1" inside an earlier condition
    // stays plain text.
    if (FWhereText.isEmpty())
        FWhereText = QStringLiteral(" where (%1) ").arg(condition);
    else
        FWhereText = QStringLiteral("%1 %2 (%3) ").arg(FWhereText, joinWord, condition);
}

void TSQLQueryBuilder::AddWhereSql(const QString& condition, const QString& joinWord, TFieldType type,
                                   const QVariant& value)
{
    AddWhereSql(condition, joinWord);
    AddParam(value, type);
}

void TSQLQueryBuilder::AddParam(const QVariant& value, TFieldType type)
{
    Params << value;
    ParamsTypes << type;
}

void TSQLQueryBuilder::AddOrderBySql(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    if (FOrderByText.isEmpty())
        FOrderByText = QStringLiteral("order by %1").arg(text);
    else
        FOrderByText = QStringLiteral("%1, %2").arg(FOrderByText, text);
}

std::unique_ptr<TKVBQuery> TSQLQueryBuilder::OpenQuery() const
{
    return OpenParamQuery(SqlText(), Params, ParamsTypes);
}
