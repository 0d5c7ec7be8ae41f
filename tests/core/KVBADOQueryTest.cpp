/*
 * Checks the query classes against a live PostgreSQL database, from reading typed columns to
 * writing rows back, binding parameters, inserting filter conditions, reporting errors and logging
 * statements. Most tests open a query over the docs table, change a row through the data set and
 * post it, then read the table with a separate select, so that a value held in memory cannot pass
 * for a stored one. The tests of filter text, parameter names and SQL literals work on strings and
 * need no database. Row 1 of docs is empty and row 2 is filled, and many expected values depend on
 * that.
 */
#include "core/text/Bcd.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KvbTable.h"
#include "core/log/LogUtil.h"

#include "TempDir.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Kept as text because its 36 significant digits do not fit a double, which holds about 15 to 17,
// so a detour through floating point would show up as a difference.
const QString BigDecimal = QStringLiteral("12345678901234567890.1234567890123456");

// Table docs with a column of every type the schema uses: row 1 all NULL, row 2 filled.
class KvbQuery : public DatabaseTest
{
protected:
    QString Schema() const override
    {
        // The trailing blanks in v, t and c are there for the tests of trimming on read. Rows 1
        // and 2 are inserted with explicit ids, which does not advance the serial sequence;
        // without the final setval the next insert would ask for id 1 and hit the primary key.
        // With it, the next id is 3.
        return QStringLiteral(
            "create table clients (id integer primary key, name varchar(40));"
            "insert into clients values (10, 'Альфа'), (20, 'Бета');"
            "create table docs (id serial primary key, i integer, b8 bigint, n numeric(38,16), n5 numeric(5,0),"
            " v varchar(20), t text, c citext, ts timestamp, d date, ok boolean, bin bytea, ch char(5),"
            " client_id integer references clients);"
            "insert into docs (id) values (1);"
            "insert into docs (id, i, b8, n, n5, v, t, c, ts, d, ok, bin, ch, client_id) values (2, 7, 9000000000,"
            " '12345678901234567890.1234567890123456', 12, 'ab  ', 'tx  ', 'Мир  ', '2024-01-02 10:11:12.345',"
            " '2024-02-03', true, '\\x00ff'::bytea, 'ab', 10);"
            "select setval('docs_id_seq', 2)");
    }

    // A query on the test database over docs, current row = the row with that id.
    std::unique_ptr<TKVBQuery> OpenDocs(int id = 1, const QString& sql = QStringLiteral("select * from docs order by id"))
    {
        auto q = std::make_unique<TKVBQuery>(db());
        q->SetSQLText(sql);
        q->Open();
        q->Locate(QStringLiteral("id"), id);
        return q;
    }
};

struct TypeCase
{
    const char* column;
    TFieldType type;
    int size;
};

TEST_F(KvbQuery, FieldTypesFollowTheColumnTypes)
{
    auto q = OpenDocs();
    // Size is the scale for numeric(38,16), hence 16, and the declared length for varchar(20) and
    // char(5). A numeric without decimals, n5, becomes an integer field, text becomes a memo, and
    // citext is a string of size 0 because it declares no length.
    const TypeCase cases[] = {
        {"id", ftInteger, 0},      {"i", ftInteger, 0},     {"b8", ftLargeint, 0}, {"n", ftBCD, 16},
        {"n5", ftInteger, 0},      {"v", ftString, 20},     {"t", ftMemo, 0},      {"c", ftString, 0},
        {"ts", ftDateTime, 0},     {"d", ftDate, 0},        {"ok", ftBoolean, 0},  {"bin", ftBlob, 0},
        {"ch", ftFixedChar, 5},
    };
    for (const auto& c : cases) {
        const TField& f = q->FieldByName(QString::fromLatin1(c.column));
        EXPECT_EQ(FieldTypeName(f.DataType()), FieldTypeName(c.type)) << c.column;
        EXPECT_EQ(f.Size(), c.size) << c.column;
        EXPECT_EQ(f.Origin(), QStringLiteral("docs")) << c.column;
    }
    EXPECT_EQ(q->FieldByName(QStringLiteral("n")).Precision(), 38);
}

struct NullCase
{
    const char* column;
    QVariant zeroIfNull; // what the indexed access gives under ZeroIfNull
};

