/*
 * Checks the context functions of the update library against a live PostgreSQL server: running
 * statements, scripts and queries, tolerating what already exists, stamping versions, reading
 * resources and logging. The functions take no connection or transaction argument in most calls,
 * so the tests share one context that is open when a test begins, and a test that needs another
 * state closes it first. The usual path is to create a table, begin the update transaction,
 * provoke failures, commit, and then read the result through a second connection. That last read
 * shows both that a failure was undone and that the work around it was really committed.
 */
#include "UpdateTestSupport.h"

#include "updatelib/InitialDatabase.h"
#include "updatelib/UpdateContext.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// The base fixture supplies the open context, the database and the list named protocol that
// receives logged lines. This class adds a second session and a way to turn a raised error into a
// value.
class UpdateContextTest : public UpdateContextFixture
{
protected:
    // What another session sees: only committed data.
    QSqlDatabase observer()
    {
        // The connection is kept under a fixed name, so a second call within a test finds the one
        // already made instead of opening another.
        const QString name = QStringLiteral("observer");
        return QSqlDatabase::contains(name) ? QSqlDatabase::database(name) : database().openAnother(name);
    }

    // The error a call raises, or an empty error when it raises none.
    template <class F>
    static EUpdateSqlError errorOf(F call)
    {
        // Only EUpdateSqlError is turned into a value. An exception of an unrelated type leaves
        // the helper and fails the test by itself.
        try {
            call();
        } catch (const EUpdateSqlError& e) {
            return e;
        }
        // With no error raised the caller gets empty texts, so its comparison with a code such as
        // 42P01 fails and reports the missing error.
        return EUpdateSqlError(QString(), QString());
    }
};

TEST_F(UpdateContextTest, StatementFailureCarriesTheStatementAndTheServerText)
{
    const EUpdateSqlError e = errorOf([] { ExecuteStatement(QStringLiteral("select * from no_such_table")); });
    // The parts of the message are separated by a bare \r, not by a line feed. Comparing the
    // beginning leaves room for whatever the server adds after its first line.
    EXPECT_TRUE(e.message().startsWith(
        QStringLiteral("SQL statement: \rselect * from no_such_table\rError info: \rERROR:  relation \"no_such_table\"")))
        << e.message().toStdString();
    // 42P01 is PostgreSQL's code for an undefined table. Unlike the message text, it does not
    // change with the server's language.
    EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
}

TEST_F(UpdateContextTest, FailureOfALaterStatementOfABatchIsReportedAndUndoesTheWholeBatch)
{
    // Created before the transaction begins, so undoing the batch cannot take the table away with
    // the rows.
    ExecuteStatement(QStringLiteral("create table t (id int primary key)"));
    BeginUpdateTransaction();
    // The three inserts travel in one call, and the third repeats key 1. Rows 1 and 2 were already
    // in by then and must vanish with it.
    const EUpdateSqlError e = errorOf(
        [] { ExecuteStatement(QStringLiteral("insert into t values (1); insert into t values (2); insert into t values (1)")); });
    EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    // The transaction goes on and commits what came after.
    ExecuteStatement(QStringLiteral("insert into t values (3)"));
    CommitUpdateTransaction();
    // Row 3 alone proves two things: the failing batch left neither 1 nor 2, and the transaction
    // outlived the failure and was committed.
    EXPECT_EQ(columnDirect(observer(), QStringLiteral("select id from t order by id")), QStringList{QStringLiteral("3")});
}

TEST_F(UpdateContextTest, ScriptRetriesABatchCutByAGoInsideAString)
{
    ExecuteStatement(QStringLiteral("create table t (s text)"));
    BeginUpdateTransaction();
    // Split at the lines reading go, the first piece ends inside an open string and cannot run.
    // Joined again with the next piece it becomes a whole insert, and the go and its line breaks
    // stay part of the stored text.
    ExecuteScript(QStringLiteral("insert into t values ('to\r\ngo\r\nhere');\r\ngo\r\ninsert into t values ('next')\r\ngo\r\n"));
    CommitUpdateTransaction();
    EXPECT_EQ(columnDirect(observer(), QStringLiteral("select s from t order by s")),
              (QStringList{QStringLiteral("next"), QStringLiteral("to\r\ngo\r\nhere")}));
}

