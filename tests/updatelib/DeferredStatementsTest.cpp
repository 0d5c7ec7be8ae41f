#include "StatementTimesFixture.h"

#include "updatelib/ScriptBatches.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlField>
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
    // Every column's name and type, then every value of every row as "type:text:null".
    static QStringList readAll(QSqlQuery& q)
    {
        QStringList values;
        const int columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            values << q.record().fieldName(i) + QLatin1Char('/')
                          + QString::fromLatin1(q.record().field(i).metaType().name());
        while (q.next())
            for (int i = 0; i < columns; ++i)
                values << QStringLiteral("%1:%2:%3")
                              .arg(QString::fromLatin1(q.value(i).metaType().name()), q.value(i).toString())
                              .arg(q.value(i).isNull());
        return values;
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

// Kept statements that make a unit of some size are sent ahead while the step
// goes on building the next ones; the point that next asks the database reads
// their answer as if they had travelled in front of it. Whether the failing
// statement went ahead or was kept after them, the error, the protocol lines
// and the rows are those of running every statement at once.
TEST_F(DeferredStatementsTest, AUnitSentAheadEndsAsItWouldInFrontOfTheNextText)
{
    enum Failing { nowhere, inTheUnitAhead, afterIt };
    // The long literal makes the unit worth sending ahead as soon as the statement is kept.
    static const QString padding = QString(20000, QLatin1Char('x'));
    const auto work = [](Failing failing) {
        ExecuteStatement(insert(1, "one"));
        LogLine(QStringLiteral("after one"));
        ExecuteStatement(QStringLiteral("insert into t select 2, %1 where length('%2') > 0")
                             .arg(failing == inTheUnitAhead ? QStringLiteral("null, null")
                                                            : QStringLiteral("'two', statement_timestamp()"),
                                  padding));
        LogLine(QStringLiteral("after two"));
        ExecuteStatement(failing == afterIt ? QStringLiteral("insert into t values (3, null)") : insert(3, "three"));
        LogLine(QStringLiteral("after three"));
        ExecuteStatement(insert(4, "four"));
    };
    for (const Failing failing : {nowhere, inTheUnitAhead, afterIt}) {
        SCOPED_TRACE(int(failing));
        RollbackUpdateTransaction();
        BeginUpdateTransaction();
        protocol.clear();
        const QString errorAtOnce = errorOf([&] { work(failing); });
        EXPECT_EQ(errorAtOnce.isEmpty(), failing == nowhere);
        const QStringList linesAtOnce = protocol;
        const QStringList rowsAtOnce = rows();
        RollbackUpdateTransaction();
        BeginUpdateTransaction();
        protocol.clear();

        SetDeferredStatements(true);
        work(failing);
        EXPECT_EQ(errorOf([] { SetDeferredStatements(false); }), errorAtOnce);
        EXPECT_EQ(protocol, linesAtOnce);
        EXPECT_EQ(rows(), rowsAtOnce);
        if (failing == nowhere)
            EXPECT_EQ(units(), 2) << "the unit ahead, then the statements kept after it";
        // The transaction goes on.
        ExecuteStatement(insert(5, "five"));
        EXPECT_TRUE(rows().contains(QStringLiteral("5=five")));
    }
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

// A statement that returns rows, or that the server runs only outside a
// transaction block, runs when it is called; the words that tell so count
// only as whole words the server reads, not inside a name, a literal or a
// quoted name.
TEST_F(DeferredStatementsTest, OnlyWholeWordsTheServerReadsKeepAStatementFromWaiting)
{
    struct Case
    {
        const char* sql;
        bool kept;
    };
    const Case cases[] = {
        {"insert into t values (1, 'x', null) returning id", false},
        {"insert into t values (1, 'x', null) RETURNING id", false},
        {"insert into t values (1, 'x', null)\nreturning\tid", false},
        {"insert into t select 1, 'x', null where 'returning' <> ''", true},
        {"insert into t select 1 as id, 'x' as s, null as returning_at", true},
        {"insert into t select 1 as id, 'x' as s, null as \"returning\"", true},
        {"insert into t select id, s, at from (select 1 as id, 'x' as s, null::timestamptz as at) database_rows", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        RollbackUpdateTransaction();
        BeginUpdateTransaction();
        SetDeferredStatements(true);
        ExecuteStatement(QString::fromUtf8(c.sql));
        EXPECT_EQ(rows().isEmpty(), c.kept);
        SetDeferredStatements(false);
        EXPECT_EQ(rows(), QStringList{"1=x"});
    }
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
    const auto insertOrUpdate = [](const QString& insertSql, const QString& updateSql) {
        return [insertSql, updateSql] { ExecuteInsertOrUpdate(insertSql, updateSql); };
    };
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
        {"insert fails in a named place", insert(1, "one"),
         insertOrUpdate(QStringLiteral("insert into t values (5, 'x', 'no time')"), {})},
        {"insert that returns rows fails", insert(1, "one"),
         insertOrUpdate(QStringLiteral("insert into t values (5, 'x', null) returning nosuch"), {})},
        {"update of a duplicate fails in a named place", insert(1, "one"),
         insertOrUpdate(insert(1, "again"), QStringLiteral("update t set at = 'no time' where id = 1"))},
        {"update of a duplicate fails", insert(1, "one"),
         insertOrUpdate(insert(1, "again"), QStringLiteral("update t set s = (1 / 0)::text where id = 1"))},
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
        // What is still kept fails where it is sent.
        EXPECT_EQ(errorOf([&] {
                      work();
                      SetDeferredStatements(false);
                  }),
                  alone);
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
    ExecuteTolerant(insert(1, "duplicate"));
    ExecuteTolerant(QStringLiteral("alter table t add column s text"));
    ExecuteTolerant(insert(2, "two"));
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

TEST_F(DeferredStatementsTest, AScriptOfOneBatchCarriesTheKeptStatementsInFrontOfIt)
{
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    ExecuteScript(insert(2, "two"));
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two"}));
    EXPECT_EQ(units(), 1);
}

// A resource written into its row is kept with the statements around it; a
// missing row fails where it fails alone, after the statements before it.
TEST_F(DeferredStatementsTest, AResourceWrittenIntoItsRowIsKept)
{
    const auto makeTable = [] {
        ExecuteStatement(QStringLiteral("create table res (id int primary key, data bytea, name varchar(40))"));
        ExecuteStatement(QStringLiteral("insert into res (id) values (1)"));
    };
    makeTable();
    const auto load = [](int key) {
        LoadResourceToBlobByKey(QStringLiteral("TEST_BLOB"), QStringLiteral("res"), QStringLiteral("data"),
                                QStringLiteral("id"), key, QStringLiteral("name"));
    };
    SetDeferredStatements(true);
    ExecuteStatement(insert(1, "one"));
    load(1);
    ExecuteStatement(insert(2, "two"));
    EXPECT_EQ(rows(), QStringList()) << "nothing sent yet";
    FlushDeferredStatements();
    EXPECT_EQ(units(), 1);
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select data from res where id = 1")).toByteArray(), all);
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select name from res where id = 1")).toString(), QStringLiteral("TEST_BLOB"));

    for (const bool keep : {false, true}) {
        RollbackUpdateTransaction();
        BeginUpdateTransaction();
        makeTable();
        SetDeferredStatements(keep);
        QString message;
        try {
            ExecuteStatement(insert(1, "one"));
            load(2);
            ExecuteStatement(insert(2, "two"));
            FlushDeferredStatements();
        } catch (const Exception& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QStringLiteral("Не найдена запись для вставки ресурса <TEST_BLOB>")) << keep;
        EXPECT_EQ(rows(), QStringList{"1=one"}) << keep;
        SetDeferredStatements(false);
    }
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

// A table created unless it exists is looked for by its whole name in any
// letter case: beside tables in mixed case made with quotes, tables whose names
// share the first letters, and (after the first round) names beyond ASCII,
// where the Kelvin sign equals k, first or behind other letters.
TEST_F(DeferredStatementsTest, TablesCreatedUnlessTheyExistAreFoundInAnyLetterCase)
{
    ExecuteStatement(QStringLiteral("create table \"Mixed_Case\" (id int); create table \"ORDERS\" (id int);"
                                    "create table order_1 (id int); create table \"oRDERSX\" (id int);"
                                    "create table \"_9z\" (id int); create table \"zZ\" (id int)"));
    const struct
    {
        const char* name;
        bool made;
    } cases[] = {
        {"mixed_case", false}, {"MIXED_CASE", false}, {"mIXED_cASE", false}, {"orders", false}, {"Orders", false},
        {"ORDER_1", false},    {"ordersx", false},    {"_9Z", false},        {"ZZ", false},     {"z", true},
        {"orde", true},        {"orders_", true},     {"_9", true},          {"Mixed_Cases", true}, {"oRDERSY", true},
    };
    const auto madeBy = [this](const char* name, int round) {
        return valueDirect(db(), QStringLiteral("select count(*) from pg_class c join pg_attribute a on a.attrelid = c.oid "
                                                "where lower(c.relname) = lower('%1%2') and a.attname = 'made'")
                                     .arg(QLatin1String(name), QLatin1String(round ? "_r" : "")))
                   .toInt()
               == 1;
    };
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            ExecuteStatement(QStringLiteral("create table \"\u212Aey_r\" (id int); create table \"Журнал_r\" (id int);"
                                            "create table \"s\u212Ay_r\" (id int);"
                                            "create table \"Mixed_Case_r\" (id int); create table \"ORDERS_r\" (id int);"
                                            "create table order_1_r (id int); create table \"oRDERSX_r\" (id int);"
                                            "create table \"_9z_r\" (id int); create table \"zZ_r\" (id int)"));
        const QLatin1String suffix(round ? "_r" : "");
        SetDeferredStatements(true);
        for (const auto& c : cases)
            ExecuteIfNotExists(QStringLiteral("create table %1%2 (made int)").arg(QLatin1String(c.name), suffix));
        ExecuteIfNotExists(QStringLiteral("create table KEY%1 (made int)").arg(suffix));
        ExecuteIfNotExists(QStringLiteral("create table SKY%1 (made int)").arg(suffix));
        SetDeferredStatements(false);
        for (const auto& c : cases)
            EXPECT_EQ(madeBy(c.name, round), c.made) << c.name << " round " << round;
        EXPECT_EQ(madeBy("key", round), round == 0) << "round " << round;
        EXPECT_EQ(madeBy("sky", round), round == 0) << "round " << round;
    }
}

// Rows read behind kept statements are those the driver reads, for column
// types beyond the common ones too.
TEST_F(DeferredStatementsTest, RowsOfAnyTypeReadAsTheDriverReadsThem)
{
    const QString queries[] = {
        QStringLiteral("select B'101'::bit(3) as b, B'1'::varbit as vb"),
        QStringLiteral("select pg_sleep(0) as v"),
        QStringLiteral("select '1 day'::interval as i, '00000000-0000-0000-0000-000000000001'::uuid as u, "
                       "'{1,2}'::int[] as a, '{\"k\": 1}'::json as j, 'x'::char(2) as c, 'pg_class'::regclass as r, "
                       "'int4'::regtype as rt, '(0,1)'::tid as tid, 'x'::bytea::text as bt, 3::int2 as s"),
        QStringLiteral("select 4000000000::oid as big, 1::oid as small"),
    };
    for (const QString& sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        const QStringList alone = readAll(OpenCatalogQuery(sql));
        CloseQuery();
        SetDeferredStatements(true);
        ExecuteStatement(insert(1, "one"));
        EXPECT_EQ(readAll(OpenCatalogQuery(sql)), alone);
        CloseQuery();
        SetDeferredStatements(false);
        ExecuteStatement(QStringLiteral("delete from t"));
    }
}

// A script whose function body is quoted under a tag with a digit in it, and
// holds a separator: it runs as it runs batch by batch.
TEST_F(DeferredStatementsTest, AScriptWithADollarTagHoldingADigitRunsAsBatchByBatch)
{
    const QString script = QStringLiteral("create function f_tagged() returns int language plpgsql as $q1$ begin perform 1\n"
                                          "go\n"
                                          "return 1; end $q1$\n"
                                          "go\n"
                                          "insert into t values (5, 'five', null)\n"
                                          "go\n");
    const auto outcome = [&](const std::function<void()>& run) {
        const QString error = errorOf(run);
        const QString made = valueDirect(db(), QStringLiteral("select count(*) from pg_proc where proname = 'f_tagged'"))
                                 .toString();
        return error + QStringLiteral("|functions ") + made;
    };
    // One batch at a time: the body broken at its separator is tried joined to the next piece.
    const QString alone = outcome([&] {
        ForEachScriptBatch(script, [](const QString& batch) { ExecuteStatement(batch); });
    });
    RollbackUpdateTransaction();
    BeginUpdateTransaction();
    EXPECT_EQ(outcome([&] { ExecuteScript(script); }), alone);
}

// A unit that fails where its statements one by one succeed runs them again:
// a sequence value its first run took stays taken, so that what the
// statements number would be numbered otherwise than one by one. The
// database's own oddities (a table named beyond ASCII, a rule on a table)
// must not make such a unit.
TEST_F(DeferredStatementsTest, NoUnitFailsOnTheDatabaseOwnOddities)
{
    struct Case
    {
        const char* name;
        const char* oddity;
        std::function<void()> kept;
    };
    const Case cases[] = {
        {"a table named beyond ASCII", "create table \"таблица\" (x int)",
         [] { ExecuteIfNotExists(QStringLiteral("create table made (x int)")); }},
        {"a rule on a table", "create table ruled (x int primary key); create table ruled_log (x int); "
                              "create rule ruled_logged as on insert to ruled do also insert into ruled_log values (new.x)",
         [] { ExecuteInsertOrUpdate(QStringLiteral("insert into ruled values (1)"), QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RollbackUpdateTransaction();
        DoneUpdateContext();
        execDirect(db(), QString::fromUtf8(c.oddity));
        execDirect(db(), QStringLiteral("create table numbered (id serial primary key, v text)"));
        InitUpdateContext(db());
        BeginUpdateTransaction();
        SetDeferredStatements(true);
        ExecuteStatement(QStringLiteral("insert into numbered (v) values ('a')"));
        c.kept();
        ExecuteStatement(QStringLiteral("insert into numbered (v) values ('b')"));
        SetDeferredStatements(false);
        EXPECT_EQ(columnDirect(db(), QStringLiteral("select id || '=' || v from numbered order by id")),
                  (QStringList{"1=a", "2=b"}));
        RollbackUpdateTransaction();
        execDirect(db(), QStringLiteral("drop table numbered"));
        BeginUpdateTransaction();
    }
}

} // namespace
