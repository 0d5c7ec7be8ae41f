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

// An insert with an update on a duplicate travels as one plain statement: the
// update runs only where the insert met a duplicate (of any unique key), and
// never on rows its condition finds when the insert added its row, whatever
// that condition holds (alternatives, no condition at all). An update whose
// text cannot be joined to goes on in a block.
TEST_F(StatementBatchTest, AnInsertOrUpdateUpdatesOnlyWhereTheInsertMetADuplicate)
{
    ExecuteStatement(QStringLiteral("create unique index t_s on t (s)"));
    ExecuteStatement(insert(1, "kept"));
    ExecuteStatement(insert(2, "two"));
    ExecuteStatement(QStringLiteral("update t set at = null"));
    ASSERT_TRUE(ConflictClauseSkipsDuplicates());
    const struct
    {
        int id;
        const char* s;
        const char* update;
    } cases[] = {
        {5, "five", "update t set s = 'kept!' where s = 'kept'"},
        {6, "six", "update t set s = s || '?' where id = 1 or id = 2"},
        {7, "two", "update t set s = 'two, met by its text' where id = 2 or id = 7"},
        {1, "again", "update t set s = s || '!' where id in (1, 5)"},
        {8, "eight", "update t set s = s || '#'"},
        {8, "again", "update t set s = s || '-' /* the row met */ where id = 8"},
    };
    TStatementBatch batch;
    for (const auto& c : cases)
        batch.InsertOrUpdate(insert(c.id, c.s), QString::fromUtf8(c.update));
    batch.Run();
    EXPECT_EQ(rows(), (QStringList{"1=kept!", "2=two, met by its text", "5=five!", "6=six", "8=eight-"}));
    EXPECT_EQ(units(), 1);
    // Refused on the duplicate's way: raised as one by one raises it, the rows as they were.
    const QString refusing = QStringLiteral("update t set s = null where id = 6");
    const QString oneByOne = errorOf([&] { ExecuteInsertOrUpdate(insert(6, "again"), refusing); });
    ASSERT_FALSE(oneByOne.isEmpty());
    batch.InsertOrUpdate(insert(9, "nine"), QStringLiteral("update t set s = 'nine?' where id = 9"));
    batch.InsertOrUpdate(insert(6, "again"), refusing);
    EXPECT_EQ(errorOf([&] { batch.Run(); }), oneByOne);
    EXPECT_EQ(rows(), (QStringList{"1=kept!", "2=two, met by its text", "5=five!", "6=six", "8=eight-", "9=nine"}));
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
