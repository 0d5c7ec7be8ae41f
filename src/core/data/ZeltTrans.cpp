/*
 * Keeps one nested transaction per thread on the connection that DU answers from prior(). Begin,
 * commit, rollback and the check for a left-open transaction fetch DU, check the thread and ask
 * the connection itself whether a transaction is open; the level and the rollback-only mark then
 * decide what is done. Inner levels only count, while the outermost goes through three helpers
 * that wait for copies in flight, throw on failure and report to the SQL trace. Work queued by
 * AfterCommit waits for the outermost commit.
 */
#include "core/data/ZeltTrans.h"

#include "core/data/DU.h"
#include "core/data/PgConnection.h"
#include "core/settings/ParamStores.h"
#include "core/data/PgCopy.h"
#include "core/data/SqlDataSet.h"
#include "core/data/SqlTrace.h"
#include "core/log/ZeltLogFile.h"

#include <QSqlDriver>
#include <QSqlError>

#include <memory>

namespace {

// Owned by the thread: created by ThreadTransaction, freed by FreeThreadTransaction or at the
// thread's end.
thread_local std::unique_ptr<TZeltTransaction> t_transaction;

void beginTrans(QSqlDatabase& db)
{
    AwaitPgCopyInFlight();
    if (!db.transaction())
        throw SqlErrorOf(db, QStringLiteral("BEGIN"));
    // Reported only after success, so the trace shows no BEGIN that failed.
    SqlTraceTransaction(db, TSqlTransStep::Begin);
}

void commitTrans(QSqlDatabase& db)
{
    AwaitPgCopyInFlight();
    if (!db.commit())
        throw SqlErrorOf(db, QStringLiteral("COMMIT"));
    SqlTraceTransaction(db, TSqlTransStep::Commit);
}

void rollbackTrans(QSqlDatabase& db)
{
    // The transaction goes whatever the copies in flight answer.
    AwaitPgCopyInFlight(false);
    if (!db.rollback())
        throw SqlErrorOf(db, QStringLiteral("ROLLBACK"));
    SqlTraceTransaction(db, TSqlTransStep::Rollback);
}

} // namespace

void TZeltTransaction::ReportError(const QString& message)
{
    const TZELTParamStore* store = ParamStore();
    if (store && store->GetPBNB(QStringLiteral("CATCH_OPEN_TRAN")))
        throw Exception(message + QLatin1Char('\r')
                        + QStringLiteral("Не закрывая приложения срочно свяжитесь с разработчиками!"));
}

namespace {

// The thread's DU, or nullptr after logging and reporting its absence.
TDU* moduleOf(TZeltTransaction& transaction)
{
    // The callers return on nullptr, which they see only when ReportError did not raise.
    if (DU)
        return DU;
    LogMsg(QStringLiteral("TZeltTransaction: DataModule not defined"));
    transaction.ReportError(QStringLiteral("DataModule(DU) не инициализирован!"));
    return nullptr;
}

} // namespace

void TZeltTransaction::BeginTransaction()
{
    TDU* du = moduleOf(*this);
    if (!du)
        return;
    du->CheckThread();
    QSqlDatabase db = du->prior();
    // The connection is asked, not the level: with level 0 and a transaction begun by other code,
    // the level becomes 1, and the matching commit really commits that transaction.
    if (PgInTransaction(db)) {
        ++FTransactionLevel;
        LogMsg(QStringLiteral("Increment transaction level"));
        return;
    }
    beginTrans(db);
    // Set rather than incremented, so a level left over from a lost session is dropped. A failed
    // BEGIN throws before this and takes no level.
    FTransactionLevel = 1;
    FRollbackOnly = false;
}

