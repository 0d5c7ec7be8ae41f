/*
 * Checks the functions that turn values into pieces of SQL, first by the exact text they give and
 * then by what the database makes of it. The tables of dates and texts are shared by both halves,
 * so a row added there is tested as a string and also sent to the server. The tests that need a
 * connection build on DatabaseTest and run their statements through two small helpers, which
 * report the SQL and the server's message on failure.
 */
#include "core/Exceptions.h"
#include "core/data/SqlDialect.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

// Builds a date-time in one call to keep the tables readable; milliseconds matter only to the rows
// that show them being cut off.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// One value with both literals expected for it. The database tests cut the date and time out of
// these strings by position, so a new row has to keep the same layout or be exactly NULL.
struct LiteralCase
{
    const char* name;
    QVariant value;
    const char* date;     // DateToSQL
    const char* dateTime; // DateTimeToSQL
};

// Built on first use: QDate and friends are not to be made before main.
const std::vector<LiteralCase>& literalCases()
{
    // Fractions of a second are cut, not rounded: 23:59:59.999 on 31 December stays 23:59:59,
    // where rounding would move it into the next year. An empty text counts as no date and gives
    // NULL.
    static const std::vector<LiteralCase> cases = {
        {"no value", QVariant(), "NULL", "NULL"},
        {"null date", QVariant(QDate()), "NULL", "NULL"},
        {"null date-time", QVariant(QDateTime()), "NULL", "NULL"},
        {"empty text", QVariant(QString()), "NULL", "NULL"},
        {"bare date", QVariant(QDate(2024, 1, 31)), "date '2024-01-31'", "timestamp '2024-01-31 00:00:00'"},
        {"milliseconds dropped", QVariant(at(2024, 3, 5, 9, 5, 9, 750)), "date '2024-03-05'",
         "timestamp '2024-03-05 09:05:09'"},
        {"last moment of a day stays in it", QVariant(at(2023, 12, 31, 23, 59, 59, 999)), "date '2023-12-31'",
         "timestamp '2023-12-31 23:59:59'"},
        {"afternoon in 24 hours", QVariant(at(2006, 4, 25, 13, 7, 0)), "date '2006-04-25'",
         "timestamp '2006-04-25 13:07:00'"},
        {"year of another century", QVariant(at(1945, 5, 9, 0, 43, 0)), "date '1945-05-09'",
         "timestamp '1945-05-09 00:43:00'"},
        {"leap day", QVariant(QDate(2024, 2, 29)), "date '2024-02-29'", "timestamp '2024-02-29 00:00:00'"},
        {"first year", QVariant(QDate(1, 1, 1)), "date '0001-01-01'", "timestamp '0001-01-01 00:00:00'"},
        {"ISO date text", QVariant(QStringLiteral("2024-01-31")), "date '2024-01-31'",
         "timestamp '2024-01-31 00:00:00'"},
        {"ISO date-time text", QVariant(QStringLiteral("2024-01-31T09:05:07")), "date '2024-01-31'",
         "timestamp '2024-01-31 09:05:07'"},
    };
    return cases;
}

TEST(SqlDialect, DateAndDateTimeLiterals)
{
    for (const auto& c : literalCases()) {
        EXPECT_EQ(DateToSQL(c.value), QString::fromLatin1(c.date)) << c.name;
        EXPECT_EQ(DateTimeToSQL(c.value), QString::fromLatin1(c.dateTime)) << c.name;
    }
}

// A value that must be refused, with the message expected from DateToSQL and from DateTimeToSQL.
// The two are kept apart because their wording differs for texts.
struct BadValue
{
    const char* name;
    QVariant value;
    const char* dateError;
    const char* dateTimeError;
};

TEST(SqlDialect, ValuesThatAreNoDatesAreRefusedWithTheirText)
{
    // Texts are named as a date or as a date and time, depending on the function. The number and
    // the year 10000 give the same message from both, even when a date-time was asked for.
    const BadValue cases[] = {
        {"not a date", QVariant(QStringLiteral("abc")), "'abc' is not a valid date",
         "'abc' is not a valid date and time"},
        {"no such day", QVariant(QStringLiteral("2024-02-30")), "'2024-02-30' is not a valid date",
         "'2024-02-30' is not a valid date and time"},
        {"a number", QVariant(45000), "Could not convert variant of type (int) into type (Date)",
         "Could not convert variant of type (int) into type (Date)"},
        {"year out of range", QVariant(QDate(10000, 1, 1)), "'10000-01-01' is not a valid date",
         "'10000-01-01' is not a valid date"},
    };
    for (const auto& c : cases) {
        try {
            DateToSQL(c.value);
            // Records the failure without leaving the test, so the remaining rows are still tried.
            // An exception of another type isn't caught here and fails the test as well.
            ADD_FAILURE() << c.name << ": DateToSQL accepted it";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.dateError)) << c.name;
        }
        try {
            DateTimeToSQL(c.value);
            ADD_FAILURE() << c.name << ": DateTimeToSQL accepted it";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.dateTimeError)) << c.name;
        }
    }
}

