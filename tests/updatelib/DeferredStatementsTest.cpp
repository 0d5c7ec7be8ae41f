#include "StatementTimesFixture.h"

#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Statements kept back during a step (SetDeferredStatements) against the same
// statements run one at a time: the rows, the protocol and the error are the
// same; only the number of round trips differs. Rows carry their statement's
// time, which tells the statements that ran as one unit.
class DeferredStatementsTest : public StatementTimesFixture
{
protected:
    void TearDown() override
    {
        if (UpdateContextActive() && DeferredStatements()) {
            try {
                SetDeferredStatements(false);
            } catch (const Exception&) {
            }
        }
        StatementTimesFixture::TearDown();
    }
    // A piece of a step: kept statements with protocol lines between them,
    // one of them failing (a row without its text) when failing is set.
    static void work(bool failing)
    {
        ExecuteStatement(insert(1, "one"));
        LogLine(QStringLiteral("after one"));
        ExecuteInsertOrUpdate(insert(1, "again"), QStringLiteral("update t set s = 'one updated' where id = 1"));
        ExecuteStatement(failing ? QStringLiteral("insert into t values (2, null)") : insert(2, "two"));
        LogLine(QStringLiteral("after two"));
        ExecuteStatement(insert(3, "three"));
    }
};

TEST_F(DeferredStatementsTest, KeptStatementsRunAsOneUnitWhenTheDatabaseIsAskedSomething)
{
    SetDeferredStatements(true);
    work(false);
    EXPECT_EQ(rows(), QStringList()) << "nothing sent yet";
    EXPECT_TRUE(protocol.isEmpty()) << "the lines wait with their statements";
    // A query sees what was kept before it.
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) from t"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    CloseQuery();
    EXPECT_EQ(protocol, (QStringList{"after one", "after two"}));
    EXPECT_EQ(rows(), (QStringList{"1=one updated", "2=two", "3=three"}));
    EXPECT_EQ(units(), 1);
}

// A kept statement that fails: the point that sends it raises what running it
// alone raises, after the statements and lines before it; nothing after it runs.
TEST_F(DeferredStatementsTest, AFailingKeptStatementFailsAsItWouldAlone)
{
    const QString errorAlone = errorOf([] { work(true); });
    ASSERT_FALSE(errorAlone.isEmpty());
    const QString failedAlone = protocol.join(QLatin1Char('|'));
    ASSERT_EQ(failedAlone, QStringLiteral("after one"));
    RollbackUpdateTransaction();
    BeginUpdateTransaction();
    protocol.clear();

    SetDeferredStatements(true);
    work(true);
    EXPECT_EQ(errorOf([] { SetDeferredStatements(false); }), errorAlone);
    EXPECT_EQ(protocol.join(QLatin1Char('|')), failedAlone);
    EXPECT_EQ(rows(), QStringList{"1=one updated"});
    EXPECT_FALSE(DeferredStatements());
    // The transaction goes on.
    ExecuteStatement(insert(4, "four"));
    EXPECT_EQ(rows(), (QStringList{"1=one updated", "4=four"}));
}

// Code that tolerates a failure and goes on runs its statements one at a time,
// so the failure is seen where it happens and undone alone.
TEST_F(DeferredStatementsTest, ToleratedFailuresAreSeenWhereTheyHappen)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteTolerant(QStringLiteral("insert into t values (1, 'duplicate')"));
    RunGuarded([] {
        ExecuteStatement(insert(2, "two"));
        ExecuteStatement(QStringLiteral("insert into t values (3, null)"));
        ExecuteStatement(insert(4, "never"));
    });
    ExecuteStatement(insert(5, "five"));
    SetDeferredStatements(false);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two", "5=five"}));
}

} // namespace
