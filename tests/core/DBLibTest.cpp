/*
 * Checks the free functions that read and write through the current thread's DU module against a
 * real PostgreSQL database. One fixture seeds a three-row items table for single values, cached
 * values, row arrays, parameterised statements and scans; the other counts writes to the control
 * table for the variable functions. A test usually calls a function, then looks at the result
 * through a separate Committed read or at the state of the pool query that was used. Failures are
 * compared by message text through ErrorOf, which yields "(no error)" when nothing was thrown.
 * Expected values follow from the seeded rows, so changing a seed changes many tests.
 */
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/SqlDialect.h"

#include "DUTestSupport.h"
#include "ErrorOf.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Seeds the rows the tests count on: code A occurs once, code B twice for the more-than-one-record
// cases, and row 2 has both name and qty NULL.
class DBLib : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        DUDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so without this
        // check the seeding below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table items (id integer primary key, code varchar(10), name varchar(40),"
                            " qty integer);"
                            "insert into items values (1, 'A', 'Альфа', 5), (2, 'B', null, null),"
                            " (3, 'B', 'Бета', 7)"));
    }
};

// One GetValue call. The type of expected matters as well as its text, because "no row" is the
// number -1 and not a string.
struct ValueCase
{
    const char* name;
    const char* sql;
    bool checkMany;
    QVariant expected;
};

// GetValue reduces a result to one value. A column called id wins over the first column, so
// "select name, qty, id" for row 3 gives 3 and not its name. No row gives -1, and so do two rows
// while CheckMany is clear. NULL takes the empty value of its column type: "" for text, 0 for a
// number.
TEST_F(DBLib, GetValueOfNoneOneAndMoreRows)
{
    const ValueCase cases[] = {
        {"no row", "select name from items where id = 99", false, -1},
        {"one row, first column", "select name from items where id = 1", false, QStringLiteral("Альфа")},
        {"column id preferred to the first column", "select name, qty, id from items where id = 3", false, 3},
        {"NULL text reads as empty", "select name from items where id = 2", false, QStringLiteral("")},
        {"NULL number reads as 0", "select qty from items where id = 2", false, 0},
        {"two rows, CheckMany clear", "select name from items where code = 'B'", false, -1},
        {"no row, CheckMany set", "select name from items where id = 99", true, -1},
        {"colon inside a literal", "select 'a:b' as t", false, QStringLiteral("a:b")},
    };
    for (const auto& c : cases) {
        // The third argument is CloseAfter and the fourth CheckMany.
        const QVariant v = GetValue(QString::fromUtf8(c.sql), QStringLiteral("Prior"), true, c.checkMany);
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.name;
        // Text alone cannot tell the number -1 from the string "-1". The check asks just whether
        // both sides are strings, so different integer types still compare as equal.
        EXPECT_EQ(v.typeId() == QMetaType::QString, c.expected.typeId() == QMetaType::QString) << c.name;
    }
}

// The same two-row query that gives -1 with CheckMany clear must raise when it is set, with the
// SQL appended to the message.
TEST_F(DBLib, GetValueOfTwoRowsWithCheckManyRaisesAndCloses)
{
    const QString sql = QStringLiteral("select name from items where code = 'B'");
    try {
        GetValue(sql, QStringLiteral("Prior"), true, true);
        FAIL() << "no exception";
    } catch (const EMoreThanOneRecord& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Более одной записи в запросе ") + sql);
    }
    // The reference is taken once and looked at again after later calls, which relies on GetValue
    // staying in the same pool slot.
    TKVBQuery& valueQuery = DU->SQLs(DU->ValueQueryIndex());
    EXPECT_FALSE(valueQuery.Active()) << "closed after the exception too";

    // Leaves the shared value query open on purpose: the GetValueFmt call that follows must cope
    // with an open query, return its own result and close it again.
    GetValue(QStringLiteral("select 1"), QStringLiteral("Prior"), false, false);
    EXPECT_TRUE(valueQuery.Active()) << "CloseAfter clear leaves it open";
    EXPECT_EQ(GetValueFmt(QStringLiteral("select name from items where id = %d"), {3}).toString(),
              QStringLiteral("Бета"));
    EXPECT_FALSE(valueQuery.Active());
}

