/*
 * Checks the schema probes and the column-changing helpers against a real PostgreSQL database. A
 * test changes the schema through the run's own statements, asks a probe, and compares the answer
 * with a fixed value or with what the catalog says when queried directly. Much of it concerns
 * remembered answers: the probes may keep what they learnt, so the tests ask before a change,
 * after it, and after a rollback, a commit or a failure. The order of calls matters, because
 * statements can be kept back by SetDeferredStatements(true) and reach the server later, and a
 * rollback must undo what the probes know as well as the schema.
 */
#include "ErrorOf.h"
#include "UpdateTestSupport.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>

namespace {

// Gives the tests one small schema with a column for each data type the probes tell apart, plus a
// view, two plain indexes and constraints of several kinds. Tests that need more tables or columns
// make them on top of it.
class SchemaProbesTest : public UpdateContextFixture
{
protected:
    // Many expected values below come straight from this text, so a changed length, default or
    // name here changes results in several tests.
    QString Schema() const override
    {
        // The primary key of parent has no name of its own; PostgreSQL calls it parent_pkey, and
        // the tests rely on that. The view child_view uses id and name, so the server refuses to
        // drop or retype name until the view is dealt with, while wide, memo and yn are free of
        // views. The type citext needs its extension in the test database.
        return QStringLiteral(
            "create table parent (id int primary key, code varchar(10) constraint parent_code_uq unique);"
            "create table child (id int, parent_id int constraint child_parent_fk references parent (id),"
            " name varchar(50), wide varchar(200), memo text, ci citext, flag bool, small smallint, big bigint,"
            " yn char(1) default 'N', amount numeric(18, 2), stamp timestamp(3), body bytea,"
            " check_col int constraint child_check check (check_col > 0));"
            "create index child_name_ix on child (name);"
            "create unique index child_wide_ux on child (wide);"
            "create view child_view as select id, name from child;"
            // Functions that change the schema behind a query or an insert.
            "create function add_probe_column(name text) returns text language plpgsql as "
            "$body$ begin execute format('alter table child add %I int', name); return name; end $body$");
    }

    // The column's type as the catalog shows it.
    QString typeOf(const QString& table, const QString& column)
    {
        // Asks the catalog past the probes, so it can confirm or contradict them, and it does not
        // send statements that are kept back. format_type joins the type with its length, so
        // varchar(50) reads "character varying(50)". The cast to regclass folds an unquoted table
        // name to lower case, but attname is compared exactly, so the column must be given in the
        // catalog's spelling.
        return valueDirect(db(), QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute "
                                                "where attrelid = '%1'::regclass and attname = '%2'")
                                     .arg(table, column))
            .toString();
    }
};

// Pairs each kind of object with names that exist, with names of another kind and with names of
// another table, so that a probe that merely looks up a name anywhere would fail.
TEST_F(SchemaProbesTest, ExistenceProbes)
{
    // The probe is a callable so that it runs inside the loop's try block; calling it while the
    // array is built would let one exception end the test.
    struct Case
    {
        const char* name;
        std::function<bool()> probe;
        bool expected;
    };
    // These outlive the loop, which matters because the lambdas capture them by reference.
    const QString child = QStringLiteral("child"), parent = QStringLiteral("parent");
    // Two rules are easy to miss here. ConstraintExists answers for primary, unique and foreign
    // keys but says false for the check constraint child_check. IndexExists says false for
    // parent_pkey and parent_code_uq, although PostgreSQL backs both with an index, because they
    // belong to constraints.
    const Case cases[] = {
        {"table", [&] { return TableExists(child); }, true},
        {"table in another case", [&] { return TableExists(QStringLiteral("CHILD")); }, true},
        {"a view is no table", [&] { return TableExists(QStringLiteral("child_view")); }, false},
        {"missing table", [&] { return TableExists(QStringLiteral("missing")); }, false},
        {"table in a missing schema", [&] { return TableExists(QStringLiteral("dbo.child")); }, false},
        {"view", [&] { return ViewExists(QStringLiteral("Child_View")); }, true},
        {"a table is no view", [&] { return ViewExists(child); }, false},
        {"primary key", [&] { return ConstraintExists(parent, QStringLiteral("PARENT_PKEY")); }, true},
        {"unique constraint", [&] { return ConstraintExists(parent, QStringLiteral("parent_code_uq")); }, true},
        {"foreign key", [&] { return ConstraintExists(child, QStringLiteral("child_parent_fk")); }, true},
        {"foreign key of another table", [&] { return ConstraintExists(parent, QStringLiteral("child_parent_fk")); }, false},
        {"check constraint", [&] { return ConstraintExists(child, QStringLiteral("child_check")); }, false},
        {"an index is no constraint", [&] { return ConstraintExists(child, QStringLiteral("child_name_ix")); }, false},
        {"constraint of a missing table", [&] { return ConstraintExists(QStringLiteral("missing"), QStringLiteral("x")); }, false},
        {"index", [&] { return IndexExists(child, QStringLiteral("child_name_ix")); }, true},
        {"unique index", [&] { return IndexExists(child, QStringLiteral("CHILD_WIDE_UX")); }, true},
        {"index of a primary key", [&] { return IndexExists(parent, QStringLiteral("parent_pkey")); }, false},
        {"index of a unique constraint", [&] { return IndexExists(parent, QStringLiteral("parent_code_uq")); }, false},
        {"index of another table", [&] { return IndexExists(parent, QStringLiteral("child_name_ix")); }, false},
        {"column", [&] { return ColumnExists(child, QStringLiteral("NAME")); }, true},
        {"column of a view", [&] { return ColumnExists(QStringLiteral("child_view"), QStringLiteral("name")); }, true},
        {"missing column", [&] { return ColumnExists(child, QStringLiteral("nope")); }, false},
        {"column of a missing table", [&] { return ColumnExists(QStringLiteral("missing"), QStringLiteral("id")); }, false},
    };
    // Each case is reported under its name and the loop goes on after a failure, so one run shows
    // all the wrong probes.
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(c.probe(), c.expected) << c.name;
        } catch (const Exception& e) {
            ADD_FAILURE() << c.name << ": " << e.message().toStdString();
        }
    }
    // Finding nothing is an ordinary answer, so even the cases with a missing table leave no line
    // in the protocol.
    EXPECT_TRUE(protocol.isEmpty());
}

// A false from a failed query would look like "not there" and could make a caller create or drop
// something, so a probe has to raise when the catalog cannot be read.
TEST_F(SchemaProbesTest, ProbeThatCannotAnswerRaisesInsteadOfSayingMissing)
{
    // The transaction is what makes the next statement useful: outside one, a failed select would
    // leave the connection able to answer.
    BeginUpdateTransaction();
    // A statement run past the runner aborts the transaction: every query fails now.
    QSqlQuery(db()).exec(QStringLiteral("select * from no_such_table"));
    struct Case
    {
        const char* name;
        std::function<void()> call;
        // The start of the expected protocol line up to the opening bracket; the server's message
        // and the closing bracket are added when the error is caught, since the text of the
        // message depends on the server.
        QString line;
    };
    const QString child = QStringLiteral("child");
    // The last two cases call DropColumn and AddColumn, which report the error text of the column
    // probe. This shows that they ask for the column first and stop when that question fails.
    const Case cases[] = {
        {"table", [&] { TableExists(child); }, QStringLiteral("[Ошибка] Ошибка при определении существования таблицы. (")},
        {"view", [&] { ViewExists(child); }, QStringLiteral("[Ошибка] Ошибка при определении существования представления. (")},
        {"constraint", [&] { ConstraintExists(child, QStringLiteral("x")); },
         QStringLiteral("[Ошибка] Ошибка при определении существования ограничения. (")},
        {"index", [&] { IndexExists(child, QStringLiteral("x")); },
         QStringLiteral("[Ошибка] Ошибка при определении существования уникального индекса. (")},
        {"column", [&] { ColumnExists(child, QStringLiteral("name")); },
         QStringLiteral("[Ошибка] Ошибка при определении существования поля. (")},
        // Neither adds nor drops on a "no" it did not get.
        {"drop column", [&] { DropColumn(child, QStringLiteral("name")); },
         QStringLiteral("[Ошибка] Ошибка при определении существования поля. (")},
        {"add column", [&] { AddColumn(child, QStringLiteral("extra int")); },
         QStringLiteral("[Ошибка] Ошибка при определении существования поля. (")},
    };
    for (const Case& c : cases) {
        // The protocol collects lines across calls, so it is emptied to let the size check below
        // count the lines of one case.
        protocol.clear();
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EUpdateSqlError& e) {
            // 25P02 is PostgreSQL's code for a statement sent in an aborted transaction, which
            // proves that the error is the one provoked above and not some other failure.
            EXPECT_EQ(e.sqlState(), QStringLiteral("25P02")) << c.name;
            // ASSERT ends the test here because the next line reads element 0, which must exist.
            ASSERT_EQ(protocol.size(), 1) << c.name;
            EXPECT_EQ(protocol.at(0), c.line + e.message() + QLatin1Char(')')) << c.name;
        }
    }
    // An aborted transaction accepts nothing but its end, so the catalog can be read again only
    // after this.
    RollbackUpdateTransaction();
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("name")), QStringLiteral("character varying(50)"));
}

