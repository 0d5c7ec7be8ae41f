/*
 * Checks the text and the size handling of the SQL log under a clock that stands still. The
 * SqlLogTest fixture opens the calling thread's log on a file of its own, counts the header lines
 * and frees the log afterwards; a test calls the LogSql functions and compares body(), the file
 * read back without that header. SqlLogTruncationTest adds cross(), which fills the file to
 * exactly the size at which it is cut. A cut can take the header away, so the truncation tests
 * read the whole file instead of body().
 */
#include "LogTestSupport.h"
#include "TempDir.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/log/LogUtil.h"
#include "core/settings/SystemFoldersLib.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace logtest;

namespace {

// The order of the members matters: dir exists before path is made in it, and clock before
// useClock, which is built on it. Destruction runs the other way round, so the scoped clock goes
// first.
class SqlLogTest : public ::testing::Test
{
protected:
    TempDir dir;
    ManualClock clock{fixedMoment()};
    ScopedClock useClock{clock};
    QString path = dir.file(QStringLiteral("sql/zelt_sql.log"));
    int headerSize = 0;
    void SetUp() override
    {
        GetSqlLog()->SetFileName(path);
        GetSqlLog()->Open();
        // By now the header is in the file and nothing else is, so this count is what body() has
        // to skip.
        headerSize = int(readLines(path).size());
    }
    // The log is freed while dir still exists, as the members are destroyed only after TearDown.
    void TearDown() override { FreeSqlLog(); }
    QStringList body() const { return readLines(path).mid(headerSize); }
};

TEST_F(SqlLogTest, HeaderWithoutSystemLineAndLinesKeepTheirBlanks)
{
    const QStringList header = readLines(path);
    // ASSERT and not EXPECT, since at(4) and at(5) below need these lines to exist.
    ASSERT_EQ(header.size(), 7);
    EXPECT_EQ(header.at(4), stamp() + QString(56, QLatin1Char('=')));
    EXPECT_EQ(header.at(5), stamp() + QStringLiteral("Начато ведение лог-журнала"));
    EXPECT_FALSE(header.join(QLatin1Char('\n')).contains(GetOSVersionText()));
    GetSqlLog()->LogStr(QStringLiteral("select 1  "));
    EXPECT_EQ(body(), QStringList{stamp() + QStringLiteral("select 1  ")});
}

// A plain TEST without the fixture: no file name has been set on this thread's log, so the write
// below has to throw.
TEST(SqlLogPerThread, EveryThreadHasItsOwnLogAndNeedsAFileName)
{
    TSqlLogFile* mine = GetSqlLog();
    EXPECT_EQ(GetSqlLog(), mine);
    TSqlLogFile* other = nullptr;
    // join() ends the thread before other is read. Only the addresses are compared: the thread's
    // log is already freed by then, but mine stays in use throughout, so reused memory cannot make
    // the two equal.
    std::thread([&] {
        other = GetSqlLog();
        FreeSqlLog();
    }).join();
    EXPECT_NE(other, mine);
    try {
        LogSqlCompleted(1, Clock::now());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не указано имя лог-файла"));
    }
    FreeSqlLog();
}

// An input, an output and a result parameter, in this order.
QList<TLogParam> threeParams()
{
    // The fields are name, parameter type, data type and value. The listings below show parameter
    // type 1 as ptInput, 2 as ptOutput and 4 as ptResult, and data type 3 as ftInteger and 6 as
    // ftFloat.
    return {{QStringLiteral("id"), 1, 3, QVariant(15)},
            {QStringLiteral("total"), 2, 6, QVariant(2.5)},
            {QStringLiteral("RETURN_VALUE"), 4, 3, QVariant(0)}};
}

struct FilterCase_LogUtilTest { TSqlParamFilter filter; QStringList lines; };

TEST_F(SqlLogTest, ParameterListingsByFilter)
{
    const QString c = continuation();
    // The number before a parameter is its place in the full list, not among those shown: under
    // pfOutput the only line is numbered 2. The result parameter is listed under pfAll but not
    // under pfOutput.
    const FilterCase_LogUtilTest cases[] = {
        {pfAll,
         {stamp() + QStringLiteral("Params(Name, ParamType, DataType): Value"),
          c + QStringLiteral("1. (id, ptInput, ftInteger): 15"), c + QStringLiteral("2. (total, ptOutput, ftFloat): 2.5"),
          c + QStringLiteral("3. (RETURN_VALUE, ptResult, ftInteger): 0")}},
        {pfInput,
         {stamp() + QStringLiteral("Input Params(Name, ParamType, DataType): Value"),
          c + QStringLiteral("1. (id, ptInput, ftInteger): 15")}},
        {pfOutput,
         {stamp() + QStringLiteral("Output Params(Name, ParamType, DataType): Value"),
          c + QStringLiteral("2. (total, ptOutput, ftFloat): 2.5")}},
    };
    for (const auto& f : cases) {
        // The cases share one log, so each compares only what was added behind the lines already
        // there.
        const int before = int(body().size());
        LogSqlParams(threeParams(), f.filter);
        EXPECT_EQ(body().mid(before), f.lines) << "filter " << f.filter;
    }
    const int before = int(body().size());
    // Two ways to have nothing to show: an empty list, and an input parameter alone under the
    // output filter.
    LogSqlParams({}, pfAll);
    LogSqlParams({{QStringLiteral("id"), 1, 3, QVariant(1)}}, pfOutput);
    EXPECT_EQ(int(body().size()), before) << "nothing to list, not even the heading";
}

TEST_F(SqlLogTest, NullAndBlobValues)
{
    // A QVariant built from a QMetaType is a null that still has a type. The integer null reads
    // Null, while the nulls under data types 15 and 31 read [NULL Blob], although 31 itself is
    // listed as ftUnknown. The bytes of a filled blob are not written, only [Blob].
    const QList<TLogParam> params{
        {QStringLiteral("doc"), 1, 15, QVariant(QMetaType::fromType<QByteArray>())},
        {QStringLiteral("n"), 1, 3, QVariant(QMetaType::fromType<int>())},
        {QStringLiteral("body"), 1, 15, QVariant(QByteArray("\x01\x02"))},
        {QStringLiteral("clob"), 1, 31, QVariant(QMetaType::fromType<QString>())},
        {QStringLiteral("d"), 1, 11, QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))},
    };
    LogSqlParams(params);
    const QString c = continuation();
    EXPECT_EQ(body().mid(1), (QStringList{c + QStringLiteral("1. (doc, ptInput, ftBlob): [NULL Blob]"),
                                          c + QStringLiteral("2. (n, ptInput, ftInteger): Null"),
                                          c + QStringLiteral("3. (body, ptInput, ftBlob): [Blob]"),
                                          c + QStringLiteral("4. (clob, ptInput, ftUnknown): [NULL Blob]"),
                                          c + QStringLiteral("5. (d, ptInput, ftDateTime): 02.01.2024 03:04:05")}));
}

