/*
 * Holds one query slot of the thread's module for the object's lifetime; Open closes what the slot
 * last ran before setting the connection, text and parameters, in that order.
 */
#include "core/data/PooledQuery.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"

TPooledQuery::TPooledQuery() : m_du(ThreadDU()), m_index(m_du.GetFirstUnusedQuery()) {}

TPooledQuery::~TPooledQuery() { m_du.FreeQuery(m_index); }

TKVBQuery& TPooledQuery::Query() const { return m_du.SQLs(m_index); }

TKVBQuery& TPooledQuery::Open(const QString& sql, const QVariantList& values)
{
    TKVBQuery& query = Query();
    query.Close();
    query.SetConnection(m_du.prior());
    query.SetSQLText(sql);
    AssignParamsP(query, values);
    query.Open();
    return query;
}