// The cache key is the finished SQL text, case included. The number hit() appends shows which read
// produced a value: the first call gives token1, the repeat gives token1 again, and the upper-case
// text gives token2.
TEST_F(DBLib, CachedValuesReachTheDatabaseOncePerExactText)
{
    // Every evaluation of hit() takes a number: the sequence counts the reads.
    Exec(QStringLiteral("create sequence hits;"
                        "create function hit(v text) returns text language sql volatile as"
                        " $$ select v || nextval('hits')::text $$"));
    // The cache lives as long as the process: texts of this test only.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    const QString format = QStringLiteral("select hit(%s) as v");
    const QString upper = QStringLiteral("SELECT hit(%s) AS v");

    EXPECT_EQ(GetCachedValueFmt(format, {TextToSQL(token)}), token + QStringLiteral("1"));
    EXPECT_EQ(GetCachedValueFmt(format, {TextToSQL(token)}), token + QStringLiteral("1")) << "served from memory";
    // A fresh sequence also shows last_value 1, so this line rules out a second read, while the
    // suffix 1 above proves the first.
    EXPECT_EQ(Committed(QStringLiteral("select last_value from hits")).toInt(), 1);
    EXPECT_EQ(GetCachedValueFmt(upper, {TextToSQL(token)}), token + QStringLiteral("2"))
        << "a text differing in case is another text";
    EXPECT_EQ(Committed(QStringLiteral("select last_value from hits")).toInt(), 2);

    // The token in the condition makes the text unique to this run; it does not filter anything
    // out. Once row -1 exists the query would find it, so a second "-1" can come only from the
    // cache. The miss is returned as text here, where GetValue gives a number.
    const QString none = QStringLiteral("select name from items where id = -1 and name <> %s");
    EXPECT_EQ(GetCachedValueFmt(none, {TextToSQL(token)}), QStringLiteral("-1"));
    Exec(QStringLiteral("insert into items values (-1, 'Z', 'поздно', 0)"));
    EXPECT_EQ(GetCachedValueFmt(none, {TextToSQL(token)}), QStringLiteral("-1")) << "a miss is cached too";
}

// A found row comes back as its column values followed by one more element, the list of column
// names in upper case. Two columns therefore give a list of three.
TEST_F(DBLib, GetRecordFmtGivesTheRowArray)
{
    QVariant row = 5;
    ASSERT_TRUE(GetRecordFmt(QStringLiteral("select id, name from items where id = %d"), {1}, row));
    const QVariantList list = row.toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toInt(), 1);
    EXPECT_EQ(list[1].toString(), QStringLiteral("Альфа"));
    EXPECT_EQ(list[2].toStringList(), (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));

    // The last argument asks for an exception on several rows. Finding no row is not an error even
    // then: the call returns false and clears the output.
    EXPECT_FALSE(GetRecordFmt(QStringLiteral("select id from items where id = %d"), {99}, row, true));
    EXPECT_FALSE(row.isValid());
    // The call before left row invalid, so it gets a value again; otherwise the next check would
    // pass even if the function never touched it.
    row = 5;
    // Without the flag two rows count as a failure to find one: false and an invalid variant, not
    // the first row.
    EXPECT_FALSE(GetRecordFmt(QStringLiteral("select id from items where code = %s"), {TextToSQL("B")}, row));
    EXPECT_FALSE(row.isValid());

    const QString format = QStringLiteral("select id from items where code = %s");
    EXPECT_EQ(ErrorOf([&] { GetRecordFmt(format, {TextToSQL("B")}, row, true); }),
              QStringLiteral("Более одной записи в запросе ") + format)
        << "the format text, not the formatted one";
    EXPECT_FALSE(DU->SQLs(DU->ValueQueryIndex()).Active());
}