TEST_F(SqlLogTest, StatementEntry)
{
    // The SQL text mixes CR LF and LF: both end a line, blanks before them stay, and the final CR
    // LF adds no empty line. Its first line gets the stamp, the others the continuation indent.
    // The macro ORDER has a null value and is listed as null.
    LogSqlStatement(QStringLiteral("qryDocs"), QStringLiteral("Begin SessionCommit..."), QStringLiteral("public"),
                    {{QStringLiteral("P0"), 1, 1, QVariant(QStringLiteral("КВБ"))}},
                    {{QStringLiteral("WHERE"), QStringLiteral("id > 0")}, {QStringLiteral("ORDER"), QString()}},
                    QStringLiteral("select *  \r\nfrom docs\nwhere %WHERE\r\n"));
    // With the rest empty, the entry shrinks to the blank stamped line and the title: no schema,
    // parameters, macros or SQL, and the missing name is written as (no Name).
    LogSqlStatement(QString(), QStringLiteral("SessionCommit Completed"), QString(), {}, {}, QString());
    const QString c = continuation();
    const QStringList expected{
        stamp(),
        stamp() + QStringLiteral("Begin SessionCommit..., Query Name = qryDocs, Query Schema = \"public\""),
        stamp() + QStringLiteral("Params(Name, ParamType, DataType): Value"),
        c + QStringLiteral("1. (P0, ptInput, ftString): КВБ"),
        stamp() + QStringLiteral("Macros( Name ): Value"),
        c + QStringLiteral("1. ( WHERE ): id > 0"),
        c + QStringLiteral("2. ( ORDER ): null"),
        stamp() + QStringLiteral("select *  "),
        c + QStringLiteral("from docs"),
        c + QStringLiteral("where %WHERE"),
        stamp(),
        stamp() + QStringLiteral("SessionCommit Completed, Query Name = (no Name)"),
    };
    EXPECT_EQ(body(), expected);
}