// AddColumn takes the name and the type in one string, splits off the name to ask whether the
// column exists, and needs something after it to serve as the type.
TEST_F(SchemaProbesTest, AddColumnAddsOnceAndWantsAType)
{
    // The spaces around the definition must not become part of the name or be taken for the type.
    AddColumn(QStringLiteral("child"), QStringLiteral("  note varchar(20) default 'x'  "));
    // NOTE and note are the same column here. Without the existence check the server would raise a
    // duplicate-column error.
    AddColumn(QStringLiteral("child"), QStringLiteral("NOTE varchar(20)"));
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("note")), QStringLiteral("character varying(20)"));
    AddNVarCharColumn(QStringLiteral("child"), QStringLiteral("title"), 30);
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("title")), QStringLiteral("character varying(30)"));

    // After trimming, " remark " holds a name and no type, so an error is raised with the trimmed
    // name in its text.
    EXPECT_EQ(ErrorOf([] { AddColumn(QStringLiteral("child"), QStringLiteral(" remark ")); }),
              QStringLiteral("после имени поля надо указать его тип remark"));
    EXPECT_FALSE(ColumnExists(QStringLiteral("child"), QStringLiteral("remark")));
}

// The second call meets a column that is already gone and has to return without an error, so an
// update step can be run again. No view uses memo, so nothing else stands in the way of the drop.
TEST_F(SchemaProbesTest, DropColumnDropsWhatExists)
{
    DropColumn(QStringLiteral("child"), QStringLiteral("MEMO"));
    DropColumn(QStringLiteral("child"), QStringLiteral("memo"));
    EXPECT_FALSE(ColumnExists(QStringLiteral("child"), QStringLiteral("memo")));
}

// Checks the type, the size and the four yes-or-no helpers together, so that they cannot drift
// apart.
TEST_F(SchemaProbesTest, ColumnTypesAndSizes)
{
    struct Case
    {
        const char* column;
        TColumnDataType type;
        int size;
    };
    // A size is reported just for strings with a declared length: name gives 50 and yn gives 1,
    // while citext is a string of size 0. The precision of numeric(18, 2) and of timestamp(3) is
    // not reported as a size either.
    const Case cases[] = {
        {"id", cdtInteger, 0},     {"small", cdtSmallInt, 0}, {"big", cdtLargeInt, 0},  {"name", cdtString, 50},
        {"yn", cdtString, 1},      {"ci", cdtString, 0},      {"memo", cdtMemo, 0},     {"flag", cdtBoolean, 0},
        {"amount", cdtBCD, 0},     {"stamp", cdtDateTime, 0}, {"body", cdtBlob, 0},
    };
    const QString child = QStringLiteral("child");
    for (const Case& c : cases) {
        // Upper case is passed on purpose, so each answer also depends on the name being matched
        // regardless of case.
        const QString column = QString::fromLatin1(c.column).toUpper();
        EXPECT_EQ(GetColumnDataType(child, column), c.type) << c.column;
        EXPECT_EQ(GetColumnSize(child, column), c.size) << c.column;
        // A bigint column is cdtLargeInt and does not count as an integer column, so callers that
        // want it too must ask for its type.
        EXPECT_EQ(IsIntegerColumn(child, column), c.type == cdtInteger || c.type == cdtSmallInt) << c.column;
        EXPECT_EQ(IsStringColumn(child, column), c.type == cdtString) << c.column;
        EXPECT_EQ(IsMemoColumn(child, column), c.type == cdtMemo) << c.column;
        EXPECT_EQ(IsBooleanColumn(child, column), c.type == cdtBoolean) << c.column;
    }
    // Unlike the existence probes, a question about the type has no neutral answer for a missing
    // column, so it raises with the table and the column in the text.
    EXPECT_EQ(ErrorOf([&] { GetColumnDataType(child, QStringLiteral("nope")); }), QStringLiteral("Не найдено поле child.nope"));
}

// The grow flag sets the only direction in which a length may change: with true a longer column
// stays as it is, with false a shorter one does.
TEST_F(SchemaProbesTest, SetNVarCharColumnLength)
{
    struct Case
    {
        const char* name;
        const char* column;
        int length;
        bool grow;
        QString type;
    };
    // The cases share one table and build on each other. The column wide starts at 200, stays so
    // when asked to grow to 100, and is then narrowed to 100 by the later shrink case, so their
    // order must be kept.
    const Case cases[] = {
        {"grow widens a shorter column", "name", 100, true, QStringLiteral("character varying(100)")},
        {"grow leaves a longer column", "wide", 100, true, QStringLiteral("character varying(200)")},
        {"shrink leaves a shorter column", "yn", 100, false, QStringLiteral("character(1)")},
        {"shrink narrows a longer column", "wide", 100, false, QStringLiteral("character varying(100)")},
        {"memo left alone", "memo", 100, false, QStringLiteral("text")},
        {"citext left alone", "ci", 100, false, QStringLiteral("citext")},
    };
    for (const Case& c : cases) {
        // Text and citext have no declared length to compare with, so the call passes over them
        // without an error instead of giving them one.
        ChangeNVarCharColumnLength(QStringLiteral("child"), QString::fromLatin1(c.column), c.length, c.grow);
        EXPECT_EQ(typeOf(QStringLiteral("child"), QString::fromLatin1(c.column)), c.type) << c.name;
    }
}