// OpenSQL uses slot 0, the TmpSQL query, unless an index is given. An explicit index must belong
// to a slot that is taken at that moment.
TEST_F(DBLib, OpenAndExecuteOnTheThreadsConnection)
{
    OpenSQL(QStringLiteral("select name from items order by id"));
    EXPECT_EQ(DU->TmpSQL().RecordCount(), 3);
    const int index = DU->GetFirstUnusedQuery();
    OpenSQLFmt(QStringLiteral("select name from items where id = %d"), {3}, index);
    EXPECT_EQ(DU->SQLs(index).FBNS(QStringLiteral("name")), QStringLiteral("Бета"));
    DU->FreeQuery(index);
    // The slot was given back just above, so opening on its old index must raise and not quietly
    // create a new query there.
    EXPECT_EQ(ErrorOf([&] { OpenSQL(QStringLiteral("select 1"), QStringLiteral("Prior"), index); }),
              QStringLiteral("Обращение к SQLs без предварительного FirstUnusedQuery"));

    // A colon inside a string literal is no parameter.
    ExecuteSQL(QStringLiteral("update items set name = 'время: 10:30' where id = 1"));
    EXPECT_EQ(Committed(QStringLiteral("select name from items where id = 1")).toString(),
              QStringLiteral("время: 10:30"));
    // The format has no quotes around %s: TextToSQL supplies them and escapes the apostrophe, so
    // the stored name is exactly O'Brien.
    ExecuteSQLFmt(QStringLiteral("update items set name = %s where id = %d"), {TextToSQL("O'Brien"), 2});
    EXPECT_EQ(Committed(QStringLiteral("select name from items where id = 2")).toString(), QStringLiteral("O'Brien"));

    // ExecuteSQL runs on this shared query. ParamCheck has to be on again after a call, whether it
    // succeeded or threw, or later users of the query would get no parameters from their SQL.
    TKVBQuery& statement = DU->StatementQuery();
    EXPECT_TRUE(statement.ParamCheck());
    try {
        ExecuteSQL(QStringLiteral("update no_such_table set x = 1"));
        FAIL() << "no exception";
    } catch (const ESqlError& e) {
        // 42P01 is PostgreSQL's undefined_table state, so the exception carries the server's own
        // code and not just a message.
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
    }
    EXPECT_TRUE(statement.ParamCheck()) << "restored after a failure";
}

// Values are bound by position to parameters named P0, P1 and so on. The results differ from
// GetValue: the first column is taken even when an id column is present, NULL stays an invalid
// variant, and a missing row gives an invalid variant instead of -1.
TEST_F(DBLib, ParameterisedStatementsBindP0P1InOrder)
{
    // Four values come with two types, so the type list may be shorter than the value list. The
    // invalid variant in the last place is stored as NULL, and the quoted text must arrive
    // character for character.
    ExecParamSQL(QStringLiteral("insert into items values (:P0, :P1, :P2, :P3)"),
                 {10, QStringLiteral("C"), QStringLiteral("д'Артаньян; drop table items; --"), QVariant()},
                 {ftInteger, ftString});
    EXPECT_EQ(Committed(QStringLiteral("select name from items where id = 10")).toString(),
              QStringLiteral("д'Артаньян; drop table items; --"));
    EXPECT_FALSE(Committed(QStringLiteral("select qty from items where id = 10")).isValid());

    // A null error means that no exception is expected; the loop turns it into the "(no error)"
    // text of ErrorOf.
    struct Case
    {
        const char* name;
        const char* sql;
        QVariantList values;
        bool raiseIfNotFound;
        bool raiseIfTooMany;
        QVariant expected;
        const char* error;
    };
    // Two rows without the raise flags give an invalid variant, not the first row's value. In the
    // "second parameter" case both B rows match P0, and qty 7 leaves row 3. In the last case two
    // values meet a statement with only :P0, so the lookup of P1 fails.
    const Case cases[] = {
        {"one row", "select name, id from items where id = :P0", {3}, true, true, QStringLiteral("Бета"), nullptr},
        {"NULL stays NULL", "select qty from items where id = :P0", {2}, true, true, QVariant(), nullptr},
        {"no row", "select name from items where id = :P0", {99}, false, false, QVariant(), nullptr},
        {"no row raised", "select name from items where id = :P0", {99}, true, false, QVariant(), "Record not found"},
        {"two rows", "select name from items where code = :P0", {QStringLiteral("B")}, false, false, QVariant(),
         nullptr},
        {"two rows raised", "select name from items where code = :P0", {QStringLiteral("B")}, true, true, QVariant(),
         "Too many records"},
        {"second parameter", "select id from items where code = :P0 and qty = :P1", {QStringLiteral("B"), 7}, true,
         true, 3, nullptr},
        {"missing parameter", "select id from items where id = :P0", {1, 2}, false, false, QVariant(),
         "Параметр 'P1' не найден"},
    };
    for (const auto& c : cases) {
        // Declared anew for each case: when the call throws, the assignment never happens and v
        // must still be invalid.
        QVariant v;
        const QString error = ErrorOf([&] {
            v = GetParamValue(QString::fromUtf8(c.sql), c.values, {}, c.raiseIfNotFound, c.raiseIfTooMany);
        });
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QStringLiteral("(no error)")) << c.name;
        EXPECT_EQ(v.isValid(), c.expected.isValid()) << c.name;
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.name;
    }

    // GetParamRecord returns just the column values, without the trailing name list of
    // GetRecordFmt, so three columns give three elements.
    const QVariantList row =
        GetParamRecord(QStringLiteral("select id, name, qty from items where id = :P0"), {2}).toList();
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0].toInt(), 2);
    EXPECT_FALSE(row[1].isValid()) << "NULL stays NULL";
    EXPECT_FALSE(row[2].isValid());
    EXPECT_EQ(GetParamRecord(QStringLiteral("select id, name from items where id = :P0 and name = :P1"),
                             {3, QStringLiteral("Бета")}).toList(),
              (QVariantList{3, QStringLiteral("Бета")}));
    EXPECT_FALSE(GetParamRecord(QStringLiteral("select id from items where code = :P0"), {QStringLiteral("B")}).isValid());

    // Rows 1 and 3 qualify with qty 5 and 7. Row 2 drops out because a comparison with NULL is not
    // true.
    auto query = OpenParamQuery(QStringLiteral("select id from items where qty > :P0 order by id"), {1});
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_EQ(query->Params()[0].DataType, ftString) << "string type when no type was given";
}