TEST_F(KvbQuery, NullReadsAsZeroEmptyOrNullByReaderAndType)
{
    auto q = OpenDocs(1);
    // Under ZeroIfNull the numeric columns give 0 and the short text columns an empty string.
    // Memo, date, boolean and binary columns have no such substitute and stay null, which an
    // invalid QVariant stands for here.
    const NullCase cases[] = {
        {"i", 0}, {"b8", 0}, {"n", 0}, {"n5", 0}, {"v", QStringLiteral("")}, {"c", QStringLiteral("")},
        {"ch", QStringLiteral("")}, {"t", QVariant()}, {"ts", QVariant()}, {"d", QVariant()}, {"ok", QVariant()},
        {"bin", QVariant()},
    };
    for (const auto& c : cases) {
        const QString col = QString::fromLatin1(c.column);
        q->SetZeroIfNull(true);
        EXPECT_EQ(q->FBNI(col), 0) << c.column;
        EXPECT_EQ(q->FBNF(col), 0.0) << c.column;
        EXPECT_EQ(q->FBNS(col), QString()) << c.column;
        EXPECT_FALSE(q->FBND(col).isValid()) << c.column << ": an empty date, never a zero date";
        EXPECT_TRUE(q->FBN_BCD(col).isZero()) << c.column;
        EXPECT_TRUE(q->FBNYes(col, QString())) << c.column;
        EXPECT_FALSE(q->FBNV(col).isValid()) << c.column;
        EXPECT_TRUE(q->FBNIsNull(col)) << c.column;
        const QVariant z = q->FieldValueZ(col);
        EXPECT_EQ(z.isValid(), c.zeroIfNull.isValid()) << c.column;
        if (c.zeroIfNull.isValid()) {
            EXPECT_EQ(z, c.zeroIfNull) << c.column;
        }
        // The switch affects the indexed access alone: that now gives null for every column, while
        // FBNI still turns NULL into 0.
        q->SetZeroIfNull(false);
        EXPECT_FALSE((*q)[col].isValid()) << c.column << ": without ZeroIfNull";
        EXPECT_EQ(q->FBNI(col), 0) << c.column << ": FBNI without ZeroIfNull";
    }
}

struct ValueCase_KVBADOQueryTest
{
    const char* column;
    QString text;    // FBNS
    QVariant zValue; // the indexed access
};

TEST_F(KvbQuery, ValuesReadThroughEveryReader)
{
    auto q = OpenDocs(2);
    // Trailing blanks are dropped for varchar and citext but kept for text, and char(5) keeps its
    // padding, so 'ab' reads as 'ab' plus three blanks. The timestamp's text form stops at
    // seconds, although the value itself keeps the 345 milliseconds. The binary value needs an
    // explicit length of 2, because its first byte is zero and would otherwise end the string.
    const ValueCase_KVBADOQueryTest cases[] = {
        {"i", QStringLiteral("7"), 7},
        {"b8", QStringLiteral("9000000000"), qint64(9000000000LL)},
        {"n", BigDecimal, BigDecimal},
        {"n5", QStringLiteral("12"), 12},
        {"v", QStringLiteral("ab"), QStringLiteral("ab")},
        {"c", QStringLiteral("Мир"), QStringLiteral("Мир")},
        {"t", QStringLiteral("tx  "), QStringLiteral("tx  ")},
        {"ch", QStringLiteral("ab   "), QStringLiteral("ab   ")},
        {"ts", QStringLiteral("02.01.2024 10:11:12"), QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12, 345))},
        {"d", QStringLiteral("03.02.2024"), QDate(2024, 2, 3)},
        {"ok", QStringLiteral("True"), true},
        {"bin", QString::fromUtf8(QByteArray("\x00\xff", 2)), QByteArray("\x00\xff", 2)},
    };
    for (const auto& c : cases) {
        const QString col = QString::fromLatin1(c.column);
        EXPECT_EQ(q->FBNS(col), c.text) << c.column;
        EXPECT_EQ(q->FieldValueZ(col), c.zValue) << c.column;
        EXPECT_FALSE(q->FBNIsNull(col)) << c.column;
    }
    EXPECT_EQ(q->FBNI(QStringLiteral("n5")), 12);
    EXPECT_EQ(q->FBND(QStringLiteral("d")), QDateTime(QDate(2024, 2, 3), QTime(0, 0)));
    EXPECT_EQ(q->FBN_BCD(QStringLiteral("n")).toString(), BigDecimal);
    // The comparison ignores case, and the stored 'Мир  ' matches without its blanks.
    EXPECT_TRUE(q->FBNYes(QStringLiteral("c"), QStringLiteral("мИР")));
    EXPECT_TRUE(q->FBNYes(QStringLiteral("ok"), QStringLiteral("true")));
    // Several names separated by semicolons give a list of values in the same order. ArFieldValues
    // alternates name and value in column order, so its first four items cover id and i.
    EXPECT_EQ(q->FieldValueZ(QStringLiteral("v;t")), (QVariantList{QStringLiteral("ab"), QStringLiteral("tx  ")}));
    EXPECT_EQ(q->ArFieldValues().mid(0, 4), (QVariantList{QStringLiteral("id"), 2, QStringLiteral("i"), 7}));
    EXPECT_THROW(q->FBNS(QStringLiteral("nope")), EDatabaseError);
}

