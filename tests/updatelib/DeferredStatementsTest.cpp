#include "StatementTimesFixture.h"

#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>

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

// What cannot be kept (a text that ends in a query) carries the kept
// statements in front of it: one round trip for both.
TEST_F(DeferredStatementsTest, KeptStatementsTravelInFrontOfTheNextText)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    LogLine(QStringLiteral("after one"));
    ExecuteStatement(insert(2, "two") + QStringLiteral(";") + insert(3, "three") + QStringLiteral(";select 1"));
    EXPECT_EQ(protocol, QStringList{"after one"});
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two", "3=three"}));
    EXPECT_EQ(units(), 1);
}

// A text of several statements that change the database waits with the others.
TEST_F(DeferredStatementsTest, TextsOfSeveralStatementsAreKept)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteStatement(insert(2, "semi;colon") + QStringLiteral("; -- a note; with a semicolon\n") + insert(3, "three"));
    EXPECT_EQ(rows(), QStringList()) << "nothing sent yet";
    ExecuteStatement(insert(4, "four"));
    SetDeferredStatements(false);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=semi;colon", "3=three", "4=four"}));
    EXPECT_EQ(units(), 1);
}

// Either side may fail, the kept statement or what they travel in front of (a
// text, a query): the error, the protocol and the rows are those of running
// them one at a time, and the transaction goes on.
TEST_F(DeferredStatementsTest, AFailureOfEitherSideIsTheOneOfRunningThemAlone)
{
    struct Case
    {
        const char* name;
        QString kept;
        std::function<void()> next;
    };
    const QString failing = QStringLiteral("insert into t values (9, null)");
    const auto statement = [](const QString& sql) { return [sql] { ExecuteStatement(sql); }; };
    const auto query = [](const QString& sql) { return [sql] { OpenQuery(sql); }; };
    const QString pair = insert(2, "two") + QStringLiteral(";") + insert(3, "three") + QStringLiteral(";select 1");
    const Case cases[] = {
        {"kept statement fails", failing, statement(pair)},
        {"next text fails", insert(1, "one"),
         statement(insert(2, "two") + QStringLiteral(";") + failing + QStringLiteral(";select 1"))},
        {"next text does not parse", insert(1, "one"), statement(QStringLiteral("insert into t values (4, 'x'); selec 1"))},
        {"next text fails in a named place", insert(1, "one"),
         statement(insert(4, "x") + QStringLiteral(";select nosuch from t"))},
        {"query fails", insert(1, "one"), query(QStringLiteral("select nosuch from t"))},
        {"kept statement fails in front of a query", failing, query(QStringLiteral("select count(*) from t"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto work = [&] {
            ExecuteStatement(c.kept);
            LogLine(QStringLiteral("line"));
            c.next();
        };
        protocol.clear();
        const QString alone = errorOf(work);
        const QString aloneProtocol = protocol.join(QLatin1Char('|'));
        const QStringList aloneRows = rows();
        ASSERT_FALSE(alone.isEmpty());
        RollbackUpdateTransaction();
        BeginUpdateTransaction();

        protocol.clear();
        SetDeferredStatements(true);
        EXPECT_EQ(errorOf(work), alone);
        SetDeferredStatements(false);
        EXPECT_EQ(protocol.join(QLatin1Char('|')), aloneProtocol);
        EXPECT_EQ(rows(), aloneRows);
        ExecuteStatement(insert(7, "seven"));
        EXPECT_EQ(rows(), aloneRows + QStringList{"7=seven"});
        RollbackUpdateTransaction();
        BeginUpdateTransaction();
    }
}

// DDL that tolerates an existing object is kept too: the existing object is
// passed over in its place, any other failure is the one it raises alone.
TEST_F(DeferredStatementsTest, DdlThatMayExistAlreadyIsKept)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteIfNotExists(QStringLiteral("alter table t add column s text"));
    ExecuteIfNotExists(QStringLiteral("alter table t add column extra int"));
    ExecuteStatement(QStringLiteral("update t set extra = 5, at = statement_timestamp()"));
    ExecuteStatement(insert(2, "two"));
    SetDeferredStatements(false);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two"}));
    EXPECT_EQ(units(), 1);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select sum(extra) from t")).toInt(), 5);

    const QString missing = QStringLiteral("alter table nosuch add column x int");
    const QString alone = errorOf([&] { ExecuteIfNotExists(missing); });
    ASSERT_FALSE(alone.isEmpty());
    SetDeferredStatements(true);
    ExecuteStatement(insert(3, "three"));
    ExecuteIfNotExists(missing);
    ExecuteStatement(insert(4, "never"));
    EXPECT_EQ(errorOf([] { SetDeferredStatements(false); }), alone);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two", "3=three"}));
}

// The kept statements travel with the COMMIT, and the next transaction begins
// behind it in the same round trip.
TEST_F(DeferredStatementsTest, KeptStatementsTravelWithTheCommit)
{
    const QString failing = QStringLiteral("insert into t values (9, null)");
    const QString alone = errorOf([&] { ExecuteStatement(failing); });
    ASSERT_FALSE(alone.isEmpty());
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    LogLine(QStringLiteral("after one"));
    CommitAndBeginUpdateTransaction();
    EXPECT_EQ(protocol, QStringList{"after one"});
    EXPECT_TRUE(InUpdateTransaction());
    ExecuteStatement(insert(2, "two"));
    RollbackUpdateTransaction();
    EXPECT_EQ(rows(), QStringList{"1=one"}) << "the first transaction was committed, the second rolled back";

    // A kept statement that fails in front of the COMMIT: nothing is committed,
    // the error is the statement's own, and the transaction waits for its rollback.
    BeginUpdateTransaction();
    ExecuteStatement(insert(3, "three"));
    ExecuteStatement(failing);
    EXPECT_EQ(errorOf([] { CommitAndBeginUpdateTransaction(); }), alone);
    EXPECT_TRUE(InUpdateTransaction());
    RollbackUpdateTransaction();
    EXPECT_EQ(rows(), QStringList{"1=one"});
}

// A COMMIT that the server refuses raises COMMIT's failure, with the kept
// statements' lines shown, and no transaction is left open behind it.
TEST_F(DeferredStatementsTest, AFailedCommitRaisesAndOpensNothing)
{
    RollbackUpdateTransaction();
    execDirect(db(), QStringLiteral("create table child (id int references t (id) deferrable initially deferred)"));
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "sent");
        protocol.clear();
        BeginUpdateTransaction();
        SetDeferredStatements(kept);
        ExecuteStatement(QStringLiteral("insert into child values (42)"));
        LogLine(QStringLiteral("child written"));
        const QString error = errorOf([] { CommitAndBeginUpdateTransaction(); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("SQL statement: \rCOMMIT\rError info: \r"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("child"))) << error.toStdString();
        EXPECT_EQ(protocol, QStringList{"child written"});
        EXPECT_FALSE(InUpdateTransaction());
        SetDeferredStatements(false);
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from child")).toInt(), 0);
    }
    BeginUpdateTransaction();
}

// A query that only reads carries the kept statements in front of it; its rows
// read as the driver's own rows read, value for value and type for type.
TEST_F(DeferredStatementsTest, AQueryCarriesTheKeptStatementsInFrontOfIt)
{
    const QString sql = QStringLiteral(
        "select true as yes, false, 7::int2, -8::int4, 9000000000::int8, -9000000000::int8, 'pg_class'::regclass::oid, "
        "'текст'::text, 'n'::name, 'c'::\"char\", 'v'::varchar(3), null::int4, null::bool, null::text, "
        "statement_timestamp()::text as at from generate_series(1, 2)");
    const auto read = [](QSqlQuery& q) {
        QStringList values;
        values << QString::number(q.size()) << q.record().fieldName(0) << q.record().fieldName(14);
        while (q.next())
            for (int i = 0; i < 14; ++i)
                values << QStringLiteral("%1:%2:%3")
                              .arg(QString::fromLatin1(q.value(i).metaType().name()), q.value(i).toString())
                              .arg(q.value(i).isNull());
        return values;
    };
    const QStringList alone = read(OpenCatalogQuery(sql));
    CloseQuery();

    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    LogLine(QStringLiteral("after one"));
    QSqlQuery& q = OpenCatalogQuery(sql);
    EXPECT_EQ(protocol, QStringList{"after one"});
    EXPECT_EQ(read(q), alone);
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(QStringLiteral("at")).toString(),
              valueDirect(db(), QStringLiteral("select at::text from t")).toString())
        << "one round trip for the statement and the query";
    CloseQuery();
    // The update query runs what follows as before.
    EXPECT_EQ(OpenQuery(QStringLiteral("select count(*) from t")).next(), true);
    EXPECT_EQ(UpdateQuery().value(0).toInt(), 1);
    CloseQuery();
}

