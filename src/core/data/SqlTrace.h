#pragma once

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QString;

// The events of a connection that the program log's SQL trace follows: a statement
// about to run, a statement done (with its error or its rows), and the three
// transaction steps. The dataset layer and the nested transaction report them here
// for every connection; the one installed handler decides which connections it
// traces (the main data module traces its main connection and the additional
// connections asked for with the trace on).
class ISqlTraceHandler
{
public:
    virtual ~ISqlTraceHandler() = default;
    // A statement is about to run on the connection (on the calling thread).
    virtual void WillExecute(const QSqlDatabase& connection) = 0;
    // The statement has run: error is the failure (QSqlError::NoError on success);
    // recordset is the executed query on success (nullptr after a failure). A handler
    // that reads the recordset leaves it positioned before its first row.
    virtual void ExecuteComplete(const QSqlDatabase& connection, const QString& command, const QSqlError& error,
                                 QSqlQuery* recordset) = 0;
    // A transaction was begun, committed or rolled back on the connection.
    virtual void BeginTransComplete(const QSqlDatabase& connection) = 0;
    virtual void CommitTransComplete(const QSqlDatabase& connection) = 0;
    virtual void RollbackTransComplete(const QSqlDatabase& connection) = 0;
};

// Installs the handler (nullptr: none) and returns the one it replaces. Installing
// waits until no event is being handled, so the replaced handler may be destroyed
// as soon as this returns.
ISqlTraceHandler* SetSqlTraceHandler(ISqlTraceHandler* handler);

// What the dataset layer and the transaction report; nothing without a handler.
void SqlTraceWillExecute(const QSqlDatabase& connection);
void SqlTraceExecuteComplete(const QSqlDatabase& connection, const QString& command, const QSqlError& error,
                             QSqlQuery* recordset);
enum class TSqlTransStep { Begin, Commit, Rollback };
void SqlTraceTransaction(const QSqlDatabase& connection, TSqlTransStep step);
