#pragma once

#include "documents/orderlist/FillOrdersFields.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>

// The statements of a filling run on the calling thread's main connection
// (its data module's), or on the connection given.
class TProxyQuery : public IOrderListQueries
{
public:
    TProxyQuery();
    explicit TProxyQuery(const QSqlDatabase& connection) : m_connection(connection) {}

    std::vector<TFillerRow> Select(const QString& sql, const QVariantList& values = {}) override;
    void Execute(const QString& sql, const QVariantList& values = {}) override;

private:
    QSqlDatabase m_connection;
};

// Where FillFields(docId) runs its statements: a factory the update library
// installs for its own connection; without one, the calling thread's module.
using TOrderListQueriesFactory = std::function<std::unique_ptr<IOrderListQueries>()>;
// Installs the factory (empty: the calling thread's module) and returns the one before.
TOrderListQueriesFactory SetOrderListQueriesFactory(TOrderListQueriesFactory factory);
// A run over the installed factory's queries.
void FillOrderListFields(int docId);
