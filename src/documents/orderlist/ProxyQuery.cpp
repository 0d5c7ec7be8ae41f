/*
 * Runs the fillers' SQL through Qt and turns the result rows into hashes keyed by lower-case field
 * name. A run by document id takes its queries object from the installed factory, or builds a
 * TProxyQuery on the connection DU gives, and hands it to the overload that does the filling.
 * Select and Execute share one helper, which turns a failed prepare or exec into an Exception
 * carrying the driver's text.
 */
#include "documents/orderlist/ProxyQuery.h"

#include "core/data/DU.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

TOrderListQueriesFactory& Factory()
{
    static TOrderListQueriesFactory factory;
    return factory;
}

QSqlQuery Run(const QSqlDatabase& connection, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    // Without values the text runs as it is: a "?" inside one of its literals is no placeholder.
    if (values.isEmpty()) {
        if (!q.exec(sql))
            throw Exception(q.lastError().text());
        return q;
    }
    if (!q.prepare(sql))
        throw Exception(q.lastError().text());
    // Values bind by position, so their order must match the "?" marks in the text.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw Exception(q.lastError().text());
    return q;
}

} // namespace

std::vector<TFillerRow> FillerRowsOf(QSqlQuery& query)
{
    std::vector<TFillerRow> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QHash<QString, QVariant> row;
        // Of two columns whose names differ only in case or not at all, the later one replaces the
        // earlier.
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i).toLower(), query.value(i));
        rows.emplace_back(std::move(row));
    }
    return rows;
}

TProxyQuery::TProxyQuery()
{
    if (!DU)
        throw Exception(QStringLiteral("Нет соединения с базой данных для заполнения столбцов списка поручений"));
    m_connection = DU->prior();
}

std::vector<TFillerRow> TProxyQuery::Select(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = Run(m_connection, sql, values);
    return FillerRowsOf(q);
}

void TProxyQuery::Execute(const QString& sql, const QVariantList& values)
{
    Run(m_connection, sql, values);
}

TOrderListQueriesFactory SetOrderListQueriesFactory(TOrderListQueriesFactory factory)
{
    TOrderListQueriesFactory previous = std::move(Factory());
    // The move above leaves the stored function in an unspecified state, so this assignment is
    // needed even for an empty factory.
    Factory() = std::move(factory);
    return previous;
}

void TFillFieldsForOrderList::FillFields(int docId)
{
    std::unique_ptr<IOrderListQueries> queries = Factory() ? Factory()() : std::make_unique<TProxyQuery>();
    FillFields(*queries, docId);
}

void FillOrderListFields(int docId)
{
    OrderListFieldFiller().FillFields(docId);
}