TEST_F(KvbQuery, FBNVGivesNullForEmptyTextOnlyWhenAsked)
{
    Exec(QStringLiteral("update docs set v = '', t = '' where id = 1"));
    auto q = OpenDocs(1);
    EXPECT_EQ(q->FBNV(QStringLiteral("v")), QVariant(QStringLiteral("")));
    // The second argument turns an empty varchar into null. A text column keeps its empty string
    // even then, in line with how empty text is posted.
    EXPECT_FALSE(q->FBNV(QStringLiteral("v"), true).isValid());
    EXPECT_TRUE(q->FBNV(QStringLiteral("t"), true).isValid()) << "text columns are memos";
}

TEST_F(KvbQuery, DecimalOf38DigitsIsReadAndWrittenBackUnchanged)
{
    auto q = OpenDocs(2);
    const TBcd value = q->FBN_BCD(QStringLiteral("n"));
    EXPECT_EQ(value.toString(), BigDecimal);
    // SetFBN is used without a preceding Edit, on a row that is only being browsed. Passing the
    // TBcd inside a QVariant must keep all its digits, which the server's own text form of the
    // number confirms.
    q->SetFBN(QStringLiteral("n"), QVariant::fromValue(value));
    q->SetFBN(QStringLiteral("i"), 8);
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select n::text from docs where id = 2")).toString(), BigDecimal);

    q->Append();
    // Subtracting 1 changes the last digit of the integer part, 890 to 889, and must leave the 16
    // decimals alone. The id of the new row is taken from the data set after Post.
    q->FieldByName(QStringLiteral("n")).SetAsBCD(value - TBcd(1));
    q->Post();
    const int id = q->FBNI(QStringLiteral("id"));
    EXPECT_EQ(Scalar(QStringLiteral("select n::text from docs where id = %1").arg(id)).toString(),
              QStringLiteral("12345678901234567889.1234567890123456"));
    EXPECT_EQ(q->FBNS(QStringLiteral("n")), QStringLiteral("12345678901234567889.1234567890123456"));
}

TEST_F(KvbQuery, EmptyTextAndEmptyDatesArePostedAsNull)
{
    // Row 2 is used because its columns are filled, so a NULL found afterwards was really written.
    // Strings, dates and timestamps become NULL when empty, even when the empty value given for ts
    // is a string. Empty text and bytea values are stored as empty, with length 0, and not as
    // NULL.
    auto q = OpenDocs(2);
    q->SetFBN(QStringLiteral("v"), QString());
    q->SetFBN(QStringLiteral("c"), QStringLiteral(""));
    q->SetFBN(QStringLiteral("ch"), QStringLiteral(""));
    q->SetFBN(QStringLiteral("t"), QStringLiteral(""));
    q->SetFBN(QStringLiteral("d"), QDate());
    q->SetFBN(QStringLiteral("ts"), QString());
    q->SetFBN(QStringLiteral("bin"), QByteArray());
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select coalesce(length(bin)::text, 'NULL') from docs where id = 2")).toString(),
              QStringLiteral("0"))
        << "empty contents are not NULL";
    for (const char* column : {"v", "c", "ch", "d", "ts"})
        EXPECT_TRUE(Scalar(QStringLiteral("select %1 is null from docs where id = 2").arg(QString::fromLatin1(column)))
                        .toBool())
            << column;
    EXPECT_EQ(Scalar(QStringLiteral("select t from docs where id = 2")).toString(), QString())
        << "an empty text column stays empty, not NULL";
    EXPECT_FALSE(Scalar(QStringLiteral("select t is null from docs where id = 2")).toBool());
}

TEST_F(KvbQuery, DatesAndTimesRoundTripAsTyped)
{
    auto q = OpenDocs(1);
    q->SetFBN(QStringLiteral("d"), QDate(2023, 12, 31));
    // The 7 milliseconds must reach the server as .007, not as .7, and come back the same after
    // Requery.
    q->SetFBN(QStringLiteral("ts"), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58, 7)));
    q->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select d::text || ' ' || ts::text from docs where id = 1")).toString(),
              QStringLiteral("2023-12-31 2024-06-30 23:59:58.007"));
    q->Requery();
    q->Locate(QStringLiteral("id"), 1);
    EXPECT_EQ(q->FBND(QStringLiteral("ts")), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58, 7)));
}

