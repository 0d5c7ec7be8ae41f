#include "StatementTimesFixture.h"

#include "updatelib/ScriptBatches.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Edges of the kept statements: what travels in front of a query or a
// script reads and leaves what the same work one statement at a time does.
class KeptEdgesTest : public StatementTimesFixture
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
    // Every value of every row as "type:text:null".
    static QStringList read(QSqlQuery& q)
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
};

// Rows read behind kept statements are those the driver reads, for column
// types beyond the common ones too.
TEST_F(KeptEdgesTest, RowsOfAnyTypeReadAsTheDriverReadsThem)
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
        const QStringList alone = read(OpenCatalogQuery(sql));
        CloseQuery();
        SetDeferredStatements(true);
        ExecuteStatement(insert(1, "one"));
        EXPECT_EQ(read(OpenCatalogQuery(sql)), alone);
        CloseQuery();
        SetDeferredStatements(false);
        ExecuteStatement(QStringLiteral("delete from t"));
    }
}

// A script whose function body is quoted under a tag with a digit in it, and
// holds a separator: it runs as it runs batch by batch.
TEST_F(KeptEdgesTest, AScriptWithADollarTagHoldingADigitRunsAsBatchByBatch)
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
TEST_F(KeptEdgesTest, NoUnitFailsOnTheDatabaseOwnOddities)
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

// An insert or update behind kept statements fails as it fails alone, also
// where the server's message points into its text.
TEST_F(KeptEdgesTest, AnInsertOrUpdateBehindKeptStatementsFailsAsAlone)
{
    struct Case
    {
        const char* name;
        QString insert;
        QString update;
    };
    const Case cases[] = {
        {"the insert fails in a named place", QStringLiteral("insert into t values (5, 'x', 'no time')"), QString()},
        {"the insert returns rows", QStringLiteral("insert into t values (5, 'x', null) returning nosuch"), QString()},
        {"the update fails in a named place", insert(1, "again"), QStringLiteral("update t set at = 'no time' where id = 1")},
        {"the update fails", insert(1, "again"), QStringLiteral("update t set s = (1 / 0)::text where id = 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto work = [&] {
            ExecuteStatement(insert(1, "one"));
            LogLine(QStringLiteral("line"));
            ExecuteInsertOrUpdate(c.insert, c.update);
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

} // namespace
