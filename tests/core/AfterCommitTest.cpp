// Work queued for after the commit runs once the outermost level commits and
// never after a rollback or a lost session.

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"

#include "LoggedDUTest.h"

#include <QStringList>

namespace {

class AfterCommit : public LoggedDUTest
{
protected:
    // The closure holds the fixture by pointer and its own copy of the text, so it must run while
    // the test is alive. What it appends to done shows both whether and in which order the queued
    // work ran.
    std::function<void()> Note(const QString& text)
    {
        return [this, text] { done << text; };
    }
    QStringList done;
};

TEST_F(AfterCommit, RunsAfterTheOutermostCommitInOrder)
{
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    t.AfterCommit(Note(QStringLiteral("outer")));
    t.BeginTransaction();
    t.AfterCommit(Note(QStringLiteral("inner")));
    t.CommitTransaction();
    EXPECT_TRUE(done.isEmpty()) << "an inner commit commits nothing";
    t.CommitTransaction();
    EXPECT_EQ(done, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
}

TEST_F(AfterCommit, ARollbackAtAnyLevelDropsTheWork)
{
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    t.AfterCommit(Note(QStringLiteral("rolled back")));
    t.RollbackTransaction();

    t.BeginTransaction();
    t.BeginTransaction();
    t.AfterCommit(Note(QStringLiteral("given up inside")));
    t.RollbackTransaction();
    // A rollback inside dooms the outer level too, so its commit throws and the piece stays unrun.
    EXPECT_ANY_THROW(t.CommitTransaction());

    t.BeginTransaction();
    t.AfterCommit(Note(QStringLiteral("lost session")));
    // Forgetting the connection drops the queue and the nesting together. With no transaction left
    // to wait for, the piece queued next runs at once.
    t.ForgetConnection();
    t.AfterCommit(Note(QStringLiteral("nothing open")));
    EXPECT_EQ(done, QStringList{QStringLiteral("nothing open")});
    ExecuteSQL(QStringLiteral("rollback"));
}

TEST_F(AfterCommit, AFailingPieceDoesNotStopTheOthers)
{
    TZeltTransaction& t = ThreadTransaction();
    t.BeginTransaction();
    // The first piece's exception must neither leave CommitTransaction, since the commit already
    // stands, nor keep "second" from running.
    t.AfterCommit([] { throw Exception(QStringLiteral("no room")); });
    t.AfterCommit(Note(QStringLiteral("second")));
    EXPECT_NO_THROW(t.CommitTransaction());
    EXPECT_EQ(done, QStringList{QStringLiteral("second")});
}

} // namespace
