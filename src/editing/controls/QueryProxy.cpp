/*
 * Keeps a directory's SQL text apart from the query object and copies it in when the query is
 * opened. A kind must be set first, since handing out, replacing or opening the query throws
 * without one. Open then settles the connection, runs the statement in its own transaction and
 * turns a failed statement into a closed query and a log entry.
 */
#include "editing/controls/QueryProxy.h"

#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "core/log/ZeltLogFile.h"

TQueryProxy::TQueryProxy() = default;

TQueryProxy::~TQueryProxy() = default;

void TQueryProxy::SetDataSetType(TCodeEditDatasetType type)
{
    // The text in m_sql survives a change of kind and goes into the new query at the next Open.
    m_query.reset();
    m_dataSetType = type;
    if (type == cedtADO)
        m_query = std::make_unique<TKVBADOQuery>(m_connection);
}

QSqlDatabase TQueryProxy::EffectiveConnection() const
{
    if (m_connection.isValid())
        return m_connection;
    return DU ? DU->prior() : QSqlDatabase();
}

void TQueryProxy::SetSQLText(const QString& text)
{
    // Splitting an empty text gives one empty line, not an empty list, hence the clearing below.
    m_sql = text.split(QLatin1Char('\n'));
    if (text.isEmpty())
        m_sql.clear();
}

void TQueryProxy::CheckType() const
{
    if (m_dataSetType == cedtUndefined || !m_query)
        throw Exception(QStringLiteral("Must define DatasetType"));
}

TDataSet* TQueryProxy::DataSet() const
{
    CheckType();
    return m_query.get();
}

TKVBADOQuery* TQueryProxy::Query() const
{
    CheckType();
    return m_query.get();
}

void TQueryProxy::SetDataSet(std::unique_ptr<TKVBADOQuery> query)
{
    if (m_dataSetType == cedtUndefined)
        throw Exception(QStringLiteral("Must define DatasetType"));
    m_query = std::move(query);
    // A null query empties the text too, and CheckType then throws although a kind is set.
    m_sql = m_query ? m_query->SQL() : QStringList();
}

bool TQueryProxy::Active() const
{
    return m_query && m_query->Active();
}

bool TQueryProxy::DataBaseActive() const
{
    const QSqlDatabase connection = EffectiveConnection();
    return connection.isValid() && connection.isOpen();
}

bool TQueryProxy::SQLIsBlank() const
{
    QString text = m_sql.join(QString());
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text.trimmed().isEmpty();
}

void TQueryProxy::Open()
{
    CheckType();
    // An open query is left as it is, so a changed text takes effect only after Close.
    if (m_query->Active() || !DataBaseActive() || SQLIsBlank())
        return;
    const QSqlDatabase connection = EffectiveConnection();
    try {
        m_query->SetConnection(connection);
        // The directory's text is taken as it stands: its colons are never parameters.
        m_query->SetParamCheck(false);
        m_query->SetSQL(m_sql);
        // A failing statement must not spoil the transaction the form may have open.
        TBatchTransaction transaction(connection);
        m_query->Open();
        transaction.Commit();
    } catch (const Exception& e) {
        m_query->Close();
        LogMsg(QStringLiteral("Справочник не открыт: %1\n%2").arg(e.message(), SQLText()));
    }
}

void TQueryProxy::Close()
{
    if (m_query)
        m_query->Close();
}
