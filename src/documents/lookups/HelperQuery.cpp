/*
 * Runs parameterised lookups either on one query kept for each thread or on a short-lived one.
 * OpenHelperQuery replaces the kept query's statement and row, and CheckDocFound inspects whatever
 * was opened there last, so no other lookup may come between the two.
 */
#include "documents/lookups/HelperQuery.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"

#include <memory>

int GetHelperQueryIndex()
{
    return ThreadDU().KeptQueryIndex(QStringLiteral("document lookups"));
}

TKVBQuery& OpenHelperQuery(const QString& sql, const QVariantList& values)
{
    TDU& du = ThreadDU();
    TKVBQuery& query = du.SQLs(GetHelperQueryIndex());
    // The previous lookup leaves its row open, so the query is closed before its connection and
    // text change.
    query.Close();
    query.SetConnection(du.prior());
    query.SetParamCheck(true);
    query.SetSQLText(sql);
    AssignParamsP(query, values);
    query.Open();
    return query;
}

void RaiseInvalidDocId(int docId)
{
    throw Exception(QStringLiteral("Недействительный DocID (%1)").arg(docId));
}

void CheckDocFound(int docId)
{
    TKVBQuery& query = ThreadDU().SQLs(GetHelperQueryIndex());
    if (!query.Active() || query.IsEmpty())
        RaiseInvalidDocId(docId);
}

bool TableHasField(const QString& table, const QString& column)
{
    // to_regclass gives NULL for an unknown table, so the answer is no row and not an error.
    // Dropped columns stay in the catalogue and system columns have negative numbers, hence the
    // last two conditions.
    return ExistsFmt(QStringLiteral("select 1 from pg_attribute where attrelid = to_regclass(:P0) "
                                    "and attname = lower(:P1) and attnum > 0 and not attisdropped"),
                     {table, column});
}

bool ExistsFmt(const QString& sql, const QVariantList& values)
{
    const std::unique_ptr<TKVBQuery> query = OpenParamQuery(sql, values);
    return !query->IsEmpty();
}