TEST_F(SchemaProbesTest, ColumnsWidenedTogetherLeaveWhatOneByOneLeaves)
{
    // Two equal tables with views on two of their columns, one built on the
    // other and using a column of the table itself: widened one by one and
    // together, in a transaction and outside one.
    const auto make = [](const QString& t) {
        // The second view joins the first with the table, so it depends on the table both directly
        // and through the other view. The comment and the grant belong to the view object and
        // would be lost if it were dropped and made again without them.
        ExecuteScript(QStringLiteral(
                          "create table %1 (id int primary key, name varchar(50), yn char(1), wide varchar(200))\ngo\n"
                          "insert into %1 values (1, 'abc', 'Y', 'w')\ngo\n"
                          "create view %1_a as select id, name from %1 where name <> ''\ngo\n"
                          "create view %1_b as select a.id, a.name, t.yn, t.wide from %1_a a join %1 t on t.id = a.id\ngo\n"
                          "comment on view %1_b is 'Пары'\ngo\n"
                          "grant select on %1_b to public")
                          .arg(t));
    };
    // Describes a table and its views as one text: column names, types and positions, then the
    // second view's definition, comment and grant, then its data. The table's name is replaced by
    // T, since the two tables compared differ in name. Conditions on attnum > 0 leave out the
    // system columns.
    const auto shape = [this](const QString& t) {
        return columnDirect(db(), QStringLiteral("select c.relname || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod) "
                                                 "from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                                 "where c.relname in ('%1', '%1_a', '%1_b') and a.attnum > 0 order by c.relname, a.attnum")
                                      .arg(t))
                   .join(QLatin1Char('\n'))
                   .replace(t, QLatin1String("T"))
               + QLatin1Char('\n')
               + valueDirect(db(), QStringLiteral("select pg_get_viewdef('%1_b'::regclass) || obj_description('%1_b'::regclass, 'pg_class') "
                                                  "|| has_table_privilege('public', '%1_b', 'select')")
                                       .arg(t))
                     .toString()
                     .replace(t, QLatin1String("T"))
               + valueDirect(db(), QStringLiteral("select string_agg(name || yn || wide, ',') from %1_b").arg(t)).toString();
    };
    // With growing allowed these three give different results: name goes from 50 to 100, wide
    // already has 200 and stays, and yn goes from char(1) to 5.
    const std::vector<std::pair<QString, int>> lengths = {
        {QStringLiteral("name"), 100}, {QStringLiteral("wide"), 100}, {QStringLiteral("yn"), 5}};
    for (const bool inTransaction : {true, false}) {
        // A bool is put into the name as 1 or 0, so the rounds use alone_1 with together_1 and
        // alone_0 with together_0. The tables of the first round are committed and still there in
        // the second, hence the different names.
        const QString alone = QStringLiteral("alone_%1").arg(inTransaction), together = QStringLiteral("together_%1").arg(inTransaction);
        make(alone);
        make(together);
        if (inTransaction)
            BeginUpdateTransaction();
        // The reference result, one call for each column, with the views handled each time.
        for (const auto& [column, length] : lengths)
            SetNVarCharColumnLength(alone, column, length, true);
        // The same list in one call, which must end in the same shape.
        SetNVarCharColumnLengths(together, lengths, true);
        if (inTransaction)
            CommitUpdateTransaction();
        // Growing a char(1) column makes it varchar, not a longer char, and the view on top of the
        // other view shows the new type as well.
        EXPECT_EQ(typeOf(together + QStringLiteral("_b"), QStringLiteral("yn")), QStringLiteral("character varying(5)"));
        EXPECT_EQ(typeOf(together, QStringLiteral("wide")), QStringLiteral("character varying(200)"));
        // Compares everything the two ways leave, so a lost grant or comment on one side shows up
        // just as a wrong type does.
        EXPECT_EQ(shape(together), shape(alone)) << inTransaction;
    }

    // A column that is not there: the changes before it are made, then it raises.
    BeginUpdateTransaction();
    // The name column stands at 100 from the first round, so 120 is a real change that comes
    // before the missing column in the list.
    EXPECT_EQ(ErrorOf([] {
                  SetNVarCharColumnLengths(QStringLiteral("together_1"),
                                           {{QStringLiteral("name"), 120}, {QStringLiteral("nosuch"), 5}}, true);
              }),
              QStringLiteral("Не найдено поле together_1.nosuch"));
    // The commit shows that the failed call left the transaction usable and that the change to
    // name is part of it.
    CommitUpdateTransaction();
    EXPECT_EQ(typeOf(QStringLiteral("together_1_b"), QStringLiteral("name")), QStringLiteral("character varying(120)"));
}

// A length that would cut a stored value must be refused and not applied by cutting the value.
TEST_F(SchemaProbesTest, NarrowingBelowTheLongestValueFailsAndKeepsTheValue)
{
    // 150 characters fit the present 200 but neither the 100 nor the 34 tried below.
    const QString longText(150, QLatin1Char('x'));
    ExecuteStatement(QStringLiteral("insert into child (id, wide) values (1, '%1')").arg(longText));
    BeginUpdateTransaction();
    // In PostgreSQL an explicit cast to varchar(100) cuts a longer text silently, while the
    // conversion of an assignment raises an error. The retype therefore must not write such a cast
    // where the assignment works by itself.
    EXPECT_THROW(SetNVarCharColumnLength(QStringLiteral("child"), QStringLiteral("wide"), 100, false), EUpdateSqlError);
    EXPECT_THROW(RetypeColumnToVarchar34(QStringLiteral("child"), QStringLiteral("wide")), EUpdateSqlError);
    // Committing, rather than rolling back, makes the checks below meaningful: they see what the
    // failed calls really left behind.
    CommitUpdateTransaction();
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("wide")), QStringLiteral("character varying(200)"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select wide from child where id = 1")).toString(), longText);
}

// A column is retyped in place. Adding a new column and copying the values would move it to the
// end and lose its default, its not-null rule or the key on it.
TEST_F(SchemaProbesTest, RetypeKeepsValuesPositionDefaultsAndConstraints)
{
    ExecuteStatement(QStringLiteral("create table r (id int primary key, code int not null default 7, txt text, tail int);"
                                    "insert into r values (1, 42, '12', 5)"));
    // The column has a default of 7 and a not-null rule, and both have to survive the change from
    // int to varchar(10).
    RetypeColumn(QStringLiteral("r"), QStringLiteral("code"), QStringLiteral("varchar(10)"));
    RetypeColumn(QStringLiteral("r"), QStringLiteral("txt"), QStringLiteral("integer")); // needs an explicit cast
    // This column carries the primary key, which has to stay through the change.
    RetypeColumn(QStringLiteral("r"), QStringLiteral("id"), QStringLiteral("bigint"));
    RetypeColumnToVarchar34(QStringLiteral("r"), QStringLiteral("tail"));

    // Ordering by attnum shows the position: a column dropped and added again would get a new,
    // higher number and turn up last.
    EXPECT_EQ(columnDirect(db(), QStringLiteral("select attname || ' ' || format_type(atttypid, atttypmod) || "
                                                "case when attnotnull then ' not null' else '' end from pg_attribute "
                                                "where attrelid = 'r'::regclass and attnum > 0 order by attnum")),
              (QStringList{QStringLiteral("id bigint not null"), QStringLiteral("code character varying(10) not null"),
                           QStringLiteral("txt integer"), QStringLiteral("tail character varying(34)")}));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select code || '/' || txt || '/' || tail from r")).toString(),
              QStringLiteral("42/12/5"));
    EXPECT_TRUE(ConstraintExists(QStringLiteral("r"), QStringLiteral("r_pkey")));
    // Names just the key, so code gets its default. The number 7 must now arrive as the text "7",
    // which shows that the default was converted with the column.
    ExecuteStatement(QStringLiteral("insert into r (id) values (2)"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select code from r where id = 2")).toString(), QStringLiteral("7"));
}

// PostgreSQL does not change the type of a column that a view uses, so the views have to go before
// the change and come back after it with all that belonged to them.
TEST_F(SchemaProbesTest, ViewsUsingTheColumnAreRecreatedAroundTheChange)
{
    // The new view reads child_view, which reads child, so the two depend on each other in a
    // chain: child_named has to be dropped first and created last. The check option, the comment
    // and the grant are properties that a bare view definition does not bring back.
    ExecuteScript(QStringLiteral(
        "create view child_named as select id, name from child_view where id > 0 with local check option\r\ngo\r\n"
        "comment on view child_view is 'Дети'\r\ngo\r\n"
        "grant select on child_view to public\r\ngo\r\n"
        "insert into child (id, name) values (1, 'abc')\r\n"));
    SetNVarCharColumnLength(QStringLiteral("child"), QStringLiteral("name"), 100, true);

    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("name")), QStringLiteral("character varying(100)"));
    // The type passes from the table through child_view to this view, so the length 100 here means
    // both were made anew on the widened column.
    EXPECT_EQ(typeOf(QStringLiteral("child_named"), QStringLiteral("name")), QStringLiteral("character varying(100)"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select name from child_named")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select obj_description('child_view'::regclass, 'pg_class')")).toString(),
              QStringLiteral("Дети"));
    EXPECT_TRUE(valueDirect(db(), QStringLiteral("select has_table_privilege('public', 'child_view', 'select')")).toBool());
    // The local check option is stored among the relation's options and not in the text of its
    // query, so it is checked by itself.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select array_to_string(reloptions, ',') from pg_class where oid = 'child_named'::regclass"))
                  .toString(),
              QStringLiteral("check_option=local"));
    // The call was made outside a transaction and must not leave one open behind it.
    EXPECT_FALSE(InUpdateTransaction());
}