// A statement whose failure is passed over is kept as well: its failure is
// passed over in its place, and the others run in the same unit.
TEST_F(DeferredStatementsTest, ToleratedStatementsAreKeptAndPassedOverInPlace)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteTolerated(insert(1, "duplicate"));
    ExecuteTolerated(QStringLiteral("alter table t add column s text"));
    ExecuteTolerated(insert(2, "two"));
    ExecuteStatement(insert(3, "three"));
    SetDeferredStatements(false);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two", "3=three"}));
    EXPECT_EQ(units(), 1);
}

// A script of several batches carries the kept statements in front of its one
// text; a kept statement that fails there fails before the script, as alone.
TEST_F(DeferredStatementsTest, AScriptCarriesTheKeptStatementsInFrontOfIt)
{
    const QString script = insert(2, "two") + QStringLiteral("\ngo\n") + insert(3, "three") + QStringLiteral("\ngo\n");
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteScript(script);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two", "3=three"}));
    EXPECT_EQ(units(), 1);
    RollbackUpdateTransaction();
    BeginUpdateTransaction();

    const QString failing = QStringLiteral("insert into t values (9, null)");
    const auto work = [&] {
        ExecuteStatement(failing);
        ExecuteScript(script);
    };
    SetDeferredStatements(false);
    const QString alone = errorOf(work);
    ASSERT_FALSE(alone.isEmpty());
    RollbackUpdateTransaction();
    BeginUpdateTransaction();
    SetDeferredStatements(true);
    EXPECT_EQ(errorOf(work), alone);
    EXPECT_EQ(rows(), QStringList());
}

// A table created unless it exists is kept: the table is looked for where the
// statement would have run, a name with a "$" in it included.
TEST_F(DeferredStatementsTest, TablesCreatedUnlessTheyExistAreKept)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteIfNotExists(QStringLiteral("create table T (other int)"));
    ExecuteIfNotExists(QStringLiteral("create table t2 (id int, constraint t2$PrimaryKey primary key (id))"));
    ExecuteIfNotExists(QStringLiteral("create table t2 (other int)"));
    ExecuteStatement(QStringLiteral("insert into t2 values (1)"));
    ExecuteStatement(insert(2, "two"));
    SetDeferredStatements(false);
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two"}));
    EXPECT_EQ(units(), 1);
    EXPECT_EQ(columnDirect(db(), QStringLiteral("select attname from pg_attribute where attrelid = 't2'::regclass "
                                                "and attnum > 0 order by attnum")),
              QStringList{"id"});
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select conname from pg_constraint where conrelid = 't2'::regclass")).toString(),
              QStringLiteral("t2$primarykey"));
}

} // namespace