// PreScan prepares a dataset, and each Scan call then moves to the next row until it returns
// false. The cursor is put on the last row first, so seeing 1, 2, 3 proves that the scan starts
// from the beginning.
TEST_F(DBLib, ScanVisitsEveryRowOnce)
{
    OpenSQL(QStringLiteral("select id from items order by id"));
    TKVBQuery& q = DU->TmpSQL();
    q.Last();
    QList<int> seen;
    PreScan(&q);
    while (Scan(&q))
        seen << q.FBNI(QStringLiteral("id"));
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));

    // Opened in slot 1 so that q in slot 0 stays open for the mismatch check below.
    OpenSQL(QStringLiteral("select id from items where id < 0"), QStringLiteral("Prior"), 1);
    PreScan(&DU->TmpSQL2());
    EXPECT_FALSE(Scan(&DU->TmpSQL2())) << "an empty dataset is not visited";

    // The pair shares state: PreScan remembers its dataset, and Scan with another one must raise
    // instead of walking the wrong rows.
    PreScan(&q);
    try {
        Scan(&DU->TmpSQL2());
        FAIL() << "no exception";
    } catch (const mException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PreScan и Scan вызваны с разными DS! "));
    }
}

// Adds a row trigger to the control table, which must already exist after the base SetUp.
// PostgreSQL fires such a trigger even for an update that changes nothing, so a needless write
// shows up in the count.
class ControlVars : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        DUDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every row written to control is counted.
        Exec(QStringLiteral("create table control_writes (n integer);"
                            "insert into control_writes values (0);"
                            "create function count_control_write() returns trigger language plpgsql as"
                            " $$ begin update control_writes set n = n + 1; return new; end $$;"
                            "create trigger control_written before insert or update on control"
                            " for each row execute function count_control_write()"));
    }

    // The counter runs for the whole test, so tests compare the difference around a call.
    int Writes() { return Committed(QStringLiteral("select n from control_writes")).toInt(); }

    // Reads the table directly, because GetControlVar would create a missing row. The column name
    // goes into the SQL as it is and must be a fixed identifier; the two names are quoted by
    // TextToSQL. One arg call fills all three places, so a percent sign inside a name is not
    // expanded again.
    QVariant Stored(const QString& column, const QString& systemId, const QString& varName)
    {
        return Committed(QStringLiteral("select %1 from control where systemid = %2 and varname = %3")
                             .arg(column, TextToSQL(systemId), TextToSQL(varName)));
    }
};

