/*
 * Counts the rows of a list statement on a thread and connection of its own and reports the number
 * or the error by signal. The thread borrows a connection, sets the session user and time limit on
 * it, publishes a cancel handle under FCancelLock and only then runs the count. Stop raises the
 * interruption flag and uses that handle from the other thread. The handle is freed and the limit
 * reset before the connection is given back.
 */
#include "mainwindow/doclist/ListCount.h"

#include "core/Exceptions.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/PgConnection.h"
#include "core/startup/Login.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// How long Stop waits for the thread before it sends the cancel again.
constexpr int kCancelRetryMs = 20;

QString Failure(const QSqlQuery& q)
{
    return q.lastError().text();
}

} // namespace

QString ListCountSql(const QString& statement)
{
    // "select a from t ORDER BY a" becomes "select count(*) from (select a from t ) as qq".
    const qsizetype order = statement.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    return QStringLiteral("select count(*) from (%1) as qq").arg(order < 0 ? statement : statement.left(order));
}

TListCountThread::TListCountThread(TConnectionCollection& connections, TListCountJob job)
    : FConnections(connections), FJob(std::move(job))
{
}

TListCountThread::~TListCountThread()
{
    // run uses the job, the lock and the handle, so it must have ended before these members go.
    Stop();
}

void TListCountThread::Stop()
{
    requestInterruption();
    // wait gives true at once for a thread that was never started, so no cancel is sent then.
    while (!wait(kCancelRetryMs))
        CancelStatement();
}

void TListCountThread::CancelStatement()
{
    QMutexLocker lock(&FCancelLock);
    if (!FCancel)
        return;
    char error[256];
    PQcancel(FCancel, error, int(sizeof error));
}

void TListCountThread::run()
{
    QSqlDatabase connection;
    try {
        connection = FConnections.GetConnection(false);
        if (!FJob.userId.isEmpty())
            ApplySessionUser(connection, FJob.userId.toInt(), FJob.userCode);
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        // The server takes milliseconds; qint64 keeps a large number of seconds from overflowing.
        if (FJob.timeoutSeconds > 0 &&
            !q.exec(QStringLiteral("set statement_timeout = %1").arg(qint64(FJob.timeoutSeconds) * 1000)))
            throw Exception(Failure(q));
        {
            // The lock is dropped before the count runs, or Stop could not cancel a running
            // statement.
            QMutexLocker lock(&FCancelLock);
            if (PGconn* handle = PgConnectionOf(connection))
                FCancel = PQgetCancel(handle);
        }
        // A Stop that came before the handle existed had nothing to cancel; this check catches it.
        if (!isInterruptionRequested()) {
            if (!q.exec(FJob.sql) || !q.next()) {
                // A cancelled statement ends here as a failure too, and that one is not reported.
                if (!isInterruptionRequested())
                    emit Failed(FJob.generation, Failure(q));
            } else if (!isInterruptionRequested()) {
                emit Counted(FJob.generation, q.value(0).toInt());
            }
        }
    } catch (const Exception& e) {
        if (!isInterruptionRequested())
            emit Failed(FJob.generation, e.message());
    }
    {
        // Freed before the connection is given back, so that a late cancel cannot hit its next
        // user.
        QMutexLocker lock(&FCancelLock);
        if (FCancel)
            PQfreeCancel(FCancel);
        FCancel = nullptr;
    }
    if (connection.isValid()) {
        // The connection goes back to the shared ones: the list's limit is not theirs.
        if (FJob.timeoutSeconds > 0)
            QSqlQuery(connection).exec(QStringLiteral("reset statement_timeout"));
        FConnections.FreeConnection(connection);
    }
}