// A materialized view on the column is not taken down and rebuilt as plain views are; the server's
// refusal reaches the caller instead.
TEST_F(SchemaProbesTest, MaterialisedViewStopsTheChangeAndNothingIsDropped)
{
    // Two views now use name: the plain child_view, which could be recreated, and this one, which
    // stops the change.
    ExecuteStatement(QStringLiteral("create materialized view child_mat as select name from child"));
    try {
        RetypeColumn(QStringLiteral("child"), QStringLiteral("name"), QStringLiteral("varchar(100)"));
        ADD_FAILURE() << "no error";
    } catch (const EUpdateSqlError& e) {
        // 0A000 is PostgreSQL's code for a feature that is not supported, which it gives when a
        // column used by a view is to change its type.
        EXPECT_EQ(e.sqlState(), QStringLiteral("0A000"));
    }
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("name")), QStringLiteral("character varying(50)"));
    // If the plain view had been dropped before the refusal, it must be back by now, so a failed
    // retype costs no view.
    EXPECT_TRUE(ViewExists(QStringLiteral("child_view")));
}

// Of the three calls just the one on name, a varchar(50), changes anything. The citext column has
// no length and small is no string, and both are passed over without an error.
TEST_F(SchemaProbesTest, RetypeToMemoTakesOnlyStringsWithALength)
{
    RetypeColumnToMemo(QStringLiteral("child"), QStringLiteral("name"));
    RetypeColumnToMemo(QStringLiteral("child"), QStringLiteral("ci"));
    RetypeColumnToMemo(QStringLiteral("child"), QStringLiteral("small"));
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("name")), QStringLiteral("text"));
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("ci")), QStringLiteral("citext"));
    EXPECT_EQ(typeOf(QStringLiteral("child"), QStringLiteral("small")), QStringLiteral("smallint"));
}

// Removing a default that is not there must be no error, which the second call checks, and the
// name is matched regardless of case. In the table child just yn has a default, so the count of
// all defaults on it has to reach 0.
TEST_F(SchemaProbesTest, DropColumnDefaultConstraint)
{
    DropColumnDefaultConstraint(QStringLiteral("child"), QStringLiteral("YN"));
    DropColumnDefaultConstraint(QStringLiteral("child"), QStringLiteral("yn"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from pg_attrdef where adrelid = 'child'::regclass")).toInt(), 0);
}

// The statement text depends on how the flag is stored: a boolean column gets TRUE, a character
// column gets 'Y'.
TEST_F(SchemaProbesTest, OrderDescriptorInsertFollowsTheTypeOfIsActive)
{
    // The placeholders are compared as plain text; they are left in the result for a caller to
    // fill in.
    const QString head = QStringLiteral(
        "insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, print_form_id, "
        "xml_template_id, isactive) VALUES (%d, '%s', '%s', %d, %d, %d, ");
    ExecuteStatement(QStringLiteral("create table order_descriptors (order_desc_id int, IsActive bool)"));
    EXPECT_EQ(GetOrderDescriptorInsertSql(), head + QStringLiteral("TRUE)"));
    // The type is changed after it has been asked for, so an answer remembered from the first call
    // would give TRUE once more and fail the next check.
    ExecuteStatement(QStringLiteral("alter table order_descriptors alter column isactive type char(1)"));
    EXPECT_EQ(GetOrderDescriptorInsertSql(), head + QStringLiteral("'Y')"));
}

// These calls change no schema: they check that the table or the column exists and write a note to
// the protocol.
TEST_F(SchemaProbesTest, ZeroLengthHelpersOnlyCheckAndSaySo)
{
    OpenAdoxCatalog();
    AllowZeroLengthForTable(QStringLiteral("child"));
    SetAllowZeroLength(QStringLiteral("child"), QStringLiteral("name"));
    CloseAdoxCatalog();
    // Comparing the whole protocol shows that opening and closing the catalog add no lines of
    // their own.
    EXPECT_EQ(protocol,
              (QStringList{QStringLiteral("Таблица child: пустые строки в текстовых полях допустимы всегда, настройка не требуется."),
                           QStringLiteral("Поле child.name: пустые строки допустимы всегда, настройка не требуется.")}));
    // The check is real even though there is nothing to set, so a misspelt name is still reported.
    EXPECT_EQ(ErrorOf([] { AllowZeroLengthForTable(QStringLiteral("missing")); }), QStringLiteral("Не найдена таблица missing"));
    EXPECT_EQ(ErrorOf([] { SetAllowZeroLength(QStringLiteral("child"), QStringLiteral("nope")); }),
              QStringLiteral("Не найдено поле child.nope"));
}

// The cases run one after another in a single transaction, and each brings in a column of its own,
// so an answer left over from an earlier case cannot make a later one pass.
TEST_F(SchemaProbesTest, ProbesSeeEveryChangeOfTheRun)
{
    // What the probes read is kept between them; whatever route a change of
    // the schema takes through the run, the next probe sees it.
    struct Case
    {
        const char* name;
        // A column of the table child that the change is expected to bring into being, as an
        // integer in all cases.
        const char* column;
        std::function<void()> change;
    };
    // The cases differ in how plainly the text shows the change. An alter table names its table, a
    // block hides it in a string, and a select or an insert reveals nothing, because the function
    // it calls does the altering.
    const Case cases[] = {
        {"alter table", "c1", [] { ExecuteStatement(QStringLiteral("alter table child add c1 int")); }},
        {"alter table in another letter case", "c2", [] { ExecuteStatement(QStringLiteral("ALTER TABLE Child ADD c2 int")); }},
        {"a block", "c3",
         [] { ExecuteStatement(QStringLiteral("do $$ begin alter table child add c3 int; end $$")); }},
        {"a script", "c4", [] { ExecuteScript(QStringLiteral("select 1\ngo\nalter table child add c4 int")); }},
        {"a query calling a function", "c5",
         [] {
             // The text is a plain query, yet child has a new column afterwards. Treating a select
             // as harmless would leave the probes with their old answer.
             OpenQuery(QStringLiteral("select add_probe_column('c5')"));
             CloseQuery();
         }},
        {"an insert calling a function", "c6",
         [] { ExecuteStatement(QStringLiteral("insert into parent (id, code) select 6, add_probe_column('c6')")); }},
        {"create if not exists", "c7", [] { ExecuteIfNotExists(QStringLiteral("alter table child add c7 int")); }},
        {"several statements", "c8",
         [] { ExecuteStatement(QStringLiteral("delete from parent where id = 8; alter table child add c8 int")); }},
        {"a rename", "c9", [] { ExecuteStatement(QStringLiteral("alter table child rename column check_col to c9")); }},
        {"kept while a step runs", "c10",
         [] {
             // Keeping stays switched on while the probes are asked in the loop, so this case
             // covers a column whose statement may not have been sent yet.
             SetDeferredStatements(true);
             ExecuteStatement(QStringLiteral("alter table child add c10 int"));
         }},
    };
    BeginUpdateTransaction();
    for (const Case& c : cases) {
        const QString column = QLatin1String(c.column);
        // Asking first is part of the test: it gives the probes a "no" to remember, which the
        // change must then overturn.
        EXPECT_FALSE(ColumnExists(QStringLiteral("child"), column)) << c.name;
        c.change();
        // The other letter case checks that CHILD and child share one remembered state.
        EXPECT_TRUE(ColumnExists(QStringLiteral("CHILD"), column)) << c.name;
        EXPECT_EQ(GetColumnDataType(QStringLiteral("child"), column), cdtInteger) << c.name;
        // Ends the keeping begun by the last case; for the others nothing is kept and it changes
        // nothing.
        SetDeferredStatements(false);
    }
    // A rename has two effects, the new name appearing and the old one going, and the loop checked
    // just the first.
    EXPECT_FALSE(ColumnExists(QStringLiteral("child"), QStringLiteral("check_col"))) << "renamed";

    // A dropped view and a rolled-back change are gone for the probes too.
    EXPECT_TRUE(ColumnExists(QStringLiteral("child_view"), QStringLiteral("name")));
    // The cascade drops child_view, which uses the column, although the statement does not mention
    // the view. What is remembered of other relations has to go as well.
    ExecuteStatement(QStringLiteral("alter table child drop column name cascade"));
    EXPECT_FALSE(ColumnExists(QStringLiteral("child_view"), QStringLiteral("name")));
    // Takes back the cascade, the added columns and the rename together, and the checks below ask
    // for one of each.
    RollbackUpdateTransaction();
    EXPECT_TRUE(ColumnExists(QStringLiteral("child_view"), QStringLiteral("name")));
    EXPECT_FALSE(ColumnExists(QStringLiteral("child"), QStringLiteral("c1")));
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("check_col")));
}