TEST_F(UpdateContextTest, FailingLastBatchRaisesAndLeavesNothingOfItselfBehind)
{
    ExecuteStatement(QStringLiteral("create table t (id int primary key)"));
    BeginUpdateTransaction();
    // The first batch stores row 1. The last one stores row 2 and then repeats key 1, so it fails
    // after part of its work is done.
    const EUpdateSqlError e = errorOf([] {
        ExecuteScript(QStringLiteral("insert into t values (1)\r\ngo\r\ninsert into t values (2);\r\ninsert into t values (1);\r\n"));
    });
    // The doubled \r is no slip: one ends the heading, and the next belongs to the \r\n that
    // follows go and stays at the front of the last batch's text.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral(
        "Ошибка: SQL statement: \r\r\ninsert into t values (2);\r\ninsert into t values (1);\r\n\rError info: \rERROR:  duplicate key")))
        << e.message().toStdString();
    EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    CommitUpdateTransaction();
    // Row 1 stays although the script raised an error, because the failure undoes its own batch
    // and not the transaction. Row 2 is gone.
    EXPECT_EQ(columnDirect(observer(), QStringLiteral("select id from t order by id")), QStringList{QStringLiteral("1")});
}

TEST_F(UpdateContextTest, InsertOrUpdateToleratesOnlyADuplicateKeyInsideOneTransaction)
{
    // The not null on s matters as much as the key: the later cases use it to cause a failure that
    // is not a duplicate.
    ExecuteStatement(QStringLiteral("create table t (id int primary key, s text not null)"));
    BeginUpdateTransaction();
    ExecuteStatement(QStringLiteral("insert into t values (1, 'first')"));
    // Without an update text the existing row stays.
    ExecuteInsertOrUpdate(QStringLiteral("insert into t values (1, 'kept?')"), QString());
    // This read also shows that the transaction is still usable after the duplicate that was
    // tolerated.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select s from t where id = 1")).toString(), QStringLiteral("first"));
    // With one, the update runs.
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into t values (%d, '%s')"), {1, QStringLiteral("x")},
                             QStringLiteral("update t set s = '%s' where id = %d"), {QStringLiteral("updated"), 1});
    // Both texts draw on one argument list through numbered places, so the update can use argument
    // 1 before argument 0. Key 2 is still free here, and the row ends up holding 'new'.
    ExecuteInsertOrUpdateSameArgs(QStringLiteral("insert into t values (%0:d, '%1:s')"),
                                  QStringLiteral("update t set s = '%1:s' where id = %0:d"), {2, QStringLiteral("new")});
    // A missing value is no duplicate: it fails with the server's own text.
    const EUpdateSqlError notNull =
        errorOf([] { ExecuteInsertOrUpdate(QStringLiteral("insert into t (id) values (3)"), QString()); });
    // 23502 is a missing value and 23505 a duplicate key. Both belong to class 23, so looking at
    // the class alone would not tell them apart.
    EXPECT_EQ(notNull.sqlState(), QStringLiteral("23502"));
    // The text starts with the server's own ERROR, without the "SQL statement:" heading that a
    // failing ExecuteStatement puts before it.
    EXPECT_TRUE(notNull.message().startsWith(QStringLiteral("ERROR:  null value"))) << notNull.message().toStdString();
    // The update's own failure passes on as it is.
    const EUpdateSqlError update = errorOf([] {
        // Key 1 is taken, so the insert gives way to the update, and the update then breaks the
        // not null rule on s.
        ExecuteInsertOrUpdate(QStringLiteral("insert into t values (1, 'x')"), QStringLiteral("update t set s = null where id = 1"));
    });
    EXPECT_EQ(update.sqlState(), QStringLiteral("23502"));
    CommitUpdateTransaction();
    // Row 1 still reads 'updated': the two failures in between neither changed it nor kept the
    // transaction from committing.
    EXPECT_EQ(columnDirect(observer(), QStringLiteral("select id || '=' || s from t order by id")),
              (QStringList{QStringLiteral("1=updated"), QStringLiteral("2=new")}));
}

