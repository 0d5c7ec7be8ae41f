/*
 * Runs one statement through libpq's asynchronous calls on the connection of the Qt driver. Start
 * sends it, Poll is called repeatedly until it answers true or throws, and the destructor cancels
 * and drains a statement still running.
 */
#include "mainwindow/settings/AsyncStatement.h"

#include "core/Exceptions.h"
#include "core/data/PgConnection.h"

#include <libpq-fe.h>

TAsyncStatement::TAsyncStatement(const QSqlDatabase& connection)
    : FConnection(PgConnectionOf(connection))
{
    if (!FConnection)
        throw Exception(QStringLiteral("Нет соединения с базой данных"));
}

TAsyncStatement::~TAsyncStatement()
{
    if (FRunning) {
        // The cancel only shortens the wait; draining is what leaves the connection ready for
        // other commands.
        Cancel();
        Drain();
    }
    if (FCancel)
        PQfreeCancel(FCancel);
}

void TAsyncStatement::Start(const QString& sql)
{
    FError.clear();
    if (!PQsendQuery(FConnection, sql.toUtf8().constData()))
        throw Exception(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed());
    FRunning = true;
    // Made once and reused by later statements on this connection.
    if (!FCancel)
        FCancel = PQgetCancel(FConnection);
}

bool TAsyncStatement::Poll()
{
    if (!FRunning)
        return true;
    if (!PQconsumeInput(FConnection)) {
        FRunning = false;
        throw Exception(QString::fromUtf8(PQerrorMessage(FConnection)).trimmed());
    }
    // PQgetResult would block while the connection is busy, hence the test before each call.
    while (!PQisBusy(FConnection)) {
        PGresult* result = PQgetResult(FConnection);
        if (!result) {
            FRunning = false;
            if (!FError.isEmpty())
                throw Exception(FError);
            return true;
        }
        const ExecStatusType status = PQresultStatus(result);
        // The error is kept and thrown only after the null result, because libpq accepts no new
        // command until then.
        if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR || status == PGRES_BAD_RESPONSE)
            FError = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    return false;
}

void TAsyncStatement::Cancel()
{
    if (!FRunning || !FCancel)
        return;
    char error[256];
    PQcancel(FCancel, error, int(sizeof error));
}

void TAsyncStatement::Drain()
{
    while (PGresult* result = PQgetResult(FConnection))
        PQclear(result);
    FRunning = false;
}

int TAsyncStatement::Socket() const
{
    return PQsocket(FConnection);
}
