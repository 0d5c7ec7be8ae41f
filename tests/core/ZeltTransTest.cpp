/*
 * Exercises nested transactions against a live database through the calling thread's
 * TZeltTransaction. The fixture creates a one-column table and an unbuffered log file, and each
 * database test then checks three things: the level counter, the rows seen by its own session and
 * by a second one, and the exact texts logged. Only the step from level 1 to 0 ends the database
 * transaction; deeper levels just count and log. An inner rollback marks the whole transaction, so
 * the outer commit fails. The last fixture tests replace shared state, namely the parameter store
 * and the global DU, which has to be put back afterwards.
 */
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/settings/ParamStores.h"
#include "core/data/SqlDataSet.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"

#include "DUTestSupport.h"
#include "ErrorOf.h"
#include "LogTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Logged when a begin finds a transaction already running. The begin that really opens one logs
// nothing, so two nested begins give a count of 1.
const QString kIncrement = QStringLiteral("Increment transaction level");
const QString kDecrementCommit = QStringLiteral("Decrement transaction level (commit)");
const QString kDecrementRollback = QStringLiteral("Decrement transaction level (rollback)");
const QString kNoModule = QStringLiteral("TZeltTransaction: DataModule not defined");
const QString kRevealed = QStringLiteral("Unexpected active transaction is revealed");
const QString kCallDevelopers = QStringLiteral("Не закрывая приложения срочно свяжитесь с разработчиками!");

class ZeltTrans : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // tested here before the database is touched.
        DUDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table work (n integer)"));
        GetLogFile()->SetFileName(m_log);
        // Logged() reads the file while the log is still in use, so lines must reach the disk as
        // they are written.
        GetLogFile()->SetBufferedLog(false);
    }

    void TearDown() override
    {
        // Drops the store that CatchOpenTransactions may have set, so that its YES does not reach
        // the next test.
        SetParamStore(nullptr);
        FreeLogFile();
        DUDatabaseTest::TearDown();
    }

    // The texts of the log lines written so far, without their time stamps.
    QStringList Logged() const
    {
        QStringList texts;
        // Keeps what follows the first tab. A line without a tab gives index -1, so mid(0) keeps
        // it whole.
        for (const QString& line : logtest::readLines(m_log))
            texts << line.mid(line.indexOf(QLatin1Char('\t')) + 1);
        return texts;
    }
    // Counts whole lines equal to the text; a line that merely contains it does not match.
    int LoggedCount(const QString& text) const { return int(Logged().count(text)); }

    void Insert(int n) { ExecuteSQLFmt(QStringLiteral("insert into work values (%d)"), {n}); }
    // Rows another session sees: committed work only.
    int CommittedRows() { return Committed(QStringLiteral("select count(*) from work")).toInt(); }
    int OwnRows() { return GetValue(QStringLiteral("select count(*) from work")).toInt(); }

    void CatchOpenTransactions()
    {
        // Switches the checks from logging to throwing: with CATCH_OPEN_TRAN at YES, a forgotten
        // transaction or a missing module raises an error for the developers.
        SetParamStore(std::make_unique<TZELTParamStore>(m_dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("CATCH_OPEN_TRAN"), QStringLiteral("YES"));
    }

    // Must stay declared before m_log, whose initialiser asks it for a path.
    TempDir m_dir;
    QString m_log = m_dir.file(QStringLiteral("zelt.log"));
};

TEST_F(ZeltTrans, InnerLevelsJoinTheOuterTransaction)
{
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    EXPECT_EQ(t.TransactionLevel(), 1);
    Insert(1);
    // The id stays the same for as long as one database transaction lasts, so comparing ids shows
    // whether the nested begin opened another.
    const QString xact = GetValue(QStringLiteral("select txid_current()::text")).toString();
    t.BeginTransaction();
    EXPECT_EQ(t.TransactionLevel(), 2);
    Insert(2);
    EXPECT_EQ(GetValue(QStringLiteral("select txid_current()::text")).toString(), xact) << "one transaction";
    t.CommitTransaction();
    EXPECT_EQ(t.TransactionLevel(), 1);
    EXPECT_EQ(CommittedRows(), 0) << "the inner commit commits nothing";
    t.CommitTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_EQ(CommittedRows(), 2);
    // Only the second begin and the first commit are counted here; the outer pair opens and ends
    // the transaction without these lines.
    EXPECT_EQ(LoggedCount(kIncrement), 1);
    EXPECT_EQ(LoggedCount(kDecrementCommit), 1);
    EXPECT_EQ(LoggedCount(kDecrementRollback), 0);
    EXPECT_NE(GetValue(QStringLiteral("select txid_current()::text")).toString(), xact) << "the transaction ended";
}