// Reading a type out of a statement's text is a shortcut, so each answer got that way is compared
// with one read afresh from the catalog.
TEST_F(SchemaProbesTest, AColumnAddedByAStatementIsKnownAsTheCatalogShowsIt)
{
    // The probes learn the column from the statement that adds it; what they
    // answer must be what reading the catalog afresh answers.
    const char* const types[] = {
        "varchar(35)", "character varying (7) not null default 'x'", "char(3)", "character(1) default 'N'",
        "integer", "int", "int4 null", "smallint", "bigint default -1", "numeric", "numeric(18, 2) default 0.5",
        "decimal(5)", "timestamp", "timestamp(3)", "timestamp without time zone", "double precision", "real",
        "boolean default false", "bool", "text", "citext", "date", "bytea",
        // Not known from the statement: read from the catalog.
        "timestamp with time zone", "char", "int default length('abc')", "int references parent (id)",
    };
    // The three answers about a column, held together so that one comparison covers them all.
    struct Probe
    {
        bool exists;
        TColumnDataType type;
        int size;
        bool operator==(const Probe&) const = default;
    };
    // Asks in the same way before and after the memory is emptied, so a difference can come only
    // from where the answer was read.
    const auto probe = [](const QString& column) {
        return Probe{ColumnExists(QStringLiteral("child"), column), GetColumnDataType(QStringLiteral("child"), column),
                     GetColumnSize(QStringLiteral("child"), column)};
    };
    BeginUpdateTransaction();
    int n = 0;
    for (const char* type : types) {
        // Gives added1, added2 and so on, a new column for each type, so no answer can be left
        // over from the type before.
        const QString column = QStringLiteral("added%1").arg(++n);
        // Makes the probes remember the table without the column, so that the statement below has
        // something to correct.
        EXPECT_FALSE(ColumnExists(QStringLiteral("child"), column)) << type;
        ExecuteStatement(QStringLiteral("alter table child add column if not exists %1 %2").arg(column, QLatin1String(type)));
        // Must be taken before the next script, which makes the probes forget; swapped, both sides
        // would come from the catalog and the comparison would prove nothing.
        const Probe learnt = probe(column);
        ExecuteScript(QStringLiteral("select 1")); // forgets what the probes know
        EXPECT_EQ(learnt, probe(column)) << type << " (catalog: " << typeOf(QStringLiteral("child"), column).toStdString()
                                         << ")";
    }

    // A column given another type, likewise.
    struct Retype
    {
        const char* statement;
        const char* column;
    };
    // Each of these changes the type or at least the size. For wide just the size moves, from 200
    // to 300, so a probe that updated the type alone would be caught. The last one has a using
    // clause after the type, which must not be read as part of it.
    const Retype retypes[] = {
        {"alter table child alter column memo type varchar(80)", "memo"},
        {"alter table child alter wide set data type varchar(300)", "wide"},
        {"ALTER TABLE Child ALTER COLUMN small TYPE bigint", "small"},
        {"alter table child alter column yn type char(2)", "yn"},
        {"alter table child alter column amount type double precision", "amount"},
        {"alter table child alter column big type int using big::integer", "big"},
    };
    for (const Retype& r : retypes) {
        const char* retype = r.statement;
        const QString column = QLatin1String(r.column);
        const Probe before = probe(column);
        ExecuteStatement(QString::fromLatin1(retype));
        const Probe learnt = probe(column);
        ExecuteScript(QStringLiteral("select 1"));
        EXPECT_EQ(learnt, probe(column)) << retype;
        // Without this, a probe that went on giving the old answer could pass unnoticed if the
        // catalog agreed with it.
        EXPECT_NE(learnt, before) << retype;
    }

    // A column the statement failed to add (a row has no value for it) is not
    // there for the probes, run at once or kept with others.
    ExecuteStatement(QStringLiteral("insert into child (id) values (1)"));
    // The row inserted above has no value for the new column, so not null without a default makes
    // the server refuse.
    EXPECT_THROW(ExecuteStatement(QStringLiteral("alter table child add failed int not null")), EUpdateSqlError);
    EXPECT_FALSE(ColumnExists(QStringLiteral("child"), QStringLiteral("failed")));
    SetDeferredStatements(true);
    // The first of the two kept statements is valid and the second is not, so the failure comes in
    // the middle of a kept group.
    ExecuteStatement(QStringLiteral("alter table child add kept_one int"));
    ExecuteStatement(QStringLiteral("alter table child add kept_two int not null"));
    // The server would refuse this column, yet the probe says yes without an error, so the answer
    // comes from the text of the kept statement and asking did not send it.
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("kept_two")));
    // The failure surfaces here, and what was learnt in advance from the kept statement has to be
    // withdrawn.
    EXPECT_THROW(FlushDeferredStatements(), EUpdateSqlError);
    SetDeferredStatements(false);
    EXPECT_FALSE(ColumnExists(QStringLiteral("child"), QStringLiteral("kept_two")));
    RollbackUpdateTransaction();
}