// Reading a variable that does not exist inserts it with the given default and description. That
// first call returns the default only with UseDefault; otherwise it returns an empty string
// although the default is already stored.
TEST_F(ControlVars, AMissingVariableIsCreatedWithItsDefault)
{
    const QString sys = QStringLiteral("SYS");
    EXPECT_EQ(GetControlVar(sys, QStringLiteral("OWN_CODE"), QStringLiteral("Код"), false, QStringLiteral("MC0001")),
              QString()) << "the first read without UseDefault is empty";
    EXPECT_EQ(Stored(QStringLiteral("VarValue"), sys, QStringLiteral("OWN_CODE")).toString(), QStringLiteral("MC0001"));
    EXPECT_EQ(Stored(QStringLiteral("Description"), sys, QStringLiteral("OWN_CODE")).toString(), QStringLiteral("Код"));
    // Once the row exists its stored value wins, and a different default has no effect.
    EXPECT_EQ(GetControlVar(sys, QStringLiteral("OWN_CODE"), QStringLiteral("Код"), false, QStringLiteral("other")),
              QStringLiteral("MC0001"));

    EXPECT_EQ(GetControlVar(sys, QStringLiteral("USE_NEW_LOCK_ENGINE"), QString(), true, QStringLiteral("Y")),
              QStringLiteral("Y")) << "UseDefault gives the default at once";
    // An empty stored value is replaced by the default in the result only: the later read without
    // UseDefault still gives an empty string, so D was not written back.
    SetControlVar(sys, QStringLiteral("EMPTY"), QString());
    EXPECT_EQ(GetControlVar(sys, QStringLiteral("EMPTY"), QString(), true, QStringLiteral("D")), QStringLiteral("D"))
        << "an empty value reads as the default with UseDefault";
    EXPECT_EQ(GetControlVar(sys, QStringLiteral("EMPTY"), QString(), false, QStringLiteral("D")), QString());
    EXPECT_EQ(GetControlVar(QStringLiteral("sys"), QStringLiteral("own_code")), QStringLiteral("MC0001"))
        << "names compare without regard to case";
}

// SetControlVar compares with the stored row first and writes when the value or a non-empty
// description differs. An empty description means "keep the old one".
TEST_F(ControlVars, SetControlVarWritesOnlyOnChange)
{
    const QString sys = QStringLiteral("SYS");
    const QString var = QStringLiteral("LAST_VERSION");
    SetControlVar(sys, var, QStringLiteral("1.0"), QStringLiteral("Версия"));
    EXPECT_EQ(Writes(), 1);

    struct Case
    {
        const char* name;
        const char* value;
        const char* description;
        int writes;
        const char* storedValue;
        const char* storedDescription;
    };
    // The order matters, since each case starts from the row the one before it left. "New value"
    // stores 2.0, which "same value, new description" then repeats. The comparison is exact: "2.0A
    // " with its trailing blank counts as a change from "2.0A".
    const Case cases[] = {
        {"same value, empty description", "1.0", "", 0, "1.0", "Версия"},
        {"same value and description", "1.0", "Версия", 0, "1.0", "Версия"},
        {"new value, empty description keeps it", "2.0", "", 1, "2.0", "Версия"},
        {"same value, new description", "2.0", "Номер версии", 1, "2.0", "Номер версии"},
        {"value differing in case", "2.0A", "", 1, "2.0A", "Номер версии"},
        {"value with trailing blank", "2.0A ", "", 1, "2.0A ", "Номер версии"},
    };
    for (const auto& c : cases) {
        const int before = Writes();
        SetControlVar(sys, var, QString::fromUtf8(c.value), QString::fromUtf8(c.description));
        EXPECT_EQ(Writes() - before, c.writes) << c.name;
        EXPECT_EQ(Stored(QStringLiteral("VarValue"), sys, var).toString(), QString::fromUtf8(c.storedValue)) << c.name;
        EXPECT_EQ(Stored(QStringLiteral("Description"), sys, var).toString(), QString::fromUtf8(c.storedDescription))
            << c.name;
        EXPECT_EQ(DU->Control().FBNS(QStringLiteral("varname")), var) << c.name << ": Control stays on the row";
    }

    // A value written by another session is seen.
    Exec(QStringLiteral("update control set VarValue = '3.0' where varname = 'LAST_VERSION'"));
    // Taken after the outside update, which fires the trigger too. A comparison with the
    // remembered "2.0A " would cause a write here; reading the row afresh finds 3.0 and writes
    // nothing.
    const int before = Writes();
    SetControlVar(sys, var, QStringLiteral("3.0"));
    EXPECT_EQ(Writes(), before);
}

