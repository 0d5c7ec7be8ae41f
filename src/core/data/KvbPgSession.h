#pragma once

#include <QSqlDatabase>
#include <QString>

// A named PostgreSQL session for the PostgreSQL queries: the connection they run
// on, and its transaction steps traced in the thread's SQL log (when the
// thread's SQL logging is on) as "Begin Session<step>..." before the step and
// "Session<step> Completed" after it, with the session's name and database; a
// step that fails is logged as an exception of the session and raised again.
class TKVBPgSession
{
public:
    TKVBPgSession() = default;
    explicit TKVBPgSession(const QSqlDatabase& connection) : m_connection(connection) {}

    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    QSqlDatabase Connection() const { return m_connection; }
    void SetConnection(const QSqlDatabase& connection) { m_connection = connection; }
    // The database the session is connected to.
    QString Database() const { return m_connection.databaseName(); }
    bool InTransaction() const { return m_inTransaction; }

    // Raise ESqlError when the server refuses the step.
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    void Step(const QString& step, bool (QSqlDatabase::*run)(), bool inTransactionAfter);

    QString m_name;
    QSqlDatabase m_connection;
    bool m_inTransaction = false;
};

// The session that a new PostgreSQL query takes (none unless set).
void SetDefaultPgSession(TKVBPgSession* session);
TKVBPgSession* DefaultPgSession();