TEST_F(ZeltTrans, AnInnerRollbackIsNeverCommitted)
{
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    Insert(1);
    t.BeginTransaction();
    Insert(2);
    t.RollbackTransaction();
    EXPECT_EQ(t.TransactionLevel(), 1);
    EXPECT_TRUE(t.RollbackOnly());
    EXPECT_EQ(OwnRows(), 2) << "an inner rollback rolls nothing back yet";

    // The outer commit rolls back and then throws. The level and the rollback mark must be reset
    // even so, or the thread could not start a clean transaction.
    EXPECT_EQ(ErrorOf([&] { t.CommitTransaction(); }),
              QStringLiteral("Транзакция отменена: на вложенном уровне выполнен откат, изменения не сохранены."));
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_FALSE(t.RollbackOnly());
    EXPECT_EQ(OwnRows(), 0) << "rolled back, not committed";
    EXPECT_EQ(CommittedRows(), 0);
    EXPECT_EQ(LoggedCount(kDecrementRollback), 1);

    // The next transaction is an ordinary one again.
    t.BeginTransaction();
    Insert(3);
    t.CommitTransaction();
    EXPECT_EQ(CommittedRows(), 1);
}

TEST_F(ZeltTrans, RollbackAtBothLevelsRollsBackOnceAtTheOuter)
{
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    Insert(1);
    t.BeginTransaction();
    Insert(2);
    t.RollbackTransaction();
    EXPECT_EQ(OwnRows(), 2);
    // With rollback at both levels the caller has already given the work up, so unlike a commit
    // here nothing is thrown.
    t.RollbackTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_EQ(OwnRows(), 0);
    EXPECT_EQ(LoggedCount(kDecrementRollback), 1);

    // A failed statement: the caller rolls back and the connection is usable again.
    t.BeginTransaction();
    Insert(4);
    // After an error the server refuses further statements until a rollback, so the row count
    // below also proves that the connection has recovered.
    EXPECT_THROW(ExecuteSQL(QStringLiteral("select 1 / 0")), ESqlError);
    t.RollbackTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_EQ(OwnRows(), 0);
}

TEST_F(ZeltTrans, CommitOrRollbackWithNothingOpenKeepsLevelZero)
{
    TZeltTransaction& t = ThreadTransaction();
    t.CommitTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0) << "never negative";
    t.RollbackTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0);
    // The surplus calls are still logged as decrements although the level stays at 0.
    EXPECT_EQ(LoggedCount(kDecrementCommit), 1);
    EXPECT_EQ(LoggedCount(kDecrementRollback), 1);

    t.BeginTransaction();
    EXPECT_EQ(t.TransactionLevel(), 1);
    Insert(1);
    t.CommitTransaction();
    EXPECT_EQ(CommittedRows(), 1);
    EXPECT_EQ(LoggedCount(kIncrement), 0);
}

TEST_F(ZeltTrans, ATransactionOfOtherCodeIsJoinedButNotEndedAtLevelZero)
{
    TZeltTransaction& t = ThreadTransaction();
    // Opens a transaction behind the object's back: the database is in one while the level is
    // still 0.
    ExecuteSQL(QStringLiteral("begin"));
    Insert(1);
    t.CommitTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_EQ(CommittedRows(), 0) << "a commit at level 0 does not end another's transaction";

    // Joining raises the level to 1, so the matching commit is now the outermost and also saves
    // the row inserted before the join.
    t.BeginTransaction();
    EXPECT_EQ(t.TransactionLevel(), 1);
    EXPECT_EQ(LoggedCount(kIncrement), 1);
    t.CommitTransaction();
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_EQ(CommittedRows(), 1) << "the joined transaction is committed";
}

