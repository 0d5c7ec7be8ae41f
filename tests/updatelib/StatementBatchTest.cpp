#include "StatementTimesFixture.h"

#include "updatelib/StatementBatch.h"

#include <gtest/gtest.h>

namespace {

using StatementBatchTest = StatementTimesFixture;

TEST_F(StatementBatchTest, RunsAsOneUnitWithTheToleranceOfEachStatement)
{
    ExecuteStatement(insert(1, "kept"));
    ExecuteStatement(QStringLiteral("update t set at = null"));
    TStatementBatch batch;
    batch.Statement(insert(2, "two") + QStringLiteral(";"));
    batch.InsertOrUpdate(insert(1, "dropped"), QString());                                    // a duplicate kept
    batch.InsertOrUpdate(insert(2, "dropped"), QStringLiteral("update t set s = 'updated' where id = 2")); // updated
    batch.InsertOrUpdateFmt(QStringLiteral("insert into t values (%d, '%s', statement_timestamp())"), {3, QStringLiteral("three")},
                            QString(), {});
    int replayed = 0;
    batch.Block(QStringLiteral("insert into t values (4, 'four', statement_timestamp());"), [&] { ++replayed; });
    batch.Run();
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(replayed, 0);
    EXPECT_EQ(rows(), (QStringList{"1=kept", "2=updated", "3=three", "4=four"}));
    EXPECT_EQ(units(), 1) << "one statement time: one unit";
}

// A duplicate met by an insert of several rows undoes all of them, in a unit
// as alone; one of a single row skips that row; literals that look like SQL
// are no syntax.
TEST_F(StatementBatchTest, ADuplicateKeptAsItIsSkipsExactlyWhatTheFailingInsertWouldNotWrite)
{
    ExecuteStatement(insert(1, "kept"));
    ExecuteStatement(QStringLiteral("update t set at = null"));
    TStatementBatch batch;
    batch.InsertOrUpdate(QStringLiteral("insert into t values (2, 'two', statement_timestamp()), (1, 'again', null)"),
                         QString());
    batch.InsertOrUpdate(QStringLiteral("insert into t (id, s, at) values (1, '), (5, x', statement_timestamp())"),
                         QString());
    batch.InsertOrUpdate(insert(3, "three;"), QString());
    batch.InsertOrUpdate(QStringLiteral("insert into t values (4, 'four', statement_timestamp());"), QString());
    batch.Run();
    EXPECT_EQ(rows(), (QStringList{"1=kept", "3=three;", "4=four"}));
    EXPECT_EQ(units(), 1);
}

// Where the database has a trigger of its own, a duplicate is met by the
// insert failing, so the trigger's work before it is undone with the row.
TEST_F(StatementBatchTest, ATriggerOfTheDatabaseKeepsDuplicatesToFailingInserts)
{
    RollbackUpdateTransaction();
    DoneUpdateContext();
    execDirect(db(), QStringLiteral("create table seen (id int); "
                                    "create function note_insert() returns trigger language plpgsql as "
                                    "$$ begin insert into seen values (new.id); return new; end $$; "
                                    "create trigger t_seen before insert on t for each row execute function note_insert()"));
    InitUpdateContext(db());
    BeginUpdateTransaction();
    EXPECT_FALSE(ConflictClauseSkipsDuplicates());
    ExecuteStatement(insert(1, "kept"));
    TStatementBatch batch;
    batch.InsertOrUpdate(insert(1, "again"), QString());
    batch.InsertOrUpdate(insert(2, "two"), QString());
    batch.Run();
    EXPECT_EQ(rows(), (QStringList{"1=kept", "2=two"}));
    EXPECT_EQ(columnDirect(db(), QStringLiteral("select id::text from seen order by id")), (QStringList{"1", "2"}));
}

// A unit that fails is undone and run again one statement at a time: what
// stays, and the error with its text, are those of running them one by one.
TEST_F(StatementBatchTest, AFailingUnitRunsAgainOneByOneAndFailsWhereTheyWould)
{
    const QString failing = QStringLiteral("insert into t values (9, null)");
    const QString alone = errorOf([&] { ExecuteStatement(failing); });
    ASSERT_FALSE(alone.isEmpty());

    TStatementBatch batch;
    batch.Statement(insert(1, "one"));
    batch.InsertOrUpdate(insert(1, "again"), QString());
    batch.Statement(failing);
    batch.Statement(insert(3, "never"));
    EXPECT_EQ(errorOf([&] { batch.Run(); }), alone);
    EXPECT_EQ(rows(), QStringList{"1=one"});

    // The transaction goes on.
    ExecuteStatement(insert(4, "after"));
    EXPECT_EQ(rows(), (QStringList{"1=one", "4=after"}));
}

TEST_F(StatementBatchTest, ABlockWithoutPlpgsqlRunsItsReplayBetweenTheUnits)
{
    TStatementBatch batch;
    batch.Statement(insert(1, "one"));
    batch.Statement(insert(2, "two"));
    batch.Block(QString(), [] { ExecuteStatement(QStringLiteral("update t set s = s || '+' where id <= 2")); });
    batch.Statement(insert(3, "three"));
    batch.Statement(insert(4, "four"));
    batch.Run();
    EXPECT_EQ(rows(), (QStringList{"1=one+", "2=two+", "3=three", "4=four"}));
    EXPECT_EQ(units(), 2);
}

} // namespace