// Each case runs in a transaction of its own that is rolled back, so cases may reuse names such as
// fresh and copied and may drop tables that the next case needs.
TEST_F(SchemaProbesTest, WhatIsKeptOfARelationFollowsTheRun)
{
    // Each probe is asked first (so that its answer is kept), then after a
    // change through the run, and must answer as the catalog does then.
    struct Case
    {
        const char* name;
        std::function<bool()> probe;
        std::function<void()> change;
        // The answers expected before and after the change. Equal values mean that the change must
        // not disturb the answer, as when a column is added to another table.
        bool before, after;
    };
    const QString child = QStringLiteral("child"), parent = QStringLiteral("parent");
    // The probes ask about relations in general, so an index can be asked for its columns and its
    // name can move from "not there" to "there". A temporary table called child hides the real
    // one, since PostgreSQL looks among temporary tables first; the column name is then missing
    // although nobody dropped it.
    const Case cases[] = {
        {"a table created", [] { return TableExists(QStringLiteral("fresh")); },
         [] { ExecuteStatement(QStringLiteral("create table fresh (id int, constraint fresh$key primary key (id))")); },
         false, true},
        {"a table created if missing", [] { return TableExists(QStringLiteral("fresh2")); },
         [] { ExecuteIfNotExists(QStringLiteral("create table fresh2 (id int)")); }, false, true},
        {"a table dropped", [&] { return TableExists(parent); },
         [] { ExecuteStatement(QStringLiteral("drop table parent cascade")); }, true, false},
        {"a view made", [] { return ViewExists(QStringLiteral("parent_view")); },
         [] { ExecuteStatement(QStringLiteral("create view parent_view as select id from child")); }, false, true},
        {"a view dropped", [] { return ViewExists(QStringLiteral("child_view")); },
         [] { ExecuteStatement(QStringLiteral("drop view child_view")); }, true, false},
        {"a view is no table", [] { return TableExists(QStringLiteral("child_view")); },
         [] { ExecuteStatement(QStringLiteral("drop view child_view; create table child_view (id int)")); }, false, true},
        {"another table changed", [&] { return ColumnExists(child, QStringLiteral("name")); },
         [] { ExecuteStatement(QStringLiteral("alter table parent add name int")); }, true, true},
        {"an index made under a name asked before", [] { return ColumnExists(QStringLiteral("parent_code_ix"), QStringLiteral("code")); },
         [] { ExecuteStatement(QStringLiteral("create index parent_code_ix on parent (code)")); }, false, true},
        {"a column dropped", [&] { return ColumnExists(parent, QStringLiteral("code")); },
         [] { ExecuteStatement(QStringLiteral("alter table parent drop column code")); }, true, false},
        {"a column dropped if it exists", [&] { return ColumnExists(child, QStringLiteral("memo")); },
         [] { ExecuteStatement(QStringLiteral("ALTER TABLE Child DROP IF EXISTS Memo RESTRICT")); }, true, false},
        {"a column dropped, asked by the qualified name", [] { return ColumnExists(QStringLiteral("public.child"), QStringLiteral("ci")); },
         [] { ExecuteStatement(QStringLiteral("alter table child drop ci")); }, true, false},
        {"a column dropped, those after it still there",
         [&] { return IsMemoColumn(child, QStringLiteral("memo")) && GetColumnSize(child, QStringLiteral("yn")) == 1; },
         [] { ExecuteStatement(QStringLiteral("alter table child drop column wide")); }, true, true},
        {"an index gone with its column", [] { return ColumnExists(QStringLiteral("child_wide_ux"), QStringLiteral("wide")); },
         [] { ExecuteStatement(QStringLiteral("alter table child drop column wide")); }, true, false},
        {"an index gone with its constraint", [] { return ColumnExists(QStringLiteral("parent_code_uq"), QStringLiteral("code")); },
         [] { ExecuteStatement(QStringLiteral("alter table parent drop constraint parent_code_uq")); }, true, false},
        {"a constraint added under a name asked before", [] { return TableExists(QStringLiteral("child$name_uq")); },
         [] { ExecuteStatement(QStringLiteral("alter table child add constraint child$name_uq unique (name, wide)")); },
         false, false},
        {"an index made by a constraint under a name asked before",
         [] { return ColumnExists(QStringLiteral("child$name_uq"), QStringLiteral("name")); },
         [] { ExecuteStatement(QStringLiteral("alter table child add constraint child$name_uq unique (name, wide)")); },
         false, true},
        {"a default and a not-null rule given", [&] { return GetColumnDataType(child, QStringLiteral("yn")) == cdtString; },
         [] {
             // Neither statement touches the type, so the column stays a string of the same kind
             // for the probe.
             ExecuteStatement(QStringLiteral("alter table child alter column yn set default 'Y'"));
             ExecuteStatement(QStringLiteral("alter table child alter yn set not null"));
         },
         true, true},
        {"a temporary table hides the table", [&] { return ColumnExists(child, QStringLiteral("name")); },
         [] { ExecuteStatement(QStringLiteral("create temp table child (only_here int)")); }, true, false},
        {"a view made again by a script", [] { return ColumnExists(QStringLiteral("child_view"), QStringLiteral("wide")); },
         [] {
             // The view goes and comes back with one column more, all in one call, so the probe
             // must not stay with either its old column list or the "not there" in between.
             ExecuteScript(QStringLiteral("drop view public.child_view\ngo\n"
                                          "create view public.child_view as select id, name, wide from child"));
         },
         false, true},
        {"a view made again under a quoted name", [] { return ColumnExists(QStringLiteral("child_view"), QStringLiteral("wide")); },
         [] { ExecuteStatement(QStringLiteral("create or replace view \"child_view\" as (select id, name, wide from child)")); },
         false, true},
        {"a view dropped by its qualified name", [] { return ColumnExists(QStringLiteral("child_view"), QStringLiteral("id")); },
         [] { ExecuteStatement(QStringLiteral("drop view if exists public.child_view")); }, true, false},
        {"a routine made, then a column dropped, by one script", [&] { return ColumnExists(child, QStringLiteral("memo")); },
         [] {
             // The script opens with a comment and holds a routine with a quoted body. The dropped
             // column comes after both and still has to be noticed.
             ExecuteScript(QStringLiteral("-- a routine\ncreate function f_probe_none() returns int language sql as $$ select 1 $$\n"
                                          "go\nalter table child drop column memo; drop function f_probe_none()"));
         },
         true, false},
        {"a table made from a query that calls a function", [&] { return ColumnExists(child, QStringLiteral("c_fn")); },
         [] { ExecuteStatement(QStringLiteral("create table copied as select add_probe_column('c_fn') as c")); }, false, true},
        {"a table made with its columns named from a query that calls a function",
         [&] { return ColumnExists(child, QStringLiteral("c_fn2")); },
         [] { ExecuteStatement(QStringLiteral("create table copied (c) as select add_probe_column('c_fn2')")); }, false, true},
        {"a table made with a quoted column from a query that calls a function",
         [&] { return ColumnExists(child, QStringLiteral("c_fn3")); },
         [] { ExecuteStatement(QStringLiteral("create table copied (\"c\") as select add_probe_column('c_fn3')")); }, false, true},
        {"a table made anew with a quoted column", [] { return ColumnExists(QStringLiteral("fresh"), QStringLiteral("order")); },
         [] { ExecuteStatement(QStringLiteral("create table fresh (id int, \"order\" int default 1)")); }, false, true},
        {"a temporary table made from a query that calls a function", [&] { return ColumnExists(child, QStringLiteral("c_tmp")); },
         [] { ExecuteStatement(QStringLiteral("create temp table made on commit drop as select add_probe_column('c_tmp') as c")); },
         false, true},
        {"a temporary table made from a query", [] { return ColumnExists(QStringLiteral("made"), QStringLiteral("c")); },
         [] { ExecuteStatement(QStringLiteral("create temp table made on commit drop as select 1 as c")); }, false, true},
        {"a script that fails after its change", [&] { return ColumnExists(child, QStringLiteral("zz")); },
         [] {
             // The error is expected and swallowed, as the case is about the answer afterwards:
             // the division by zero undoes the whole script, so the column zz must not be known.
             try {
                 ExecuteScript(QStringLiteral("alter table child add zz int; select 1 / 0"));
             } catch (const EUpdateSqlError&) {
             }
         },
         false, false},
    };
    for (const Case& c : cases) {
        BeginUpdateTransaction();
        // Besides checking the starting state, this call fills the memory that the change has to
        // correct.
        EXPECT_EQ(c.probe(), c.before) << c.name;
        c.change();
        EXPECT_EQ(c.probe(), c.after) << c.name;
        RollbackUpdateTransaction();
        // The rollback runs no statement that names the relation, so the probes must drop what
        // they learnt inside the transaction by themselves.
        EXPECT_EQ(c.probe(), c.before) << c.name << " (rolled back)";
    }
}