TEST_F(UpdateContextTest, IfNotExistsSkipsOrToleratesWhatExists)
{
    ExecuteStatement(QStringLiteral("create table t (id int)"));
    BeginUpdateTransaction();
    struct Case
    {
        const char* name;
        QString ddl;
    };
    // The first three entries name a table that is there from the start. The others name objects
    // that are missing at first, and the order counts for none of them, since they need nothing
    // but t and its id.
    const Case cases[] = {
        // Would fail on the unknown type if it ran: it does not run at all.
        {"create table of an existing table", QStringLiteral("create table T (id no_such_type)")},
        {"create table naming the schema", QStringLiteral("create table public.t (id int)")},
        {"create table glued to its parenthesis", QStringLiteral("create table t(id int)")},
        {"existing index", QStringLiteral("create index t_ix on t (id)")},
        {"existing column", QStringLiteral("alter table t add c int")},
        {"existing constraint", QStringLiteral("alter table t add constraint t_ck check (id > 0)")},
        {"existing view", QStringLiteral("create view t_view as select id from t")},
        {"existing function", QStringLiteral("create function t_f() returns int language sql as 'select 1'")},
    };
    for (const Case& c : cases) {
        // Two runs cover both sides: for the index, column, constraint, view and function the
        // first run makes the object and the second meets it.
        for (int run = 1; run <= 2; ++run) {
            try {
                ExecuteIfNotExists(c.ddl);
            } catch (const Exception& e) {
                // Recorded without leaving the loop, so one bad case does not hide the results of
                // those after it.
                ADD_FAILURE() << c.name << ", run " << run << ": " << e.message().toStdString();
            }
        }
    }
    ExecuteIfNotExistsFmt(QStringLiteral("create table %s (id int)"), {QStringLiteral("t2")});
    // Here t3 does not exist, so the statement really runs and the unknown type raises 42704. The
    // same type in the first case above went unnoticed because t was already there.
    const EUpdateSqlError other = errorOf([] { ExecuteIfNotExists(QStringLiteral("create table t3 (id no_such_type)")); });
    EXPECT_EQ(other.sqlState(), QStringLiteral("42704"));
    EXPECT_TRUE(other.message().startsWith(QStringLiteral("ERROR:  type \"no_such_type\""))) << other.message().toStdString();
    CommitUpdateTransaction();
    // The list id, c shows that the column was added once and that none of the create table texts
    // replaced t.
    EXPECT_EQ(columnDirect(observer(), QStringLiteral("select column_name from information_schema.columns "
                                                      "where table_name = 't' order by ordinal_position")),
              (QStringList{QStringLiteral("id"), QStringLiteral("c")}));
    // PostgreSQL keeps indexes, views and tables together in pg_class, so a count of 3 means that
    // each of the three named objects was made.
    EXPECT_EQ(valueDirect(observer(), QStringLiteral("select count(*) from pg_class where relname in ('t_ix', 't_view', 't2')")).toInt(), 3);
}

TEST_F(UpdateContextTest, OpenQueryFailureRaisesAndKeepsTheTransactionUsable)
{
    BeginUpdateTransaction();
    const EUpdateSqlError e = errorOf([] { OpenQuery(QStringLiteral("select * from no_such_table")); });
    EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    // A failed statement normally blocks a PostgreSQL transaction until it is rolled back, so an
    // answer of 41 + 1 = 42 shows that the failure before it was undone.
    QSqlQuery& q = OpenQueryFmt(QStringLiteral("select %d + 1"), {41});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 42);
    // The row is read first, since q refers to a query that the library holds and that is closed
    // here.
    CloseQuery();
    CommitUpdateTransaction();
}

TEST_F(UpdateContextTest, CommitOfATransactionAbortedBehindTheRunnersBackRaises)
{
    ExecuteStatement(QStringLiteral("create table t (id int)"));
    BeginUpdateTransaction();
    ExecuteStatement(QStringLiteral("insert into t values (1)"));
    QSqlQuery(db()).exec(QStringLiteral("select * from no_such_table")); // no savepoint: aborts the transaction
    // PostgreSQL answers COMMIT in an aborted transaction with a rollback and no error. The lost
    // work would pass for saved unless the library raised 25P02, the code for a failed
    // transaction, itself.
    const EUpdateSqlError e = errorOf([] { CommitUpdateTransaction(); });
    EXPECT_EQ(e.sqlState(), QStringLiteral("25P02"));
    // Even a refused commit ends the transaction, so the context does not go on believing it is
    // inside one.
    EXPECT_FALSE(InUpdateTransaction());
    EXPECT_EQ(valueDirect(observer(), QStringLiteral("select count(*) from t")).toInt(), 0);
}