TEST_F(SqlLogTest, ProcedureCallEntry)
{
    // The list alternates names and values, and the data type follows from the value: 42 gives
    // ftInteger, 1.5 gives ftFloat, and a null string gives ftWideString with null as its text.
    LogSqlProcCall(QStringLiteral("ses"), QStringLiteral("EXEC KvbOraSessionPROC"), QString(),
                   {QStringLiteral("p_id"), 42, QStringLiteral("p_name"), QString(), QStringLiteral("p_sum"), 1.5},
                   QStringLiteral("call p(:p_id)"));
    // A name with no value after it makes no pair, so not even the Params: heading is written.
    LogSqlProcCall(QStringLiteral("ses"), QStringLiteral("EXEC KvbOraSessionSQL..."), QString(),
                   {QStringLiteral("lonely")}, QStringLiteral("commit"));
    const QString c = continuation();
    const QStringList expected{
        stamp(),
        stamp() + QStringLiteral("EXEC KvbOraSessionPROC, Query Name = ses"),
        stamp() + QStringLiteral("Params:"),
        c + QStringLiteral("1. Name: p_id, ParamType: ptUnknown, DataType: ftInteger, Value: 42"),
        c + QStringLiteral("2. Name: p_name, ParamType: ptUnknown, DataType: ftWideString, Value: null"),
        c + QStringLiteral("3. Name: p_sum, ParamType: ptUnknown, DataType: ftFloat, Value: 1.5"),
        stamp() + QStringLiteral("call p(:p_id)"),
        stamp(),
        stamp() + QStringLiteral("EXEC KvbOraSessionSQL..., Query Name = ses"),
        stamp() + QStringLiteral("commit"),
    };
    EXPECT_EQ(body(), expected);
}

// fetchCount stands before fetchedRow here and in the call, but the log prints the fetched row
// first, as Fetch. The 7 and 4 of "all counted" therefore come out as Fetch: 4, FetchCount: 7.
struct CompletedCase { const char* name; int affected, current, fetchCount, fetchedRow; qint64 ms; const char* line; };

TEST_F(SqlLogTest, CompletionLines)
{
    // A counter of 0 is left out, and when all four are 0 the line says rows Count: 0. The
    // long-query mark needs more than 5 s: 5000 ms goes without it, 5001 ms has it.
    const CompletedCase cases[] = {
        {"fetched row only", 0, 0, 0, 5, 1250, "--> Completed in: 00:00:01.250, rows Fetch: 5"},
        {"nothing counted", 0, 0, 0, 0, 0, "--> Completed in: 00:00:00.000, rows Count: 0"},
        {"all counted", 3, 2, 7, 4, 10, "--> Completed in: 00:00:00.010, rows Affected: 3, Current: 2, Fetch: 4, FetchCount: 7"},
        {"exactly 5 s", 1, 0, 0, 0, 5000, "--> Completed in: 00:00:05.000, rows Affected: 1"},
        {"just over 5 s", 1, 0, 0, 0, 5001, "--> *** LONG QUERY *** Completed in: 00:00:05.001, rows Affected: 1"},
        {"6 s", 1, 0, 0, 0, 6000, "--> *** LONG QUERY *** Completed in: 00:00:06.000, rows Affected: 1"},
    };
    for (const auto& c : cases) {
        // As the clock stands still, a start that lies ms before the fixed moment gives exactly
        // that duration.
        const QDateTime start = fixedMoment().addMSecs(-c.ms);
        LogSqlCompletedEx(c.affected, c.current, c.fetchCount, start, c.fetchedRow);
        EXPECT_EQ(body().last(), stamp() + QString::fromUtf8(c.line)) << c.name;
    }
    // 61001 ms is 1 min 1 s 1 ms. This shorter form carries no long-query mark even past 5 s.
    LogSqlCompleted(3, fixedMoment().addMSecs(-61001));
    EXPECT_EQ(body().last(), stamp() + QStringLiteral("--> Completed in: 00:01:01.001, rows affected: 3"));
}

TEST_F(SqlLogTest, SwitchedOffNothingIsWritten)
{
    SetSqlLogEnabled(false);
    LogSqlStatement(QStringLiteral("q"), QStringLiteral("t"), QString(), threeParams(), {}, QStringLiteral("select 1"));
    LogSqlProcCall(QStringLiteral("q"), QStringLiteral("t"), QString(), {QStringLiteral("a"), 1}, QStringLiteral("x"));
    LogSqlParams(threeParams());
    LogSqlCompleted(1, Clock::now());
    LogSqlCompletedEx(1, 1, 1, Clock::now(), 1);
    // Switching on again does not disturb the check, since body() only reads the file.
    SetSqlLogEnabled(true);
    EXPECT_TRUE(body().isEmpty());
}

// Truncation at a limit of 1 KB: a line that leaves the file at 2048 bytes or more cuts it.
class SqlLogTruncationTest : public SqlLogTest
{
protected:
    TSqlLogFile* log() const { return GetSqlLog(); }
    // Writes one line that brings the file to exactly 2048 bytes. Besides padding and text a line
    // takes 24 bytes for the stamp with its tab and 2 for CR LF, so "second" in an empty file is
    // padded with 2048 - 24 - 2 - 6 = 2016 letters. Sizes are UTF-8 bytes, as a Cyrillic letter
    // takes two.
    void cross(const QString& text)
    {
        const qint64 pad = 2048 - QFileInfo(path).size() - stamp().toUtf8().size() - 2 - text.toUtf8().size();
        // A failure here leaves cross() only; the calling test goes on.
        ASSERT_GE(pad, 0);
        log()->LogStr(QString(pad, QLatin1Char('x')) + text);
    }
};