TEST_F(ZeltTrans, CheckOpenTransactionEndsAForgottenTransaction)
{
    TZeltTransaction& t = ThreadTransaction();
    EXPECT_TRUE(t.CheckOpenTransaction());
    EXPECT_EQ(LoggedCount(kRevealed), 0);

    t.BeginTransaction();
    Insert(1);
    // False reports that something was left open, and by then it has been ended.
    EXPECT_FALSE(t.CheckOpenTransaction());
    EXPECT_EQ(t.TransactionLevel(), 0);
    EXPECT_EQ(CommittedRows(), 1) << "pending work is committed";
    EXPECT_EQ(LoggedCount(kRevealed), 1);

    struct Case
    {
        const char* name;
        std::function<void()> leave;
    };
    // Both ways insert row 2 and leave the transaction unfit to commit, so the committed count
    // must stay at the 1 row saved above.
    const Case gaveUp[] = {
        {"an inner level rolled back", [&] { t.BeginTransaction(); Insert(2); t.BeginTransaction(); t.RollbackTransaction(); }},
        {"a statement failed", [&] { t.BeginTransaction(); Insert(2); EXPECT_ANY_THROW(ExecuteSQL(QStringLiteral("select 1 / 0"))); }},
    };
    for (const auto& c : gaveUp) {
        c.leave();
        EXPECT_FALSE(t.CheckOpenTransaction()) << c.name;
        EXPECT_EQ(t.TransactionLevel(), 0) << c.name;
        EXPECT_EQ(CommittedRows(), 1) << c.name << ": given-up work is rolled back";
        EXPECT_EQ(OwnRows(), 1) << c.name << ": the connection is usable";
    }

    CatchOpenTransactions();
    t.BeginTransaction();
    // The error replaces the false result, but the transaction is still closed first: the level is
    // 0 after the throw.
    EXPECT_EQ(ErrorOf([&] { t.CheckOpenTransaction(); }),
              QStringLiteral("Обнаружена незавершенная транзакция!\r") + kCallDevelopers);
    EXPECT_EQ(t.TransactionLevel(), 0);
}

TEST_F(ZeltTrans, WithoutAModuleEveryOperationOnlyLogs)
{
    // Clears only the global pointer; m_du keeps the module, and the last line of the test
    // restores DU from it. The checks between are EXPECTs, so a failed one cannot skip that line.
    DU = nullptr;
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    t.CommitTransaction();
    t.RollbackTransaction();
    EXPECT_TRUE(t.CheckOpenTransaction());
    // One line for each of the four calls above, and none of them throws while no parameter store
    // is set.
    EXPECT_EQ(LoggedCount(kNoModule), 4);
    EXPECT_EQ(t.TransactionLevel(), 0);

    CatchOpenTransactions();
    const QString expected = QStringLiteral("DataModule(DU) не инициализирован!\r") + kCallDevelopers;
    EXPECT_EQ(ErrorOf([&] { t.BeginTransaction(); }), expected);
    EXPECT_EQ(ErrorOf([&] { t.CommitTransaction(); }), expected);
    EXPECT_EQ(ErrorOf([&] { t.RollbackTransaction(); }), expected);
    EXPECT_EQ(ErrorOf([&] { t.CheckOpenTransaction(); }), expected);
    DU = m_du.get();
}

TEST(ThreadTransaction, OneInstancePerThreadUntilFreed)
{
    TZeltTransaction* mine = &ThreadTransaction();
    EXPECT_EQ(&ThreadTransaction(), mine);
    TZeltTransaction* other = nullptr;
    std::thread worker([&] {
        other = &ThreadTransaction();
        EXPECT_EQ(other->TransactionLevel(), 0);
        FreeThreadTransaction();
    });
    worker.join();
    // The first instance was alive while the worker's was made, so their addresses cannot coincide
    // by reuse.
    EXPECT_NE(other, mine);
    FreeThreadTransaction();
    // A second free finds nothing and must do no harm; the next call then makes a fresh instance
    // at level 0.
    FreeThreadTransaction();
    EXPECT_EQ(ThreadTransaction().TransactionLevel(), 0);
    FreeThreadTransaction();
}

} // namespace
