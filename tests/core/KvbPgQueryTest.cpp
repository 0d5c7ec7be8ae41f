/*
 * Checks a query object against a live PostgreSQL table: reading fields, naming badly set
 * parameters, recovering inside a session's transaction, logging session steps, writing rows back,
 * refreshing and picking up a default session. The fixture's schema supplies four rows, and most
 * tests open them through one helper, then move with Locate before reading, because the readers
 * work on the current row. Where a test writes, it confirms the outcome with a separate select
 * instead of trusting the query's own copy of the data. Sessions and update objects are handed
 * over by pointer, so they are declared to outlive the work done with them.
 */
#include "core/data/KvbPgQuery.h"
#include "core/data/KvbPgSession.h"
#include "core/log/LogUtil.h"
#include "core/text/Bcd.h"

#include "ErrorOf.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

class PgQuery : public DatabaseTest
{
protected:
    QString Schema() const override
    {
        // Row 1 leaves every column but id null, and row 2 fills them all. Its v ends in two
        // blanks and its char(5) value is padded by the server, so both show whether readers trim.
        // Rows 3 and 4 differ in flag: 'x' is no yes/no letter, 'n' is.
        return QStringLiteral(
            "create table items (id integer primary key, v varchar(20), ch char(5), flag char(1), ok boolean,"
            " d date, ts timestamp, n numeric(18,2), memo text);"
            "insert into items (id) values (1);"
            "insert into items values (2, 'ab  ', 'cd', 'Y', true, '2024-02-03', '2024-02-03 10:11:12', 12.50, 'длинный');"
            "insert into items (id, flag) values (3, 'x'), (4, 'n');");
    }

    // Returns the query already open and ordered by id. Without a session it runs on the fixture's
    // own connection. The name set here reappears in the error texts expected when saving fails.
    std::unique_ptr<TKvbPgQuery> Items(TKVBPgSession* session = nullptr)
    {
        auto q = std::make_unique<TKvbPgQuery>();
        if (session)
            q->SetSession(session);
        else
            q->SetConnection(db());
        q->SetName(QStringLiteral("qItems"));
        q->SetSQLText(QStringLiteral("select * from items order by id"));
        q->Open();
        return q;
    }
};

TEST_F(PgQuery, ReadersFollowTheNullRule)
{
    auto q = Items();
    // The date column of a case is compared for d and ts alone; elsewhere the empty text is a
    // filler.
    struct Case
    {
        int id;
        const char* field;
        QString text;
        QString date;
    } cases[] = {
        {1, "v", "", ""}, {1, "ch", "", ""}, {1, "d", "", ""}, {1, "ts", "", ""}, {1, "n", "0", ""},
        {2, "v", "ab", ""}, {2, "ch", "cd", ""}, {2, "d", "03.02.2024", "03.02.2024"},
        {2, "ts", "03.02.2024 10:11:12", "03.02.2024"}, {2, "memo", "длинный", ""},
    };
    // A null reads as empty text for character and date columns, but as "0" for the numeric one.
    // Text loses trailing blanks, so 'ab  ' gives "ab", and dates come out day first.
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.id).arg(QString::fromUtf8(c.field)).toStdString());
        ASSERT_TRUE(q->Locate("id", c.id));
        EXPECT_EQ(q->FBNS(QString::fromUtf8(c.field)), c.text);
        const QString field = QString::fromUtf8(c.field);
        if (field == QLatin1String("d") || field == QLatin1String("ts"))
            EXPECT_EQ(q->FBNDS(field), c.date);
    }
    // On the null row the typed readers give 0, 0.0 and an invalid date. A field name that does
    // not exist yields an empty string instead of an exception.
    q->Locate("id", 1);
    EXPECT_EQ(q->FBNI("n"), 0);
    EXPECT_EQ(q->FBNC("n"), 0.0);
    EXPECT_FALSE(q->FBND("ts").isValid());
    EXPECT_EQ(q->FBNDS("no_such_field"), QString());
    q->Locate("id", 2);
    EXPECT_EQ(q->FBN_BCD("n"), TBcd::parse("12.5"));
    EXPECT_EQ(q->FBNF("n"), 12.5);
}