// The reverse of learning from a statement: what its text promises must not be believed when the
// server refuses it.
TEST_F(SchemaProbesTest, AFailedStatementLeavesWhatIsKnown)
{
    BeginUpdateTransaction();
    // Both answers are asked for in advance, so that the failing statements have remembered values
    // to spoil.
    EXPECT_FALSE(TableExists(QStringLiteral("fresh")));
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("name")));
    // Two columns of the same name make the server refuse the table, although the text looks like
    // any other create table.
    EXPECT_THROW(ExecuteStatement(QStringLiteral("create table fresh (id int, id int)")), EUpdateSqlError);
    // The second part names a column that does not exist, so the first part has no effect either:
    // a statement is applied as a whole or not at all.
    EXPECT_THROW(ExecuteStatement(QStringLiteral("alter table child drop column name, drop column nope")), EUpdateSqlError);
    EXPECT_FALSE(TableExists(QStringLiteral("fresh")));
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("name")));
    // A view uses the column: it is not dropped, run at once or kept with others.
    EXPECT_THROW(ExecuteStatement(QStringLiteral("alter table child drop column name")), EUpdateSqlError);
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("name")));
    SetDeferredStatements(true);
    // Raises nothing here, because the statement is just put aside; the refusal comes with the
    // flush below.
    ExecuteStatement(QStringLiteral("alter table child drop column name"));
    EXPECT_THROW(FlushDeferredStatements(), EUpdateSqlError);
    SetDeferredStatements(false);
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("name")));
    SetDeferredStatements(true);
    ExecuteStatement(QStringLiteral("create table fresh (id int)"));
    // The text 'x' is no integer, so this statement fails once it is sent, after the valid create
    // table before it.
    ExecuteStatement(QStringLiteral("insert into fresh values ('x')"));
    // A question can be the moment when the kept statements run, so the error of the insert comes
    // out of the probe. A caller of a probe must be ready for errors of earlier statements.
    EXPECT_THROW(TableExists(QStringLiteral("fresh")), EUpdateSqlError);
    SetDeferredStatements(false);
    // The failing insert does not take the create table before it along: the table exists until
    // the rollback.
    EXPECT_TRUE(TableExists(QStringLiteral("fresh")));
    RollbackUpdateTransaction();
    EXPECT_FALSE(TableExists(QStringLiteral("fresh")));
}

// The server drops the table at the commit without a statement saying so, so the commit itself has
// to end what the probes remember of it.
TEST_F(SchemaProbesTest, ATemporaryTableGoneWithTheCommitIsGoneForTheProbes)
{
    BeginUpdateTransaction();
    ExecuteStatement(QStringLiteral("create temporary table scratch (id int) on commit drop"));
    // Makes the probes remember the table and, with the next line, its column; without these
    // answers the checks after the commit would prove little.
    EXPECT_TRUE(TableExists(QStringLiteral("scratch")));
    EXPECT_TRUE(ColumnExists(QStringLiteral("scratch"), QStringLiteral("id")));
    CommitUpdateTransaction();
    EXPECT_FALSE(TableExists(QStringLiteral("scratch")));
    EXPECT_FALSE(ColumnExists(QStringLiteral("scratch"), QStringLiteral("id")));
}