TEST_F(KvbQuery, TrailingBlanksOfVarcharAreDroppedOnRead)
{
    auto q = OpenDocs(1);
    q->SetFBN(QStringLiteral("v"), QStringLiteral("xyz   "));
    q->Post();
    // The blanks are gone right after Post, before the row is read again, so the row in memory and
    // the reread row agree. Locate can therefore find it by the trimmed text.
    EXPECT_EQ(q->FBNS(QStringLiteral("v")), QStringLiteral("xyz"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("v")).Value(), QVariant(QStringLiteral("xyz")));
    q->Requery();
    q->Locate(QStringLiteral("v"), QStringLiteral("xyz"));
    EXPECT_EQ(q->FBNI(QStringLiteral("id")), 1);
}

struct FilterCase
{
    const char* name;
    QStringList sql;
    QString global;
    QStringList filters;
    bool filtered;
    QStringList expected;
};

TEST(KvbQueryFilters, MarkerLineCarriesTheConditions)
{
    const QString select = QStringLiteral("select * from docs");
    // Conditions replace the comment on the marker line, the global one first and then the lines,
    // each in brackets with AND in front. Hence the SQL needs a condition before the marker, such
    // as where 1=1. Blank lines add nothing, the marker is found in either case and rewritten in
    // upper case, and text after it, like "here", is dropped. A second marker line stays as it
    // was, and with the filters switched off the SQL is unchanged.
    const FilterCase cases[] = {
        {"global and lines",
         {select, QStringLiteral("where 1=1 -- SQLFILTERS"), QStringLiteral("order by id")},
         QStringLiteral("i = 7"),
         {QStringLiteral("v is not null"), QString(), QStringLiteral("  ")},
         true,
         {select, QStringLiteral("where 1=1  AND (i = 7) AND (v is not null)  -- SQLFILTERS"), QStringLiteral("order by id")}},
        {"no conditions keep the code before the comment",
         {select, QStringLiteral("where 1=1 -- SQLFILTERS")},
         QString(),
         {},
         true,
         {select, QStringLiteral("where 1=1   -- SQLFILTERS")}},
        {"marker in lower case, lines only",
         {select, QStringLiteral("where 1=1"), QStringLiteral("  -- sqlfilters here")},
         QString(),
         {QStringLiteral("d is null")},
         true,
         {select, QStringLiteral("where 1=1"), QStringLiteral("   AND (d is null)  -- SQLFILTERS")}},
        {"only the first marker line",
         {select, QStringLiteral("where 1=1 --SQLFILTERS"), QStringLiteral("--SQLFILTERS")},
         QStringLiteral("ok"),
         {},
         true,
         {select, QStringLiteral("where 1=1  AND (ok)  -- SQLFILTERS"), QStringLiteral("--SQLFILTERS")}},
        {"a comment without the marker is left alone",
         {select, QStringLiteral("-- filters"), QStringLiteral("where true -- SQLFILTERS")},
         QStringLiteral("ok"),
         {},
         true,
         {select, QStringLiteral("-- filters"), QStringLiteral("where true  AND (ok)  -- SQLFILTERS")}},
        {"switched off",
         {select, QStringLiteral("where 1=1 -- SQLFILTERS")},
         QStringLiteral("ok"),
         {},
         false,
         {select, QStringLiteral("where 1=1 -- SQLFILTERS")}},
    };
    for (const auto& c : cases) {
        TKVBADOQuery q;
        q.SetSQL(c.sql);
        q.SetSQLGlobalFilter(c.global);
        q.SetSQLFilters(c.filters);
        q.SetSQLFiltered(c.filtered);
        EXPECT_EQ(q.EffectiveSQL(), c.expected.join(QLatin1Char('\n'))) << c.name;
        EXPECT_EQ(q.SQL(), c.sql) << c.name << ": the text itself is not changed";
    }
}