// Each case passes through creation, reading back and updating, so quotes, colons and backslashes
// meet all three kinds of statement.
TEST_F(ControlVars, NamesAndValuesWithApostrophesAreData)
{
    struct Case
    {
        const char* systemId;
        const char* varName;
        const char* value;
    };
    const Case cases[] = {
        {"SYS", "O'BRIEN", "it's"},
        {"SYS", "X' or '1'='1", "v"},
        {"SYS'; drop table control; --", "N", "'; delete from control; --"},
        {"SYS", "TIME:10", "a:b"},
        {"SYS", "SLASH\\", "C:\\temp\\"},
    };
    for (const auto& c : cases) {
        const QString sys = QString::fromUtf8(c.systemId);
        const QString var = QString::fromUtf8(c.varName);
        const QString value = QString::fromUtf8(c.value);
        // Creates the variable with value as its default; the read after it gives no default, so
        // its result has to come from the table.
        EXPECT_EQ(GetControlVar(sys, var, QString(), true, value), value) << c.varName;
        EXPECT_EQ(GetControlVar(sys, var), value) << c.varName << ": read back";
        EXPECT_EQ(Stored(QStringLiteral("VarValue"), sys, var).toString(), value) << c.varName;
        // The added apostrophe makes the value differ, which forces the update path.
        SetControlVar(sys, var, value + QStringLiteral("'"));
        EXPECT_EQ(GetControlVar(sys, var), value + QStringLiteral("'")) << c.varName;
    }
    // One row per case, no more and no fewer. If X' or '1'='1 were taken as part of the condition,
    // it could match the row of an earlier case and its own would never be created.
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from control")).toInt(), int(std::size(cases)));
}

// A variable's file body lives in vardata, apart from VarValue. A variable created through the
// body functions gets the VarValue BLANK and has no body yet.
TEST_F(ControlVars, FileBodiesOfVariables)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("template.xml"));
    const QString sys = QStringLiteral("SYS");

    // The fourth argument makes the body required. Without a body the call raises and leaves no
    // file behind, yet the variable has been created by then.
    EXPECT_EQ(ErrorOf([&] { ControlVarBlobToFile(sys, QStringLiteral("PRINT_TEMPLATE"), QStringLiteral("Шаблон"), true, file); }),
              QStringLiteral("Не удалось извлечь blob из БД [SysId = SYS, VarName = PRINT_TEMPLATE]: "
                             "Не указан параметр PRINT_TEMPLATE отсутствует тело файла"));
    EXPECT_EQ(Stored(QStringLiteral("VarValue"), sys, QStringLiteral("PRINT_TEMPLATE")).toString(), QStringLiteral("BLANK"))
        << "the variable is created";
    EXPECT_FALSE(QFile::exists(file));

    ControlVarBlobToFile(sys, QStringLiteral("PRINT_TEMPLATE"), QString(), false, file);
    ASSERT_TRUE(QFile::exists(file)) << "not required: an empty file";
    EXPECT_EQ(QFileInfo(file).size(), 0);

    const QByteArray body = QStringLiteral("<шаблон a='1'/>").toUtf8();
    // The doubled quotes are SQL escapes, so the stored bytes equal body. The export that follows
    // must replace the empty file left by the call before.
    Exec(QStringLiteral("update control set vardata = convert_to('<шаблон a=''1''/>', 'UTF8')"
                        " where varname = 'PRINT_TEMPLATE'"));
    ControlVarBlobToFile(sys, QStringLiteral("PRINT_TEMPLATE"), QString(), true, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), body);
    EXPECT_EQ(GetControlVarData(sys, QStringLiteral("PRINT_TEMPLATE")), QString::fromUtf8(body));
    EXPECT_EQ(GetControlVarData(sys, QStringLiteral("NEW_TEMPLATE")), QString());
    EXPECT_EQ(Stored(QStringLiteral("VarValue"), sys, QStringLiteral("NEW_TEMPLATE")).toString(), QStringLiteral("BLANK"));

    // A file that cannot be written: the failure comes wrapped.
    EXPECT_TRUE(ErrorOf([&] { ControlVarBlobToFile(sys, QStringLiteral("PRINT_TEMPLATE"), QString(), true, dir.path()); })
                    .startsWith(QStringLiteral("Не удалось извлечь blob из БД [SysId = SYS, VarName = PRINT_TEMPLATE]: ")));
}

} // namespace
