#pragma once

#include <QString>

#include <memory>

class QSqlDatabase;
struct pg_conn;
struct pg_cancel;

// One statement sent on an open connection without waiting for it (the
// client library's asynchronous protocol under the Qt driver's connection),
// polled from the main thread and cancellable from it. The connection must
// not be used otherwise until the statement has finished.
class TAsyncStatement
{
public:
    explicit TAsyncStatement(const QSqlDatabase& connection);
    ~TAsyncStatement();
    TAsyncStatement(const TAsyncStatement&) = delete;
    TAsyncStatement& operator=(const TAsyncStatement&) = delete;

    // Sends the statement; raises Exception when it cannot be sent.
    void Start(const QString& sql);
    // Reads what the server sent; True once the statement has finished (its
    // results consumed). Raises the server's error when it failed.
    bool Poll();
    // Asks the server to cancel the running statement.
    void Cancel();
    // Waits until the statement has finished, whatever its outcome.
    void Drain();
    // The socket to watch for the server's answer; -1 when none.
    int Socket() const;
    bool Running() const { return FRunning; }

private:
    pg_conn* FConnection = nullptr;
    pg_cancel* FCancel = nullptr;
    bool FRunning = false;
    QString FError;
};