TEST_F(KvbQuery, FilterConditionsAreRebuiltAtEveryOpen)
{
    TKVBQuery q(db());
    q.SetSQL({QStringLiteral("select id from docs"), QStringLiteral("where true -- SQLFILTERS"),
              QStringLiteral("order by id")});
    q.SetSQLFiltered(true);
    q.SetSQLGlobalFilter(QStringLiteral("i = 7"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FBNI(QStringLiteral("id")), 2);
    q.Close();
    q.SetSQLGlobalFilter(QStringLiteral("id = 1"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FBNI(QStringLiteral("id")), 1);
    q.Close();
    q.SetSQLGlobalFilter(QString());
    // A filter line may bring its own parameter, which must be known to ParamByName before Open.
    // With min_id 0 both rows match, which also shows that the earlier global filter has gone.
    q.SetSQLFilters({QStringLiteral("id > :min_id")});
    q.ParamByName(QStringLiteral("min_id")).Value = 0;
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

struct ParamNamesCase
{
    const char* sql;
    QStringList names;
};

TEST(KvbQueryParams, NamesAreWholeWordsOutsideLiteralsAndComments)
{
    // Names are compared without regard to case and the first spelling is kept, so :Doc_Id adds
    // nothing to doc_id. A colon does not start a parameter inside quotes, dollar-quoted text or
    // comments, which PostgreSQL allows to nest, nor in a cast, an array slice, := or before a
    // digit. In the E'' literal the backslash escapes the quote, so :g is still inside it.
    const ParamNamesCase cases[] = {
        {"select * from d where id = :doc_id or id = :doc_id2 or p = :Doc_Id", {"doc_id", "doc_id2"}},
        {"select 'a:b', \"x:y\", ':q''s :r' from t where z = :z", {"z"}},
        {"select x::int, y :: text from t", {}},
        {"select 1 -- :c\nfrom t /* :d /* :e */ :f */ where a = :a", {"a"}},
        {"select $$ :e $$, $tag$ :f $tag$, E'\\' :g' from t", {}},
        {"select * from t where name = :Имя and n = :n1", {"Имя", "n1"}},
        {"select a[1:2], :=, :1 from t", {}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const QString& n : c.names)
            expected << n;
        EXPECT_EQ(SqlParamNames(QString::fromUtf8(c.sql)), expected) << c.sql;
    }
    // A repeated name reuses its number, so :x and :X both become $1, while each question mark
    // takes a new one, $3 and $4. The comment is removed together with its :y, but the line break
    // after it stays, or the next line would join the first.
    const TPositionalSql p = ToPositionalSql(QStringLiteral("a = :x -- :y\nand b = :x2 and c = :X and d = ? ?"), true);
    EXPECT_EQ(p.text, QStringLiteral("a = $1 \nand b = $2 and c = $1 and d = $3 $4"));
    EXPECT_EQ(p.binds, (QStringList{QStringLiteral("x"), QStringLiteral("x2"), QStringLiteral("?"), QStringLiteral("?")}));
}

TEST_F(KvbQuery, ParametersAreBoundNeverPasted)
{
    TKVBQuery q(db());
    q.SetSQLText(QStringLiteral("select :doc_id::int as a, :doc_id2::int as b, :doc_id::int + 0 as c"));
    EXPECT_EQ(q.Params().Count(), 2);
    q.ParamByName(QStringLiteral("doc_id")).Value = 1;
    q.ParamByName(QStringLiteral("DOC_ID2")).Value = 2;
    q.Open();
    EXPECT_EQ(q.FBNI(QStringLiteral("a")), 1);
    EXPECT_EQ(q.FBNI(QStringLiteral("b")), 2);
    EXPECT_EQ(q.FBNI(QStringLiteral("c")), 1);
    q.Close();

    // Pasted into the statement, this text would close the literal and run a second command. Bound
    // as a value it matches no row, and the clients table still has its two rows at the end.
    const QString hostile = QStringLiteral("x' or '1'='1'; drop table clients; --");
    q.SetSQLText(QStringLiteral("select id from docs where v = :v or c = :v"));
    q.ParamByName(QStringLiteral("v")).Value = hostile;
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    q.Close();

    auto docs = OpenDocs(1);
    // Cut to 20 characters because v is varchar(20); t takes the full text.
    docs->SetFBN(QStringLiteral("v"), hostile.left(20));
    docs->SetFBN(QStringLiteral("t"), hostile);
    docs->Post();
    EXPECT_EQ(Scalar(QStringLiteral("select t from docs where id = 1")).toString(), hostile);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from clients")).toInt(), 2);
}

TEST_F(KvbQuery, ParamCheckOffRunsTheTextAsItStands)
{
    TKVBQuery q(db());
    // Has to come before SetSQLText here, so that the colon and question mark are not taken for
    // parameters. The three statements then run as one text.
    q.SetParamCheck(false);
    q.SetSQLText(QStringLiteral("create table t2 (a text); insert into t2 values (':x'); insert into t2 values ('?')"));
    EXPECT_TRUE(q.Params().IsEmpty());
    q.ExecSQL();
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(a, ',' order by a) from t2")).toString(), QStringLiteral(":x,?"));
}

TEST_F(KvbQuery, ResyncCommandReReadsTheJoinedRowWithWholeParameterNames)
{
    TKVBQuery q(db());
    q.SetSQLText(QStringLiteral("select d.id, d.client_id, c.name from docs d left join clients c on c.id = d.client_id"
                                " where d.id = :doc_id or d.id = :doc_id2"));
    q.ParamByName(QStringLiteral("doc_id")).Value = 1;
    q.ParamByName(QStringLiteral("doc_id2")).Value = 2;
    // After Post this command rereads the joined columns of the row. Its where clause finds a row
    // only if the question mark receives 2, the id of the edited row, and :doc_id2 receives its
    // own value 2. Changing client_id from 10 to 20 must then turn the name from Альфа into Бета.
    q.SetResyncCommand({QStringLiteral("select c.name from docs d join clients c on c.id = d.client_id"),
                        QStringLiteral("where d.id = ? and d.id = :doc_id2")});
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("id"), 2));
    EXPECT_EQ(q.FBNS(QStringLiteral("name")), QStringLiteral("Альфа"));
    q.SetFBN(QStringLiteral("client_id"), 20);
    q.Post();
    EXPECT_EQ(q.FBNS(QStringLiteral("name")), QStringLiteral("Бета"))
        << ":doc_id2 must not be taken for :doc_id followed by 2";
    EXPECT_EQ(Scalar(QStringLiteral("select client_id from docs where id = 2")).toInt(), 20);

    // Post goes through without an error, but name belongs to clients while the query writes to
    // docs.
    q.SetFBN(QStringLiteral("name"), QStringLiteral("Гамма"));
    q.Post();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from clients where name = 'Гамма'")).toInt(), 0)
        << "a joined table's column is not written";
}

TEST_F(KvbQuery, InsertEditAndDeleteGoToTheTableByItsKey)
{
    auto q = OpenDocs(1);
    q->Append();
    q->FieldByName(QStringLiteral("v")).SetAsString(QStringLiteral("новый"));
    q->FieldByName(QStringLiteral("i")).SetAsInteger(5);
    q->Post();
    const int id = q->FBNI(QStringLiteral("id"));
    EXPECT_EQ(id, 3) << "the generated key comes back into the row";
    EXPECT_EQ(Scalar(QStringLiteral("select v || i from docs where id = 3")).toString(), QStringLiteral("новый5"));

    ASSERT_TRUE(q->Locate(QStringLiteral("id"), 2));
    q->Edit();
    // Clearing a field must write NULL, not 0, and leave the row's other columns alone.
    q->FieldByName(QStringLiteral("i")).Clear();
    q->Post();
    EXPECT_TRUE(Scalar(QStringLiteral("select i is null from docs where id = 2")).toBool());
    EXPECT_EQ(Scalar(QStringLiteral("select b8 from docs where id = 2")).toLongLong(), 9000000000LL)
        << "fields not written keep their values";

    q->Delete();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from docs where id = 2")).toInt(), 0);
    EXPECT_EQ(q->RecordCount(), 2);

    // Another session removes the row this one shows.
    QSqlDatabase other = database().openAnother(QStringLiteral("other"));
    // The deletion runs on a second connection, so the open data set knows nothing of it and still
    // lists row 3. The update then hits no row, and that must be reported instead of passing for a
    // success.
    QSqlQuery(other).exec(QStringLiteral("delete from docs where id = 3"));
    ASSERT_TRUE(q->Locate(QStringLiteral("id"), 3));
    q->SetFBN(QStringLiteral("i"), 6);
    try {
        q->Post();
        // FAIL returns from the test and throws nothing, so reaching it cannot be mistaken for the
        // expected exception.
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Строка для изменения не найдена: возможно, её изменил или удалил другой пользователь"));
    }
    // The failed Post leaves the edit unfinished, so it is cancelled before the deletion is tried
    // on the same row.
    q->Cancel();
    try {
        q->Delete();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Строка для удаления не найдена: возможно, её удалил другой пользователь"));
    }
}

TEST_F(KvbQuery, RowsWithoutTheKeyOrAnyTableCannotBeWritten)
{
    auto q = std::make_unique<TKVBQuery>(db());
    // The query reads from docs but leaves out id, so the row to update cannot be identified, and
    // the message names the missing key field. The later select has no table behind it at all,
    // which is refused at Post as well.
    q->SetSQLText(QStringLiteral("select v from docs order by id"));
    q->Open();
    q->SetFBN(QStringLiteral("v"), QStringLiteral("x"));
    try {
        q->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ключевого поля «id» таблицы «docs» нет в наборе данных"));
    }
    q->Cancel();
    q->Close();
    q->SetSQLText(QStringLiteral("select 1 as one"));
    q->Open();
    q->SetFBN(QStringLiteral("one"), 2);
    EXPECT_THROW(q->Post(), EDatabaseError);
}

TEST_F(KvbQuery, TableWithoutUniqueKeyIsWrittenByTheDeclaredKeyFields)
{
    // The identity column gives line_id distinct values, but nothing declares it unique, so the
    // table offers no key of its own. The two rows differ in line_id alone.
    Exec(QStringLiteral("create table lines (line_id integer generated by default as identity not null, doc integer, "
                        "v varchar(20)); insert into lines (doc, v) values (1, 'a'), (1, 'a')"));
    auto q = std::make_unique<TKVBQuery>(db());
    q->SetSQLText(QStringLiteral("select * from lines order by line_id"));
    q->Open();
    q->SetFBN(QStringLiteral("v"), QStringLiteral("x"));
    try {
        q->Post();
        FAIL() << "without a key two equal rows cannot be told apart";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("У таблицы «lines» нет ключа, по которому записываются изменения"));
    }
    q->Cancel();
    q->Close();

    // With the key declared by hand, in a different case than the column, writing works: row 2
    // gets 'b', the new row receives line_id 3 with v left NULL, and row 1 is deleted. That leaves
    // 2b and 3-.
    q->SetKeyFields(QStringLiteral("LINE_ID"));
    q->Open();
    q->Last();
    q->SetFBN(QStringLiteral("v"), QStringLiteral("b"));
    q->Post();
    q->Append();
    q->SetFBN(QStringLiteral("doc"), 1);
    q->Post();
    EXPECT_EQ(q->FBNI(QStringLiteral("line_id")), 3) << "the identity the insert made comes back into the row";
    q->First();
    q->Delete();
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(line_id || coalesce(v, '-'), ',' order by line_id) from lines"))
                  .toString(),
              QStringLiteral("2b,3-"));
}

