/*
 * Runs transaction steps on a session's connection and holds the default session that new queries
 * pick up. StartTransaction, Commit and Rollback all go through Step, which traces, checks the
 * connection, runs the driver call and records the new state.
 */
#include "core/data/KvbPgSession.h"

#include "core/data/KVBADOQuery.h"
#include "core/data/SqlDataSet.h"
#include "core/log/LogUtil.h"

#include <QSqlError>

#include <atomic>

namespace {

// Atomic because threads may read and replace the pointer at once; it does not own the session,
// which must outlive its use here.
std::atomic<TKVBPgSession*> g_defaultSession{nullptr};

TSqlLogFile* TraceLog()
{
    if (!TKVBADOQuery::ThreadSqlLogging())
        return nullptr;
    TSqlLogFile* log = GetSqlLog();
    if (log->FileName().isEmpty())
        log->SetFileName(TKVBADOQuery::ThreadSqlLogFileName());
    return log;
}

} // namespace

void TKVBPgSession::Step(const QString& step, bool (QSqlDatabase::*run)(), bool inTransactionAfter)
{
    const bool tracing = TraceLog() != nullptr;
    if (tracing)
        LogSqlStatement(m_name, QStringLiteral("Begin Session") + step + QStringLiteral("..."), Database(), {}, {},
                        QString());
    try {
        // Raised inside the try, so a closed connection is logged like a refused step.
        if (!m_connection.isValid() || !m_connection.isOpen())
            throw EDatabaseError(QStringLiteral("Нет соединения с базой данных"));
        if (!(m_connection.*run)())
            throw SqlErrorOf(m_connection, step);
    } catch (const std::exception& e) {
        if (TSqlLogFile* log = TraceLog())
            log->LogException(m_name, e);
        throw;
    }
    // Reached on success alone: after a refused Commit, InTransaction still answers true, and
    // after a refused start it keeps its former value.
    m_inTransaction = inTransactionAfter;
    if (tracing)
        LogSqlStatement(m_name, QStringLiteral("Session") + step + QStringLiteral(" Completed"), Database(), {}, {},
                        QString());
}

void TKVBPgSession::StartTransaction()
{
    Step(QStringLiteral("StartTransaction"), &QSqlDatabase::transaction, true);
}

void TKVBPgSession::Commit()
{
    Step(QStringLiteral("Commit"), &QSqlDatabase::commit, false);
}

void TKVBPgSession::Rollback()
{
    Step(QStringLiteral("Rollback"), &QSqlDatabase::rollback, false);
}

void SetDefaultPgSession(TKVBPgSession* session)
{
    g_defaultSession.store(session);
}

TKVBPgSession* DefaultPgSession()
{
    return g_defaultSession.load();
}
