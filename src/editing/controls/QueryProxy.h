#pragma once

#include <QSqlDatabase>
#include <QStringList>

#include <memory>

class TDataSet;
class TKVBADOQuery;

// The kind of query behind a code edit. The only kind built is the query over
// a connection of the workstation's database; cedtUndefined is an edit not
// set up yet.
enum TCodeEditDatasetType { cedtUndefined, cedtADO };

// The directory query of one code edit: it keeps the SQL text and opens the
// query of its kind over its connection (the calling thread's connection when
// none is given). It owns its query; only one query exists at a time.
class TQueryProxy
{
public:
    TQueryProxy();
    ~TQueryProxy();
    TQueryProxy(const TQueryProxy&) = delete;
    TQueryProxy& operator=(const TQueryProxy&) = delete;

    TCodeEditDatasetType DataSetType() const { return m_dataSetType; }
    // Frees the query held and creates an empty one of the kind.
    void SetDataSetType(TCodeEditDatasetType type);
    // The connection given; an invalid one stands for the thread's connection.
    QSqlDatabase Connection() const { return m_connection; }
    void SetConnection(const QSqlDatabase& connection) { m_connection = connection; }
    // The connection opening uses: the one given, else the thread's (invalid
    // when the thread has no data module).
    QSqlDatabase EffectiveConnection() const;

    // The query text, copied into the query when it is opened.
    const QStringList& SQL() const { return m_sql; }
    void SetSQL(const QStringList& lines) { m_sql = lines; }
    QString SQLText() const { return m_sql.join(QLatin1Char('\n')); }
    void SetSQLText(const QString& text);

    // The query of the current kind; "Must define DatasetType" while none is set.
    TDataSet* DataSet() const;
    TKVBADOQuery* Query() const;
    // Takes the query into ownership in place of its own and copies its SQL lines;
    // "Must define DatasetType" while no kind is set.
    void SetDataSet(std::unique_ptr<TKVBADOQuery> query);
    bool Active() const;
    // The connection exists and is open.
    bool DataBaseActive() const;
    // True when the SQL text is nothing but blanks and line breaks.
    bool SQLIsBlank() const;
    // Opens the query when the connection is there and the text is not blank;
    // a failure leaves it closed and is written to the program log. "Must
    // define DatasetType" while no kind is set.
    void Open();
    void Close();

private:
    void CheckType() const;

    TCodeEditDatasetType m_dataSetType = cedtUndefined;
    QSqlDatabase m_connection;
    QStringList m_sql;
    std::unique_ptr<TKVBADOQuery> m_query;
};