TEST_F(KvbQuery, LocateFindsCyrillicKeysIgnoringCase)
{
    Exec(QStringLiteral("update docs set c = 'Ёжик', v = 'Счёт 1' where id = 1"));
    auto q = OpenDocs(2);
    // The server compares citext without regard to case, but Locate does so only when asked. A
    // failed search leaves the cursor where it was, on row 2.
    EXPECT_FALSE(q->Locate(QStringLiteral("c"), QStringLiteral("ёЖИК")));
    EXPECT_EQ(q->FBNI(QStringLiteral("id")), 2);
    // The match lies before the current row, so the search covers the whole set and not just the
    // rows that follow.
    EXPECT_TRUE(q->Locate(QStringLiteral("c"), QStringLiteral("ёЖИК"), loCaseInsensitive));
    EXPECT_EQ(q->FBNI(QStringLiteral("id")), 1);
    q->Next();
    // With loPartialKey the value has to match only the beginning, so СЧЁТ finds 'Счёт 1'.
    EXPECT_TRUE(q->Locate(QStringLiteral("v"), QStringLiteral("СЧЁТ"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(q->FBNI(QStringLiteral("id")), 1);
    EXPECT_TRUE(q->Locate(QStringLiteral("c;n5"), QVariantList{QStringLiteral("мир"), 12}, loCaseInsensitive));
    EXPECT_EQ(q->FBNI(QStringLiteral("id")), 2);
}

TEST_F(KvbQuery, StatementsAnswerRowsAndFailuresCarryTheServerText)
{
    TKVBQuery q(db());
    q.SetSQLText(QStringLiteral("update docs set i = :i where id >= :from"));
    q.ParamByName(QStringLiteral("i")).Value = 3;
    q.ParamByName(QStringLiteral("from")).Value = 1;
    // ExecSQL returns the number of rows changed, here both rows of docs.
    EXPECT_EQ(q.ExecSQL(), 2);

    q.SetSQLText(QStringLiteral("select * from nosuch"));
    try {
        q.Open();
        FAIL();
    } catch (const ESqlError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
        // The message is the server's own sentence without the severity prefix or the statement,
        // so a text raised by a database function, as further down, can be shown as it is.
        EXPECT_EQ(e.message(), QStringLiteral("relation \"nosuch\" does not exist"));
    }
    EXPECT_FALSE(q.Active());

    // The first statement succeeds and the second breaks the primary key. PostgreSQL runs
    // statements sent together as one transaction, so the update is undone too and no row has i =
    // 4.
    q.SetSQLText(QStringLiteral("update docs set i = 4; insert into docs (id) values (1)"));
    try {
        q.ExecSQL();
        FAIL() << "the failure of the second statement must be seen";
    } catch (const ESqlError& e) {
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from docs where i = 4")).toInt(), 0);

    Exec(QStringLiteral("create function fail_now() returns int language plpgsql as $$"
                        " begin raise exception 'Документ заблокирован'; end $$"));
    q.SetSQLText(QStringLiteral("select fail_now()"));
    try {
        q.Open();
        FAIL();
    } catch (const ESqlError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Документ заблокирован"));
        EXPECT_EQ(e.SqlState(), QStringLiteral("P0001"));
    }
}

TEST_F(KvbQuery, RequeryReadsRowsOtherSessionsWrote)
{
    auto q = OpenDocs(1);
    EXPECT_EQ(q->RecordCount(), 2);
    QSqlDatabase other = database().openAnother(QStringLiteral("other"));
    QSqlQuery(other).exec(QStringLiteral("insert into docs (id) values (50)"));
    q->Requery();
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(KvbQuery, RecordCountLabelAndFloatFormats)
{
    // The label is an ordinary QObject, so the count is passed through its "text" property and no
    // widget class is needed. Close empties the text again.
    QObject label;
    auto q = std::make_unique<TKVBQuery>(db());
    q->SetRecCntLabel(&label);
    q->SetSQLText(QStringLiteral("select id, 1.5::float8 as f from docs"));
    q->Open();
    EXPECT_EQ(label.property("text").toString(), QStringLiteral("Найдено:  2"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("f")).DisplayFormat(), QStringLiteral(",0.00;; "));
    EXPECT_EQ(q->FieldByName(QStringLiteral("f")).EditFormat(), QStringLiteral("#.##"));
    EXPECT_EQ(q->FBNF(QStringLiteral("f")), 1.5);
    q->Close();
    EXPECT_EQ(label.property("text").toString(), QString());
    {
        // The label is destroyed while the query still refers to it. The query must then report no
        // label, and the following Open must not write to the old address.
        QObject gone;
        q->SetRecCntLabel(&gone);
    }
    EXPECT_EQ(q->RecCntLabel(), nullptr);
    q->Open();
}

struct VarToSqlCase
{
    const char* name;
    QVariant value;
    const char* expected;
};

TEST(KvbQueryVarToSQL, LiteralsOfEveryKind)
{
    // Doubles are rounded to four decimals without trailing zeros, so 2.123456 gives 2.1235 and
    // 2.0 gives 2. Text loses its outer blanks, has apostrophes doubled and becomes NULL when
    // nothing is left. Booleans are written as 0 and 1. An invalid date and 1899-12-30, the zero
    // point of Delphi dates, both become NULL. A type without a literal form raises an error that
    // names it.
    const VarToSqlCase cases[] = {
        {"null", QVariant(), "NULL"},
        {"integer", -42, "-42"},
        {"64-bit", qint64(9000000000LL), "9000000000"},
        {"double to four decimals", 2.123456, "2.1235"},
        {"whole double", 2.0, "2"},
        {"text with apostrophe and blank", QStringLiteral("O'Brien "), "'O''Brien'"},
        {"Cyrillic", QStringLiteral(" Счёт "), "'Счёт'"},
        {"blank text", QStringLiteral("   "), "NULL"},
        {"false", false, "0"},
        {"true", true, "1"},
        {"date-time", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)), "'20240305 07:08:09.010'"},
        {"date", QDate(2024, 3, 5), "'20240305 00:00:00.000'"},
        {"empty date", QDateTime(), "NULL"},
        {"zero date", QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarToSQL(c.value), QString::fromUtf8(c.expected)) << c.name;
    try {
        VarToSQL(QByteArray("x"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("VarToSQL : VarType QByteArray not supported"));
    }
}

TEST_F(KvbQuery, VarToSqlDateLiteralIsReadByTheServer)
{
    const QString literal = VarToSQL(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10)));
    // The compact date form has to be understood by PostgreSQL itself. Its output drops the
    // trailing zero, so .010 comes back as .01.
    EXPECT_EQ(Scalar(QStringLiteral("select (%1::timestamp)::text").arg(literal)).toString(),
              QStringLiteral("2024-03-05 07:08:09.01"));
}

TEST_F(KvbQuery, SqlLogRecordsStatementsOnlyWhenTheThreadAsks)
{
    TempDir dir;
    const QString logName = dir.file(QStringLiteral("sql.log"));
    TKVBQuery q(db());
    q.SetName(QStringLiteral("qDocs"));
    q.SetSQLText(QStringLiteral("select id from docs\nwhere id = :doc_id"));
    q.ParamByName(QStringLiteral("doc_id")).Value = 2;
    q.Open();
    q.Close();
    EXPECT_FALSE(QFile::exists(logName));

    // File name and switch belong to the thread and not to the query object, which is why they are
    // set through static methods. The earlier Open ran with logging off and must not even create
    // the file.
    TKVBADOQuery::SetThreadSqlLogFileName(logName);
    TKVBADOQuery::SetThreadSqlLogging(true);
    q.Open();
    q.SetSQLText(QStringLiteral("select * from nosuch"));
    q.Close();
    EXPECT_THROW(q.Open(), ESqlError);
    // Finishing also switches logging off for this thread. It comes before the file is read, so
    // that the statement and the error text of the failed Open can be found there.
    TKVBADOQuery::FinishThreadSqlLog();
    EXPECT_FALSE(TKVBADOQuery::ThreadSqlLogging());

    QFile f(logName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("Query Name = qDocs"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Params:")));
    EXPECT_TRUE(log.contains(QStringLiteral("Name: doc_id")));
    EXPECT_TRUE(log.contains(QStringLiteral("where id = :doc_id")));
    EXPECT_TRUE(log.contains(QStringLiteral("relation \"nosuch\" does not exist"))) << log.toStdString();
}

} // namespace