TEST_F(PgQuery, FbnbReadsOneCharacterFlags)
{
    auto q = Items();
    q->Locate("id", 2);
    // The same reader takes a one-character column and a real boolean; 'Y' counts as true and the
    // lower-case 'n' as false.
    EXPECT_TRUE(q->FBNB("flag"));
    EXPECT_TRUE(q->FBNB("ok"));
    q->Locate("id", 4);
    EXPECT_FALSE(q->FBNB("flag"));
    q->Locate("id", 3);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { q->FBNB("flag"); }),
              QStringLiteral("Вызван метод FBNB для строкового поля flag, содержащего значение \"x\""));
}

TEST_F(PgQuery, ParametersWithoutModeOrTypeAreNamed)
{
    TKvbPgQuery q;
    q.SetConnection(db());
    q.SetSQLText(QStringLiteral("select * from items where id = :id and v = :v"));
    // Both parameters are now incomplete in different ways: id has no data type and v no mode.
    // Prepare gathers both complaints into one message beneath the SQL text, instead of stopping
    // at the first.
    q.Params().ParamByName("v").ParamType = ptUnknown;
    EXPECT_EQ(ErrorOf([&] { q.Prepare(); }),
              QStringLiteral("Error: \r\n\r\nselect * from items where id = :id and v = :v\r\n"
                             "ParamName = id (не определен тип параметра)\r\n"
                             "ParamName = v (не определен режим параметра)"));
    // A text value is enough for v, with no explicit DataType, while id passes with a type and no
    // value.
    q.Params().ParamByName("v").ParamType = ptInput;
    q.Params().ParamByName("v").Value = QStringLiteral("ab");
    q.Params().ParamByName("id").DataType = ftInteger;
    EXPECT_NO_THROW(q.Prepare());
    EXPECT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.InParamCount(), 2);
    EXPECT_EQ(q.OutParamCount(), 0);
}

TEST_F(PgQuery, AFailedStatementInsideTheSessionsTransactionStartsItAfresh)
{
    TKVBPgSession session(db());
    session.SetName(QStringLiteral("pg"));
    session.StartTransaction();
    TKvbPgQuery q;
    q.SetSession(&session);
    q.SetSQLText(QStringLiteral("insert into items (id) values (10)"));
    q.ExecSQL();
    // Key 1 already exists, so this insert fails, and PostgreSQL then refuses further work in that
    // transaction until it is rolled back. Row 10 goes with it, yet the session must still report
    // an open transaction. Row 11 lands in the fresh one, hence the final 1,2,3,4,11.
    q.SetSQLText(QStringLiteral("insert into items (id) values (1)"));
    EXPECT_THROW(q.Execute(), ESqlError);
    EXPECT_TRUE(session.InTransaction());
    q.SetSQLText(QStringLiteral("insert into items (id) values (11)"));
    EXPECT_EQ(q.Execute(), 1);
    session.Commit();
    EXPECT_EQ(Column("select id from items order by id"), QStringLiteral("1,2,3,4,11"));
}

TEST_F(PgQuery, SessionStepsAreTracedInTheSqlLog)
{
    TempDir dir;
    const QString logName = dir.file("sql.log");
    TKVBADOQuery::SetThreadSqlLogging(true);
    TKVBADOQuery::SetThreadSqlLogFileName(logName);
    TKVBPgSession session(db());
    session.SetName(QStringLiteral("pgSession"));
    session.StartTransaction();
    session.Rollback();
    // This session was given no connection, so Commit throws after its "Begin" line is logged. It
    // is the only commit here, which is why "SessionCommit Completed" must be absent.
    TKVBPgSession closed;
    closed.SetName(QStringLiteral("closed"));
    EXPECT_THROW(closed.Commit(), EDatabaseError);
    // The log is finished before the file is opened for reading.
    TKVBADOQuery::FinishThreadSqlLog();

    QFile file(logName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLocal8Bit(file.readAll());
    for (const QString& line : {QStringLiteral("Begin SessionStartTransaction..., Query Name = pgSession"),
                                QStringLiteral("SessionStartTransaction Completed, Query Name = pgSession"),
                                QStringLiteral("SessionRollback Completed"), QStringLiteral("Begin SessionCommit..."),
                                QStringLiteral("closed")})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("SessionCommit Completed")));
}

