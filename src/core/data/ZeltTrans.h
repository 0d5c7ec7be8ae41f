#pragma once

#include <QString>

#include <functional>
#include <vector>

// The nested transaction of the calling thread, on the connection of its DU.
// Code that changes several rows calls BeginTransaction, does its work and calls
// CommitTransaction, or on an exception RollbackTransaction and re-raises. Only
// the outermost level begins, commits or rolls back the database transaction;
// inner levels count, and a Begin joins any transaction already open on the
// connection, also one that other code began.
//
// A rollback at an inner level marks the transaction rollback-only: the outer
// CommitTransaction then rolls it back and raises Exception "Транзакция отменена:
// на вложенном уровне выполнен откат, изменения не сохранены.", so that work an
// inner level gave up is never committed. A Commit or Rollback with no level open does
// nothing to the database and leaves the level at 0.
//
// Without a DU in the thread every operation only logs and reports (see ReportError).
class TZeltTransaction
{
public:
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    // True when the connection has no open transaction. Otherwise the transaction is
    // ended (committed, or rolled back when marked rollback-only or failed), the level
    // reset to 0, "Обнаружена незавершенная транзакция!" reported, and False answered.
    bool CheckOpenTransaction();
    // Raises Exception message + "\r" + "Не закрывая приложения срочно свяжитесь с
    // разработчиками!" when the program's setting CATCH_OPEN_TRAN is "yes"; else nothing.
    void ReportError(const QString& message);

    // The nesting level: 0 with nothing of this object open.
    int TransactionLevel() const { return FTransactionLevel; }
    // True after an inner rollback, until the transaction ends.
    bool RollbackOnly() const { return FRollbackOnly; }
    // Work that may only be done once the transaction's changes are committed
    // (a file put in place for the other side to take): run, in the order
    // given, right after the outermost commit; dropped by a rollback. With no
    // transaction of this object open it runs at once. A failure of one is
    // logged and does not stop the others: the commit has happened.
    void AfterCommit(std::function<void()> work);
    // The session the transaction was open on is gone (the connection was
    // opened anew): the level goes back to 0 and queued work is dropped.
    void ForgetConnection();

private:
    void RunAfterCommit();

    int FTransactionLevel = 0;
    bool FRollbackOnly = false;
    std::vector<std::function<void()>> FAfterCommit;
};

// The calling thread's instance, created (level 0) on first request.
TZeltTransaction& ThreadTransaction();
// Frees the calling thread's instance; nothing when it has none.
void FreeThreadTransaction();

// Runs the work in the calling thread's nested transaction: committed when it
// ends, rolled back and raised again on any exception. A transaction the
// caller has open is joined.
void InThreadTransaction(const std::function<void()>& work);