TEST_F(SchemaProbesTest, ARetypeSeesTheViewsMadeSinceTheLastOne)
{
    // The first retype finds no view on the column; the views made after it
    // are found by the next ones, also on a column added meanwhile.
    const QString child = QStringLiteral("child");
    ExecuteStatement(QStringLiteral("insert into child (id, wide, memo) values (1, 'w', 'm')"));
    // Just id and name are used by child_view, so this retype meets no view and may remember that
    // there is none.
    RetypeColumn(child, QStringLiteral("wide"), QStringLiteral("varchar(250)"));
    ExecuteStatement(QStringLiteral("alter table child add extra varchar(5)"));
    RetypeColumn(child, QStringLiteral("extra"), QStringLiteral("varchar(6)"));
    ExecuteStatement(QStringLiteral("create view child_wide as select wide, extra from child"));
    // If the earlier finding of no views were still trusted, child_wide would be left in place and
    // the server would refuse the change.
    RetypeColumn(child, QStringLiteral("wide"), QStringLiteral("varchar(300)"));
    // The column extra was not part of the table at the first retype, so what was known then says
    // nothing about its views.
    RetypeColumn(child, QStringLiteral("extra"), QStringLiteral("varchar(7)"));
    // No view uses memo, so this one has to work next to the others without being held up by
    // child_wide.
    RetypeColumn(child, QStringLiteral("memo"), QStringLiteral("varchar(80)"));
    EXPECT_EQ(typeOf(QStringLiteral("child_wide"), QStringLiteral("wide")), QStringLiteral("character varying(300)"));
    EXPECT_EQ(typeOf(QStringLiteral("child_wide"), QStringLiteral("extra")), QStringLiteral("character varying(7)"));
    EXPECT_EQ(typeOf(child, QStringLiteral("memo")), QStringLiteral("character varying(80)"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select wide from child_wide")).toString(), QStringLiteral("w"));

    // Two columns whose names differ in case only: the server's answer, as before.
    ExecuteStatement(QStringLiteral("alter table child add \"Twin\" int; alter table child add twin int"));
    EXPECT_THROW(RetypeColumn(child, QStringLiteral("twin"), QStringLiteral("bigint")), EUpdateSqlError);
}

// Runs the same steps twice, first with the statements sent at once and then with them kept back,
// and expects the same types and the same error text.
TEST_F(SchemaProbesTest, RetypesKeptWhileAStepRunsEndAsRetypesAlone)
{
    // Kept or alone: the same types, the cast where no implicit one exists,
    // and a retype that fails raises the same text after the ones before it.
    const QString child = QStringLiteral("child");
    ExecuteStatement(QStringLiteral("insert into child (id, name, memo) values (1, 'abc', '12')"));
    // Filled by the first round and compared in the second, so the round that does not keep
    // statements has to come first.
    QString aloneError;
    for (const bool keep : {false, true}) {
        BeginUpdateTransaction();
        SetDeferredStatements(keep);
        RetypeColumn(child, QStringLiteral("wide"), QStringLiteral("varchar(250)"));
        RetypeColumn(child, QStringLiteral("memo"), QStringLiteral("integer"));
        // With statements kept this is answered before the server knows of the change, so the new
        // length 250 must come from the retype itself.
        EXPECT_EQ(GetColumnSize(child, QStringLiteral("wide")), 250) << keep;
        EXPECT_EQ(GetColumnDataType(child, QStringLiteral("memo")), cdtInteger) << keep;
        // typeOf reads the catalog directly and so still finds 200, which proves that the probes
        // above did not send the kept statements.
        if (keep)
            EXPECT_EQ(typeOf(child, QStringLiteral("wide")), QStringLiteral("character varying(200)")) << "nothing sent yet";
        QString error;
        try {
            // The stored 'abc' has three characters and does not fit into two. Sent at once, the
            // error comes from this line; kept back, it comes from the next one, so both stand in
            // the same try block.
            RetypeColumn(child, QStringLiteral("name"), QStringLiteral("varchar(2)"));
            SetDeferredStatements(false);
        } catch (const EUpdateSqlError& e) {
            error = e.message();
        }
        // When the line above raised, keeping was not necessarily switched off in an orderly way,
        // so it is ended here before the checks.
        SetDeferredStatements(false);
        EXPECT_FALSE(error.isEmpty()) << keep;
        if (!keep)
            aloneError = error;
        EXPECT_EQ(error, aloneError);
        // The two retypes before the failing one stay in force, whether they were sent singly or
        // in one group with it.
        EXPECT_EQ(typeOf(child, QStringLiteral("wide")), QStringLiteral("character varying(250)")) << keep;
        EXPECT_EQ(typeOf(child, QStringLiteral("memo")), QStringLiteral("integer")) << keep;
        EXPECT_EQ(typeOf(child, QStringLiteral("name")), QStringLiteral("character varying(50)")) << keep;
        // The probe must have given up the length 2 that it may have learnt from the refused
        // statement and answer 50 again.
        EXPECT_EQ(GetColumnSize(child, QStringLiteral("name")), 50) << keep;
        RollbackUpdateTransaction();
    }
}

TEST_F(SchemaProbesTest, ProbesAnswerAlikeBehindKeptStatements)
{
    // Behind statements kept back the probes read the catalog another way;
    // the answers are the same, and the kept statements ran first.
    const QString child = QStringLiteral("child");
    // The answers are turned into text so that yes-or-no, number and list probes fit into one
    // array; true becomes "1".
    const std::function<QString()> probes[] = {
        [&] { return QString::number(ColumnExists(child, QStringLiteral("name"))); },
        [&] { return QString::number(ColumnExists(child, QStringLiteral("nope"))); },
        [&] { return QString::number(GetColumnSize(child, QStringLiteral("name"))); },
        [&] { return QString::number(GetColumnDataType(child, QStringLiteral("amount"))); },
        [&] { return QString::number(TableExists(child)); },
        [&] { return QString::number(ViewExists(QStringLiteral("child_view"))); },
        [&] { return QString::number(TableExists(QStringLiteral("missing"))); },
        [&] { return QString::number(ConstraintExists(QStringLiteral("parent"), QStringLiteral("parent_pkey"))); },
        [&] { return ColumnNamesOf(QStringLiteral("child_view"), true).join(QLatin1Char(',')); },
        [&] { return QString::number(IsNotNullColumn(QStringLiteral("parent"), QStringLiteral("id"))); },
    };
    BeginUpdateTransaction();
    int id = 100;
    for (const auto& probe : probes) {
        // The reference answer, taken while nothing is kept back.
        const QString alone = probe();
        ExecuteScript(QStringLiteral("select 1")); // forgets what the probes know
        SetDeferredStatements(true);
        // The number rises before use, so the first row is 101 and each probe has a row of its own
        // to be recognised by.
        ExecuteStatement(QStringLiteral("insert into parent (id) values (%1)").arg(++id));
        EXPECT_EQ(probe(), alone);
        SetDeferredStatements(false);
        // Counts directly on the server, so a result of 1 shows that the kept insert was really
        // sent, once, and not lost by the probe.
        EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from parent where id = %1").arg(id)).toInt(), 1);
    }
    RollbackUpdateTransaction();
}

// Prepared statements belong to the session and can vanish without the probes being told, so they
// have to cope with a missing one.
TEST_F(SchemaProbesTest, ProbesKeepAnsweringWhenTheSessionLostItsStatements)
{
    // Gives the probes a reason to prepare their statement before it is taken away.
    EXPECT_TRUE(TableExists(QStringLiteral("child")));
    // Something else on the connection drops what the probes prepared.
    QSqlQuery(db()).exec(QStringLiteral("deallocate all"));
    EXPECT_TRUE(TableExists(QStringLiteral("parent")));
    BeginUpdateTransaction();
    // Harder than the case before: inside a transaction a failed statement aborts all that
    // follows, so running into a missing one must not spoil the transaction.
    QSqlQuery(db()).exec(QStringLiteral("deallocate all"));
    EXPECT_TRUE(ConstraintExists(QStringLiteral("parent"), QStringLiteral("parent_pkey")));
    EXPECT_TRUE(ColumnExists(QStringLiteral("child"), QStringLiteral("wide")));
    // Would fail in an aborted transaction, and the table could not be found after the commit
    // below.
    ExecuteStatement(QStringLiteral("create table after_that (id int)"));
    CommitUpdateTransaction();
    EXPECT_TRUE(TableExists(QStringLiteral("after_that")));

    // A closed context leaves none of them on the connection.
    DoneUpdateContext();
    // Looks for prepared statements by the beginning of their name, and expects none left once the
    // context is closed.
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from pg_prepared_statements where name like 'zelt%'")).toInt(),
              0);
    // A new context on the same connection has to start from nothing and still answer, with no use
    // of statements that are gone.
    InitUpdateContext(db());
    EXPECT_TRUE(TableExists(QStringLiteral("child")));
}

// A probe may reach the catalog another way than an ordinary query does, but the caller should see
// the same error text from both.
TEST_F(SchemaProbesTest, AFailingProbeRaisesWhatTheQueryOfTheCatalogRaises)
{
    QString expected;
    try {
        // A name of four parts is more than PostgreSQL accepts, so even to_regclass raises here
        // instead of giving null.
        OpenCatalogQuery(QStringLiteral("select to_regclass('a.b.c.d')"));
    } catch (const EUpdateSqlError& e) {
        expected = e.message();
    }
    // Stops if the query raised nothing, since an empty text would make the comparisons below say
    // little.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ErrorOf([] { TableExists(QStringLiteral("a.b.c.d")); }), expected);
    // One line is expected, the probe's own, so the direct query above wrote nothing to the
    // protocol.
    EXPECT_EQ(protocol, QStringList{QStringLiteral("[Ошибка] Ошибка при определении существования таблицы. (%1)").arg(expected)});
}

// Takes information_schema.columns as the measure for names, order and nullability, and compares
// with it also where the answer is an empty list.
TEST_F(SchemaProbesTest, ColumnListsAreThoseOfTheStandardView)
{
    // The table shape gathers the awkward cases: a name in mixed case, a column whose not-null
    // rule comes from its domain, and a dropped column that leaves a gap in the numbering before
    // e.
    ExecuteStatement(QStringLiteral(
        "create domain strict_int as int not null;"
        "create table \"Mixed\" (a int);"
        "create table shape (\"Upper\" int, b strict_int, c varchar(5) not null, d text); alter table shape drop column d;"
        "alter table shape add e int"));
    // The name is folded to lower case, so "Mixed" is found under neither spelling. The table
    // pg_class exists but in another schema, so its list has to be empty too.
    for (const char* table : {"shape", "SHAPE", "child", "child_view", "mixed", "Mixed", "missing", "pg_class"}) {
        const QString name = QLatin1String(table);
        const QString view = QStringLiteral("from information_schema.columns where table_schema = current_schema() "
                                            "and table_name = lower('%1')")
                                 .arg(name);
        EXPECT_EQ(ColumnNamesOf(name), columnDirect(db(), QStringLiteral("select column_name %1 order by ordinal_position").arg(view)))
            << table;
        // With true as the second argument the names come in lower case, so "Upper" turns into
        // "upper" while the order stays the same.
        EXPECT_EQ(ColumnNamesOf(name, true),
                  columnDirect(db(), QStringLiteral("select lower(column_name) %1 order by ordinal_position").arg(view)))
            << table;
        // Dropped columns are not filtered out, so the list also holds the placeholder name that
        // PostgreSQL gives to d. IsNotNullColumn must not take that for a column.
        QStringList columns = columnDirect(
            db(), QStringLiteral("select lower(attname) from pg_attribute where attrelid = to_regclass('shape') and attnum > 0"));
        columns << QStringLiteral("Upper") << QStringLiteral("nope");
        for (const QString& column : std::as_const(columns)) {
            // A column that the view does not list gives no row and so an empty text, which is not
            // "NO"; for it IsNotNullColumn is expected to say false.
            const QVariant nullable = valueDirect(
                db(), QStringLiteral("select is_nullable %1 and column_name = lower('%2')").arg(view, column));
            EXPECT_EQ(IsNotNullColumn(name, column), nullable.toString() == QLatin1String("NO")) << table << "." << column.toStdString();
        }
    }
}

// Names are put into the statement text, so something that is more than a name has to be stopped
// before a statement is built from it.
TEST_F(SchemaProbesTest, NamesThatAreNoNamesAreRefused)
{
    // EAssertionFailed instead of EUpdateSqlError tells that the refusal comes from the check of
    // the name and not from the server.
    EXPECT_THROW(RetypeColumn(QStringLiteral("child; drop table parent"), QStringLiteral("name"), QStringLiteral("text")),
                 EAssertionFailed);
    // Put into an alter table as it stands, this text would name two columns instead of one.
    EXPECT_THROW(AddNVarCharColumn(QStringLiteral("child"), QStringLiteral("x int, y"), 5), EAssertionFailed);
    EXPECT_TRUE(TableExists(QStringLiteral("parent")));
}

} // namespace