TEST_F(SqlLogTruncationTest, NoShareKeptEmptiesTheLogWithoutMarker)
{
    log()->SetMaxLogSize(1);
    cross(QStringLiteral("end"));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    log()->LogStr(QStringLiteral("next"));
    // The whole file is compared: the header went with the rest and is not written again.
    EXPECT_EQ(readLines(path), QStringList{stamp() + QStringLiteral("next")});
}

TEST_F(SqlLogTruncationTest, AShareOfTheEndIsKeptBehindAMarker)
{
    log()->SetPercentsPreservedWhenTruncate(50);   // keeps (50 * 1024 div 100) * 1 = 512 bytes
    log()->SetMaxLogSize(1);
    // A line of two-byte letters arranged so that the cut (byte 2048 - 512) falls inside a letter.
    const qint64 s0 = QFileInfo(path).size();
    // Makes the file size odd: the line adds 26 bytes plus the x's, so an even s0 grows by 27 and
    // an odd one by 28.
    log()->LogStr(QString(s0 % 2 == 0 ? 1 : 2, QLatin1Char('x')));
    const qint64 s1 = QFileInfo(path).size();
    ASSERT_EQ(s1 % 2, 1);
    // s1 is odd, so the division drops a half and the line ends at byte 1599. Its letters start at
    // s1 + 24, an odd offset, which makes byte 1536 the second half of a letter.
    log()->LogStr(QString(int((1600 - s1 - 26) / 2), QChar(0x0436)));   // "ж"
    ASSERT_EQ((1536 - s1 - 24) % 2, 1);
    // The bookmark is set at 1599, behind the cut. In the shortened file its line starts at 14 +
    // 1599 - 1537 = 76, so the bookmark has to move along.
    log()->SetBookmark();
    log()->LogStr(QStringLiteral("bookmarked"));
    cross(QStringLiteral("вжик"));

    const QByteArray kept = readBytes(path);
    ASSERT_TRUE(kept.startsWith("Truncated...\r\n"));
    // Behind the 14 bytes of the marker the text starts at old offset 1537 instead of 1536, which
    // leaves 2048 - 1537 = 511 bytes.
    const QByteArray tail = kept.mid(14);
    EXPECT_EQ(tail.size(), 511) << "the cut moves past the half letter";
    // Half a letter would decode to a replacement character and encode back to other bytes.
    EXPECT_EQ(QString::fromUtf8(tail).toUtf8(), tail) << "no character is cut in half";
    EXPECT_TRUE(tail.endsWith(QStringLiteral("вжик\r\n").toUtf8()));

    // The bookmark still marks the line written after it.
    const QString block = dir.file(QStringLiteral("block.txt"));
    log()->SaveMarkedBlock(block, nullptr);
    EXPECT_TRUE(readBytes(block).startsWith(" " + (stamp() + QStringLiteral("bookmarked\r\n")).toUtf8()));
}

TEST_F(SqlLogTruncationTest, AShortLogKeepsEverythingWhenTheLimitIsLowered)
{
    log()->SetPercentsPreservedWhenTruncate(50);
    log()->SetMaxLogSize(100);
    const QByteArray before = readBytes(path);
    log()->SetMaxLogSize(10);   // keeps 5120 bytes: more than there is
    // Comparing the bytes also shows that no marker was put in front.
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(SqlLogTruncationTest, AllKeptGoesToADatedCopyAndASecondCopyDoesNotReplaceIt)
{
    log()->SetPercentsPreservedWhenTruncate(100);
    log()->SetMaxLogSize(1);
    cross(QStringLiteral("first"));
    // The copy is named after the clock's date and time. The clock does not move, so the second
    // copy meets a name already taken and gets _1.
    const QString copy = dir.file(QStringLiteral("sql/zelt_sql_05-03-2024_14-07-09.log"));
    EXPECT_TRUE(readLines(copy).last().endsWith(QStringLiteral("first")));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    cross(QStringLiteral("second"));
    const QString second = dir.file(QStringLiteral("sql/zelt_sql_05-03-2024_14-07-09_1.log"));
    EXPECT_TRUE(readLines(copy).last().endsWith(QStringLiteral("first")));
    EXPECT_TRUE(readLines(second).last().endsWith(QStringLiteral("second")));
    // The log itself and its two copies.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("sql"))).entryList(QDir::Files).size(), 3);
}

} // namespace