void TZeltTransaction::CommitTransaction()
{
    TDU* du = moduleOf(*this);
    if (!du)
        return;
    du->CheckThread();
    QSqlDatabase db = du->prior();
    if (FTransactionLevel == 1 && PgInTransaction(db)) {
        if (FRollbackOnly) {
            // An inner level gave its work up: nothing of this transaction may stay.
            FAfterCommit.clear();
            rollbackTrans(db);
            FTransactionLevel = 0;
            FRollbackOnly = false;
            LogMsg(QStringLiteral("Transaction rolled back at commit: an inner level rolled back"));
            throw Exception(QStringLiteral("Транзакция отменена: на вложенном уровне выполнен откат, "
                                           "изменения не сохранены."));
        }
        // If COMMIT fails, the exception leaves the level at 1 and the queued work unrun.
        commitTrans(db);
        FTransactionLevel = 0;
        RunAfterCommit();
        return;
    }
    // An inner commit, say from level 2 to 1, sends nothing to the database and keeps the queue
    // for the outer commit.
    LogMsg(QStringLiteral("Decrement transaction level (commit)"));
    if (FTransactionLevel > 0)
        --FTransactionLevel;
    // The outermost level found no transaction to commit (its session was
    // lost): what waited for the commit must not happen.
    if (FTransactionLevel == 0)
        FAfterCommit.clear();
}

void TZeltTransaction::RollbackTransaction()
{
    TDU* du = moduleOf(*this);
    if (!du)
        return;
    du->CheckThread();
    QSqlDatabase db = du->prior();
    const bool open = PgInTransaction(db);
    if (FTransactionLevel == 1 && open) {
        FAfterCommit.clear();
        rollbackTrans(db);
        FTransactionLevel = 0;
        FRollbackOnly = false;
        return;
    }
    if (FTransactionLevel <= 1)
        FAfterCommit.clear();
    LogMsg(QStringLiteral("Decrement transaction level (rollback)"));
    // Tested before the level is lowered: a rollback at level 2 marks the transaction and leaves
    // level 1, whose commit will then roll back.
    if (FTransactionLevel > 1 && open)
        FRollbackOnly = true;
    if (FTransactionLevel > 0)
        --FTransactionLevel;
}

bool TZeltTransaction::CheckOpenTransaction()
{
    TDU* du = moduleOf(*this);
    if (!du)
        return true;
    du->CheckThread();
    QSqlDatabase db = du->prior();
    if (!PgInTransaction(db))
        return true;
    LogMsg(QStringLiteral("Unexpected active transaction is revealed"));
    // Pending work is kept, unless an inner level gave it up or a statement failed.
    if (FRollbackOnly || PgTransactionState(db) == TPgTransactionState::InError)
        rollbackTrans(db);
    else
        commitTrans(db);
    // The state is reset before ReportError, which may raise.
    FTransactionLevel = 0;
    FRollbackOnly = false;
    ReportError(QStringLiteral("Обнаружена незавершенная транзакция!"));
    return false;
}

void TZeltTransaction::AfterCommit(std::function<void()> work)
{
    FAfterCommit.push_back(std::move(work));
    if (FTransactionLevel == 0)
        RunAfterCommit();
}

void TZeltTransaction::RunAfterCommit()
{
    // Work queued by the work itself runs too, after what was queued before it.
    while (!FAfterCommit.empty()) {
        // Swapping empties the member first, so work that queues more does not change the vector
        // being walked.
        std::vector<std::function<void()>> queued;
        queued.swap(FAfterCommit);
        for (const std::function<void()>& work : queued) {
            try {
                work();
            } catch (const Exception& e) {
                LogMsg(QStringLiteral("After commit: ") + e.message());
            } catch (const std::exception& e) {
                LogMsg(QStringLiteral("After commit: ") + QString::fromUtf8(e.what()));
            }
        }
    }
}

void TZeltTransaction::ForgetConnection()
{
    FTransactionLevel = 0;
    FRollbackOnly = false;
    FAfterCommit.clear();
}

TZeltTransaction& ThreadTransaction()
{
    if (!t_transaction)
        t_transaction = std::make_unique<TZeltTransaction>();
    return *t_transaction;
}

void FreeThreadTransaction()
{
    t_transaction.reset();
}

void InThreadTransaction(const std::function<void()>& work)
{
    TZeltTransaction& transaction = ThreadTransaction();
    // Outside the try: a failed begin took no level, so there is nothing to roll back.
    transaction.BeginTransaction();
    try {
        work();
    } catch (...) {
        transaction.RollbackTransaction();
        throw;
    }
    // Also outside the try: when a rollback-only transaction raises here, CommitTransaction has
    // already rolled it back and set the level to 0.
    transaction.CommitTransaction();
}
