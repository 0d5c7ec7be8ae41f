#include "core/data/SqlTrace.h"

#include <QReadWriteLock>

#include <atomic>

namespace {

// Handlers run under the read side, so any number of threads trace at once;
// replacing the handler takes the write side.
QReadWriteLock& handlerLock()
{
    static QReadWriteLock lock(QReadWriteLock::Recursive);
    return lock;
}

std::atomic<ISqlTraceHandler*> installed_SqlTrace{nullptr};

template <class F>
void dispatch(F&& call)
{
    // The common case, no handler at all, costs one atomic read.
    if (!installed_SqlTrace.load(std::memory_order_acquire))
        return;
    QReadLocker lock(&handlerLock());
    if (ISqlTraceHandler* handler = installed_SqlTrace.load(std::memory_order_acquire))
        call(*handler);
}

} // namespace

ISqlTraceHandler* SetSqlTraceHandler(ISqlTraceHandler* handler)
{
    QWriteLocker lock(&handlerLock());
    return installed_SqlTrace.exchange(handler, std::memory_order_acq_rel);
}

void SqlTraceWillExecute(const QSqlDatabase& connection)
{
    dispatch([&](ISqlTraceHandler& h) { h.WillExecute(connection); });
}

void SqlTraceExecuteComplete(const QSqlDatabase& connection, const QString& command, const QSqlError& error,
                             QSqlQuery* recordset)
{
    dispatch([&](ISqlTraceHandler& h) { h.ExecuteComplete(connection, command, error, recordset); });
}

void SqlTraceTransaction(const QSqlDatabase& connection, TSqlTransStep step)
{
    dispatch([&](ISqlTraceHandler& h) {
        switch (step) {
        case TSqlTransStep::Begin: h.BeginTransComplete(connection); break;
        case TSqlTransStep::Commit: h.CommitTransComplete(connection); break;
        case TSqlTransStep::Rollback: h.RollbackTransComplete(connection); break;
        }
    });
}