// The two switches are passed on to SQLEscape: doubleQuoteMode selects which kind of quote is
// doubled, and collapseBlanks turns a run of blanks into one.
struct EscapeCase
{
    const char* name;
    const char* text;
    bool doubleQuoteMode;
    bool collapseBlanks;
    const char* expected;
};

TEST(SqlDialect, EscapeForATextBetweenApostrophes)
{
    // Without collapsing, each line break character becomes a blank of its own, so \r\n gives two.
    // With it, the blanks, \r and \n between a and b shrink to one. In double quote mode the
    // apostrophe in it's stays single.
    const EscapeCase cases[] = {
        {"apostrophe doubled", "O'Brien", false, false, "O''Brien"},
        {"every apostrophe", "''x'", false, false, "''''x''"},
        {"line breaks become blanks", "a\r\nb\nc", false, false, "a  b c"},
        {"blanks collapsed on request", "a \r\n  b   c", false, true, "a b c"},
        {"double quotes instead", "say \"hi\" it's", true, false, "say \"\"hi\"\" it's"},
        {"backslash kept", "C:\\temp\\", false, false, "C:\\temp\\"},
        {"empty", "", false, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQLEscape(QString::fromUtf8(c.text), c.doubleQuoteMode, c.collapseBlanks),
                  QString::fromUtf8(c.expected))
            << c.name;
}

// A value and the complete literal expected from TextToSQL, enclosing apostrophes included.
struct TextCase_SqlDialectTest
{
    const char* name;
    QVariant value;
    const char* literal;
};

const std::vector<TextCase_SqlDialectTest>& textCases()
{
    // Differs from the dates above in that an empty text stays a text and gives '', while only the
    // null value gives NULL. It differs from SQLEscape in that line breaks are kept. In the last
    // row the doubled apostrophe keeps the rest of the statement inside the literal.
    static const std::vector<TextCase_SqlDialectTest> cases = {
        {"null", QVariant(), "NULL"},
        {"empty text is a text", QVariant(QStringLiteral("")), "''"},
        {"apostrophe", QVariant(QStringLiteral("O'Brien")), "'O''Brien'"},
        {"backslashes are plain", QVariant(QStringLiteral("C:\\temp\\")), "'C:\\temp\\'"},
        {"line breaks kept", QVariant(QStringLiteral("a\r\nb")), "'a\r\nb'"},
        {"Cyrillic", QVariant(QStringLiteral("Ёлки-палки «ООО»")), "'Ёлки-палки «ООО»'"},
        {"statement inside", QVariant(QStringLiteral("x'); drop table t; --")), "'x''); drop table t; --'"},
    };
    return cases;
}

TEST(SqlDialect, TextLiterals)
{
    for (const auto& c : textCases())
        EXPECT_EQ(TextToSQL(c.value), QString::fromUtf8(c.literal)) << c.name;
}

// ---- the same texts read back by the server ----

class SqlDialectDatabase : public DatabaseTest
{
protected:
    // Takes whatever may follow the word select, a from clause included, and returns the first
    // column of the first row.
    QVariant selectOne(const QString& expression)
    {
        QSqlQuery q(db());
        const QString sql = QStringLiteral("select ") + expression;
        if (!q.exec(sql) || !q.next()) {
            // The failure is recorded before the null value is returned, so a broken statement
            // can't pass for an expected NULL.
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return QVariant();
        }
        return q.value(0);
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        // The assertion leaves only this helper; the calling test is marked as failed but carries
        // on with its next line.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
};

TEST_F(SqlDialectDatabase, DateLiteralsReadBackAsTheSameDay)
{
    for (const auto& c : literalCases()) {
        const QVariant v = selectOne(DateToSQL(c.value));
        if (QLatin1String(c.date) == QLatin1String("NULL")) {
            EXPECT_TRUE(v.isNull()) << c.name;
            continue;
        }
        // In date '2024-01-31' the day starts at position 6, after the word, a blank and the
        // apostrophe, and is 10 characters long.
        const QDate expected = QDate::fromString(QString::fromLatin1(c.date).mid(6, 10), Qt::ISODate);
        EXPECT_EQ(v.toDate(), expected) << c.name;
        // SQLDateText wraps any SQL expression, here the literal itself; 2024-01-31 has to come
        // back as the text 31.01.2024.
        EXPECT_EQ(selectOne(SQLDateText(DateToSQL(c.value))).toString(), expected.toString(QStringLiteral("dd.MM.yyyy")))
            << c.name;
    }
}

TEST_F(SqlDialectDatabase, DateTimeLiteralsReadBackToTheWholeSecond)
{
    exec(QStringLiteral("create table stamps (id int primary key, at timestamp)"));
    int id = 0;
    for (const auto& c : literalCases()) {
        ++id;
        // Goes through a stored column and not a bare select, so the literal is also tried as an
        // inserted value. The running id lets the next statement fetch exactly this row.
        exec(QStringLiteral("insert into stamps (id, at) values (%1, %2)").arg(id).arg(DateTimeToSQL(c.value)));
        const QVariant v = selectOne(QStringLiteral("at from stamps where id = %1").arg(id));
        if (QLatin1String(c.dateTime) == QLatin1String("NULL")) {
            EXPECT_TRUE(v.isNull()) << c.name;
            continue;
        }
        // In timestamp '2024-01-31 09:05:07' the value starts at position 11 and is 19 characters
        // long.
        const QDateTime expected =
            QDateTime::fromString(QString::fromLatin1(c.dateTime).mid(11, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Guards the comparison: a row whose layout doesn't fit the cut would give an invalid
        // expected value.
        ASSERT_TRUE(expected.isValid()) << c.name;
        const QDateTime read = v.toDateTime();
        // Date and time are compared separately, so a time zone attached to the value read plays
        // no part.
        EXPECT_EQ(read.date(), expected.date()) << c.name;
        EXPECT_EQ(read.time(), expected.time()) << c.name;
    }
}

TEST_F(SqlDialectDatabase, DateTextIsDayMonthYearAndKeepsNull)
{
    exec(QStringLiteral("create table docs (doc_date timestamp)"));
    // One row with a time of day, which must vanish from the text, and one NULL, which must stay
    // NULL and not become an empty text.
    exec(QStringLiteral("insert into docs values (%1), (NULL)").arg(DateTimeToSQL(at(2024, 1, 5, 17, 30, 0))));
    QSqlQuery q(db());
    // Sorting NULL last fixes the order of the two rows, on which the checks below rely.
    ASSERT_TRUE(q.exec(QStringLiteral("select %1 from docs d order by d.doc_date nulls last")
                           .arg(SQLDateText(QStringLiteral("d.doc_date")))));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("05.01.2024"));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
}

TEST_F(SqlDialectDatabase, UpperFunctionRaisesCyrillic)
{
    // SQLUpperFunc gives just the function's name, so the caller adds the parentheses. Ä is there
    // to show that letters outside both ASCII and Cyrillic are raised too.
    EXPECT_EQ(selectOne(QStringLiteral("%1('ёлка Ärger abc')").arg(SQLUpperFunc())).toString(),
              QStringLiteral("ЁЛКА ÄRGER ABC"));
}

TEST_F(SqlDialectDatabase, NowIsTheStatementsTimeNotTheTransactionsStart)
{
    // Alone, a statement is its own transaction: both times agree.
    EXPECT_TRUE(selectOne(SQLNow() + QStringLiteral(" = localtimestamp")).toBool());

    // Inside a transaction localtimestamp stands still at its start. The extra select puts a
    // statement between that start and the comparison, so the time given by SQLNow has to be
    // later.
    ASSERT_TRUE(db().transaction());
    selectOne(QStringLiteral("1"));
    EXPECT_TRUE(selectOne(SQLNow() + QStringLiteral(" > localtimestamp")).toBool());
    // Ends the transaction so that it doesn't stay open on the connection; nothing was written in
    // it.
    db().rollback();
}

TEST_F(SqlDialectDatabase, TextLiteralsReadBackUnchanged)
{
    exec(QStringLiteral("create table t (id int primary key, txt text)"));
    int id = 0;
    for (const auto& c : textCases()) {
        ++id;
        // The text is filled in last: a percent sign with a digit inside it would otherwise be
        // taken for a placeholder by the next arg call.
        exec(QStringLiteral("insert into t (id, txt) values (%1, %2)").arg(id).arg(TextToSQL(c.value)));
        const QVariant v = selectOne(QStringLiteral("txt from t where id = %1").arg(id));
        if (c.value.isNull())
            EXPECT_TRUE(v.isNull()) << c.name;
        else
            EXPECT_EQ(v.toString(), c.value.toString()) << c.name;
    }
    // One row per case has to be there at the end, which also shows that the text containing drop
    // table was stored and not carried out.
    EXPECT_EQ(selectOne(QStringLiteral("count(*) from t")).toInt(), id);
}

TEST_F(SqlDialectDatabase, EscapedTextBetweenApostrophesReadsBack)
{
    // Holds apostrophes, a backslash and Cyrillic but no line breaks, since SQLEscape turns those
    // into blanks and the text would not read back the same.
    const QString text = QStringLiteral("O'Brien \\ «Рога и копыта» ''");
    EXPECT_EQ(selectOne(QStringLiteral("'%1'").arg(SQLEscape(text))).toString(), text);
}

} // namespace