TEST_F(PgQuery, RowsAreWrittenByTheUpdateObject)
{
    TZ_UpdateSQL update;
    // The appended '!' proves that this statement did the saving: the edited "new" is stored as
    // "new!". The old_id parameter carries the key of the edited row.
    update.ModifySQL = QStringList{"update items set v = :v || '!' where id = :old_id"};
    auto q = Items();
    q->SetUpdateObject(&update);
    q->Locate("id", 2);
    q->Edit();
    q->FieldByName("v").SetValue(QStringLiteral("new"));
    q->Post();
    EXPECT_EQ(Scalar("select v from items where id = 2").toString(), QStringLiteral("new!"));

    q->Append();
    q->FieldByName("id").SetValue(20);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { q->Post(); }),
              QStringLiteral("В компоненте qItems не заполнено свойство SQLInsert, сохранение невозможно"));
    // The failed Post leaves the appended row pending, so it is cancelled before moving on to the
    // delete.
    q->Cancel();
    q->Locate("id", 4);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { q->Delete(); }),
              QStringLiteral("В компоненте qItems не заполнено свойство SQLDelete, сохранение невозможно"));

    // Cached: kept in memory.
    q->SetCachedUpdates(true);
    // The same append that raised above now posts without an insert statement, and the table still
    // holds four rows.
    q->Append();
    q->FieldByName("id").SetValue(20);
    q->Post();
    EXPECT_EQ(Column("select id from items order by id"), QStringLiteral("1,2,3,4"));
}

TEST_F(PgQuery, RefreshKeepsTheCurrentRowAndMemoFieldsShowText)
{
    auto q = Items();
    q->Locate("id", 3);
    // The change bypasses the open query, so it shows up only after a refresh. Refreshing from row
    // 3 and then from row 2 shows that the position follows the current row.
    Exec("update items set v = 'changed' where id = 2");
    q->AleRefresh();
    EXPECT_EQ(q->FBNI("id"), 3);
    q->Locate("id", 2);
    EXPECT_EQ(q->FBNS("v"), QStringLiteral("changed"));
    q->AleRefresh();
    EXPECT_EQ(q->FBNI("id"), 2);
    ASSERT_TRUE(q->FieldByName("memo").OnGetText);
    EXPECT_EQ(q->FieldByName("memo").DisplayText(), QStringLiteral("длинный"));

    TKvbPgQuery only;
    only.SetConnection(db());
    // Naming other fields here leaves memo without the text handler it gets by default.
    only.SetFieldsConvert(QStringLiteral("other, more"));
    only.SetSQLText(QStringLiteral("select memo from items"));
    only.Open();
    EXPECT_FALSE(only.FieldByName("memo").OnGetText);
}

TEST_F(PgQuery, NewQueriesTakeTheDefaultSession)
{
    TKVBPgSession session(db());
    SetDefaultPgSession(&session);
    TKvbPgQuery q;
    // Clearing the default before the query is used shows that the session was taken at
    // construction. It also keeps later queries from receiving a pointer to this local session.
    SetDefaultPgSession(nullptr);
    EXPECT_EQ(q.Session(), &session);
    q.SetSQLText(QStringLiteral("select count(*) from items"));
    q.Open();
    EXPECT_EQ(q.FBNI("count"), 4);
    TKvbPgQuery without;
    EXPECT_EQ(without.Session(), nullptr);
}

} // namespace