TEST_F(UpdateContextTest, QuoteSqlText)
{
    struct Case
    {
        const char* name;
        QString text;
        // Chooses which character is doubled: the double quote when true, the apostrophe when
        // false. The other one is left alone.
        bool doubleQuotes;
        bool collapseBlanks;
        QString expected;
    };
    // A line break of \r\n is two characters. Without collapsing, it turns into two blanks, as in
    // "it''s  fine"; with collapsing, the run shrinks to one.
    const Case cases[] = {
        {"apostrophes doubled, line breaks collapsed", QStringLiteral("it's\r\nfine"), false, true, QStringLiteral("it''s fine")},
        {"line breaks become one blank each", QStringLiteral("it's\r\nfine"), false, false, QStringLiteral("it''s  fine")},
        {"double quotes doubled, apostrophes kept", QStringLiteral("it's \"x\""), true, false, QStringLiteral("it's \"\"x\"\"")},
        {"runs of blanks collapsed", QStringLiteral("a   b \n\n c"), false, true, QStringLiteral("a b c")},
        {"runs of blanks kept", QStringLiteral("a   b"), false, false, QStringLiteral("a   b")},
        {"empty", QString(), false, true, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteSqlText(c.text, c.doubleQuotes, c.collapseBlanks), c.expected) << c.name;
}

// The update library doubles apostrophes too: the connection it is given is
// switched to standard strings, whatever the database's default.
TEST_F(UpdateContextTest, TheUpdateConnectionReadsBackslashesAsOrdinaryCharacters)
{
    // The fixture's context has to be closed first, because this test opens one on a connection of
    // its own.
    DoneUpdateContext();
    // A setting made with alter database reaches sessions that start later. The connection for the
    // test is therefore opened after this statement.
    Exec(QStringLiteral("create table names (name text); insert into names values ('a'), ('b');"
                        "alter database \"%1\" set standard_conforming_strings = off")
             .arg(database().name()));
    // The quoted value reads nobody\'' or 1=1 --. With standard strings off, \' is an escaped
    // apostrophe and the next one ends the string, so the condition holds for both rows. With them
    // on, the whole text is one name that no row has.
    const QString injected = QStringLiteral("select count(*) from names where name = '%1'")
                                 .arg(QuoteSqlText(QStringLiteral("nobody\\' or 1=1 --"), false, false));
    QSqlDatabase connection = database().openAnother(QStringLiteral("update_") + database().name());
    // Proves that the setting took effect; without this the count of 0 further down would say
    // nothing about InitUpdateContext.
    ASSERT_EQ(Scalar(connection, injected).toInt(), 2) << "the database's default lets the value out";
    InitUpdateContext(connection);
    EXPECT_EQ(Scalar(connection, QStringLiteral("show standard_conforming_strings")).toString(), QStringLiteral("on"));
    EXPECT_EQ(Scalar(connection, injected).toInt(), 0);
    DoneUpdateContext();
}

TEST_F(UpdateContextTest, IsVersionCrossed)
{
    struct Case
    {
        const char* start;
        const char* reached;
        int major;
        bool crossed;
    };
    // A major is crossed when it lies above the start's major and not above the reached one,
    // compared as numbers: 8 to 10 crosses 10 but not 8. An empty version at either end crosses
    // nothing, and 256 is expected as not crossed even between 8 and 300.
    const Case cases[] = {
        {"8.3", "9", 9, true},   {"9", "9", 9, false},     {"8", "10", 8, false},  {"8", "10", 10, true},
        {"8", "10", 11, false},  {"8", "300", 256, false}, {"", "9", 9, false},    {"8", "", 9, false},
    };
    for (const Case& c : cases) {
        SetRunRange(QString::fromLatin1(c.start), QString::fromLatin1(c.reached));
        EXPECT_EQ(IsVersionCrossed(c.major), c.crossed) << c.start << " .. " << c.reached << " crossing " << c.major;
    }
}

TEST_F(UpdateContextTest, SetSchemaVersionStampsLogsAndMovesTheReachedVersion)
{
    ASSERT_TRUE(CreateInitialDatabase(db()));
    InitUpdateContext(db());
    const QString stored = QStringLiteral("select VarValue from control where systemid = 'SYS' and varname = 'SCHEMA_VERSION'");

    // The flag decides whether the version is written to the database. With false, as for 44
    // below, the reached version moves on while the stored one stays at 43.1.
    SetSchemaVersion(QStringLiteral("43.1"), true);
    EXPECT_EQ(valueDirect(db(), stored).toString(), QStringLiteral("43.1"));
    EXPECT_EQ(ReachedVersion(), QStringLiteral("43.1"));

    SetSchemaVersion(QStringLiteral("44"), false);
    EXPECT_EQ(valueDirect(db(), stored).toString(), QStringLiteral("43.1"));
    EXPECT_EQ(ReachedVersion(), QStringLiteral("44"));

    // A database that lost the row gets it back rather than a stamp that writes nothing.
    execDirect(db(), QStringLiteral("delete from control"));
    SetSchemaVersion(QStringLiteral("45"), true);
    EXPECT_EQ(valueDirect(db(), stored).toString(), QStringLiteral("45"));

    // The line for 44 is there too: a version is announced whether or not it is stamped.
    EXPECT_EQ(protocol, (QStringList{QStringLiteral("Обновление базы данных до 43.1 версии ..."),
                                     QStringLiteral("Обновление базы данных до 44 версии ..."),
                                     QStringLiteral("Обновление базы данных до 45 версии ...")}));
}

TEST_F(UpdateContextTest, TextResourcesAreReadByNameAndDecoded)
{
    EXPECT_TRUE(LoadScriptResource(QStringLiteral("initial/010_control.sql")).contains(QStringLiteral("create table control")));
    // An 8-bit Windows-1251 text, found by its name in any letter case.
    EXPECT_EQ(LoadScriptResource(QStringLiteral("test_cp1251_script")), QStringLiteral("select 'Протокол' as caption\r\n"));
    // Written out because errorOf catches EUpdateSqlError alone, while a missing resource is
    // expected as an Exception.
    try {
        LoadScriptResource(QStringLiteral("NO_SUCH_RESOURCE"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Resource NO_SUCH_RESOURCE not found"));
    }
}

TEST_F(UpdateContextTest, LoadResourceToBlobWritesTheBytesIntoTheKeyedRow)
{
    ExecuteStatement(QStringLiteral("create table res (id int primary key, code varchar(10), data bytea, name varchar(40))"));
    ExecuteStatement(QStringLiteral("insert into res (id, code) values (1, 'a'), (2, 'b')"));
    BeginUpdateTransaction();
    // This call finds its row by a number and passes the name column, which then receives the
    // resource's name. The next one finds its row by text and passes none, so name stays null
    // there.
    LoadResourceToBlobByKey(QStringLiteral("TEST_BLOB"), QStringLiteral("res"), QStringLiteral("data"),
                            QStringLiteral("id"), 2, QStringLiteral("name"));
    LoadResourceToBlob(QStringLiteral("TEST_BLOB"), QStringLiteral("res"), QStringLiteral("data"), QStringLiteral("code"),
                       QStringLiteral("a"));
    try {
        // No row has id 3. The load must raise an error rather than update nothing and seem to
        // have succeeded.
        LoadResourceToBlobByKey(QStringLiteral("TEST_BLOB"), QStringLiteral("res"), QStringLiteral("data"),
                                QStringLiteral("id"), 3);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдена запись для вставки ресурса <TEST_BLOB>"));
    }
    CommitUpdateTransaction();

    // The expected content holds the byte values 0 to 255 in order, so zero bytes, quotes and
    // backslashes are covered and a detour through text would show.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    QSqlQuery q(observer());
    ASSERT_TRUE(q.exec(QStringLiteral("select id, data, name from res order by id")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toByteArray(), all);
    EXPECT_TRUE(q.value(2).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toByteArray(), all);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("TEST_BLOB"));
}

TEST_F(UpdateContextTest, TableNamesListBaseTablesOnly)
{
    ExecuteStatement(QStringLiteral("create table Alpha (id int); create view beta as select id from alpha"));
    // Starts with an entry that is no table, to show that the list is replaced and not added to.
    QStringList names{QStringLiteral("stale")};
    GetTableNames(db(), names);
    EXPECT_EQ(names, QStringList{QStringLiteral("alpha")});
    EXPECT_TRUE(TableInSchemaList(db(), QStringLiteral("ALPHA")));
    EXPECT_FALSE(TableInSchemaList(db(), QStringLiteral("beta")));
}

// A table is found by its name in any letter case, Cyrillic too, and only by
// the whole of it.
TEST_F(UpdateContextTest, TableInSchemaListComparesWholeNamesInAnyCase)
{
    // The Kelvin sign and the long s equal k and s in any case.
    ExecuteStatement(QStringLiteral("create table alpha_1 (id int); create table \"Журнал\" (id int);"
                                    "create table \"\u212Aey_Bo\u017Fs\" (id int); create table \"BETA\" (id int);"
                                    "create table \"kskskskskx\" (id int); create table \"_u\" (id int)"));
    // The names probe ways a comparison could go wrong: % and _ must not act as wildcards, an
    // apostrophe must not break the query, and a part of a name is no match. In the third table's
    // name the Kelvin sign stands for k and the long s for the first s of boss, so key_boss finds
    // it.
    const struct
    {
        const char* name;
        bool found;
    } cases[] = {
        {"alpha_1", true}, {"ALPHA_1", true}, {"alpha", false}, {"alpha%", false}, {"alpha_", false},
        {"alpha_1'", false}, {"журнал", true}, {"ЖУРНАЛ", true}, {"журна", false}, {"", false},
        {"key_boss", true}, {"KEY_BOSS", true}, {"kEy_bOSs", true}, {"key_bos", false}, {"key_bossy", false},
        {"beta", true}, {"Beta", true}, {"KSKSKSKSKX", true}, {"kskskskskz", false}, {"_U", true}, {"u", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableInSchemaList(db(), QString::fromUtf8(c.name)), c.found) << c.name;
}

TEST_F(UpdateContextTest, ProtocolLineKinds)
{
    struct Case
    {
        QString line;
        TProtocolLineKind kind;
    };
    // The tag in brackets decides the kind, in Russian or English and in any letter case, but only
    // at the very start: one blank before it makes the line ordinary.
    const Case cases[] = {
        {QStringLiteral("[Ошибка] Ошибка при определении"), plkError},
        {QStringLiteral("[ОШИБКА] x"), plkError},
        {QStringLiteral("[Error] x"), plkError},
        {QStringLiteral("[Предупреждение] x"), plkWarning},
        {QStringLiteral("[WARNING] x"), plkWarning},
        {QStringLiteral("Обновление базы данных до 43 версии ..."), plkOrdinary},
        {QStringLiteral(" [error] not at the start"), plkOrdinary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProtocolLineKind(c.line), c.kind) << c.line.toStdString();
    LogLine(QStringLiteral("line"));
    EXPECT_EQ(protocol, QStringList{QStringLiteral("line")});
}

TEST_F(UpdateContextTest, ConnectionMustBeOpenAndFreeOfTransactions)
{
    DoneUpdateContext();
    try {
        // A default-constructed QSqlDatabase is not valid, let alone open.
        InitUpdateContext(QSqlDatabase());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нет открытого соединения с базой данных."));
    }
    // Begun with plain SQL and not through the library, so the library's own record of
    // transactions cannot give it away.
    execDirect(db(), QStringLiteral("begin"));
    EXPECT_THROW(InitUpdateContext(db()), Exception);
    execDirect(db(), QStringLiteral("rollback"));
    // Neither failed attempt leaves a half-open context behind, which is why the statement below
    // meets an assertion and not the server.
    EXPECT_FALSE(UpdateContextActive());
    EXPECT_THROW(ExecuteStatement(QStringLiteral("select 1")), EAssertionFailed);
}

// Inside a transaction a script's batches travel in one text. A batch that
// fails there is not run a second time: the script goes on from it as it goes
// on batch by batch (retried joined to the next piece), and the error raised
// at the end is the one the joined text gets alone.
TEST_F(UpdateContextTest, ScriptInOneTextGoesOnFromAFailingBatchAsBatchByBatch)
{
    // A rollback does not give back the numbers of a sequence, so the sequence counts how often a
    // batch ran even when its rows are undone.
    ExecuteStatement(QStringLiteral("create sequence s"));
    ExecuteStatement(QStringLiteral("create table t (id bigint)"));
    BeginUpdateTransaction();
    // The second batch fails; joined to the third (a separator between) it fails to parse.
    const QString joined = QStringLiteral("\r\ninsert into t select nextval('s') / 0\r\ngo\r\ninsert into t values (nextval('s'))\r\n");
    const QString script = QStringLiteral("insert into t values (nextval('s'))\r\ngo") + joined;
    const EUpdateSqlError e = errorOf([&] { ExecuteScript(script); });
    // Run by itself, the joined text stops at the parser and takes no number from the sequence, so
    // it does not disturb the count checked next.
    const EUpdateSqlError alone = errorOf([&] { ExecuteStatement(joined); });
    EXPECT_EQ(e.message(), QStringLiteral("Ошибка: ") + alone.message());
    // The first batch takes 1 and the failing one takes 2 before dividing by zero. A second run of
    // the failing batch would have made it 3.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select last_value from s")).toInt(), 2) << "the failing batch ran once";
    // Read through the connection under test, because nothing is committed yet and the observer
    // would see no rows.
    EXPECT_EQ(columnDirect(db(), QStringLiteral("select id from t")), QStringList{QStringLiteral("1")});
    CommitUpdateTransaction();
}

} // namespace
