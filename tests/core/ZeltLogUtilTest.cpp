/*
 * Checks TLogFile down to the bytes on disk: header and footer, how a line is stamped, trimmed,
 * wrapped or continued, the copying of file content and query parameters, bookmarks, and zipping
 * once the size limit is passed. The fixture freezes the clock, so stamps, byte counts and archive
 * names can be written out as expected values. Tests that call openLog note the length of the
 * header and then compare only what follows it through body(). The last tests cover the trace
 * handler, which writes to the log that the calling thread has registered.
 */
#include "LogTestSupport.h"
#include "TempDir.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/text/MiscUtil.h"
#include "core/settings/SystemFoldersLib.h"
#include "core/log/ZeltLogUtil.h"
#include "core/files/ZipUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

using namespace logtest;

namespace {

// The log is left to the test or to a derived fixture, since several tests depend on when it is
// opened or destroyed. path lies in dir, so dir must stay declared above it.
class LogFileTest : public ::testing::Test
{
protected:
    TempDir dir;
    ManualClock clock{fixedMoment()};
    ScopedClock useClock{clock};
    QString path = dir.file(QStringLiteral("logs/zelt.log"));

    QStringList lines() const { return readLines(path); }
    // The log's lines after its header.
    QStringList body() const { return lines().mid(headerSize); }
    // Stays 0 until openLog is called, and body() then returns the header lines too.
    int headerSize = 0;
    void openLog(TLogFile& log)
    {
        log.SetFileName(path);
        // Opened explicitly so that the header is written now and not together with the first
        // line, which would then be counted as part of it.
        log.Open();
        headerSize = int(lines().size());
    }
    // Writes one line of x's so that the file ends up exactly `size` bytes long.
    void writeUpTo(TLogFile& log, qint64 size)
    {
        const qint64 now = QFileInfo(path).size();
        // The 2 is for CR LF. With 400 bytes in the file and a 24-character stamp, a target of
        // 2047 gives a text of 1621 x's, one byte each.
        const qint64 text = size - now - stamp().size() - 2;
        ASSERT_GE(text, 0) << "the log is already " << now << " bytes";
        log.LogStr(QString(text, QLatin1Char('x')));
        // Because of this check the helper cannot be used for a size at which the log is zipped:
        // the file would be empty by now.
        ASSERT_EQ(QFileInfo(path).size(), size);
    }
};

TEST_F(LogFileTest, HeaderAndFooterLines)
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QString built = QFileInfo(exe).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    const QString rule(56, QLatin1Char('='));
    // Given with commas and expected in the header with dots, as 4.12.0.7.
    QCoreApplication::setApplicationVersion(QStringLiteral("4,12,0,7"));
    {
        // The inner block ends the log's life, and its destructor writes the closing lines before
        // the file is read.
        TLogFile log;
        log.SetFileName(path);
        log.LogStr(QStringLiteral("первая строка"));
    }
    // The version belongs to the whole process. It is cleared before the comparison, so that even
    // a failure here leaves none behind for tests that expect a header without it.
    QCoreApplication::setApplicationVersion(QString());
    const QStringList expected{
        stamp(), stamp() + exe, stamp() + rule, stamp() + QStringLiteral("Версия сборки: 4.12.0.7"),
        stamp() + QStringLiteral("Дата сборки: ") + built, stamp() + rule, stamp() + GetOSVersionText(),
        stamp() + QStringLiteral("Начато ведение лог-журнала"), stamp(),
        stamp() + QStringLiteral("первая строка"),
        stamp(), stamp() + QStringLiteral("Закончено ведение лог-журнала"), stamp() + exe, stamp()};
    EXPECT_EQ(lines(), expected);
    EXPECT_TRUE(readBytes(path).endsWith("\r\n"));
}

TEST_F(LogFileTest, NoVersionLineWithoutAProgramVersion)
{
    TLogFile log;
    openLog(log);
    for (const QString& line : lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Версия сборки"))) << line.toStdString();
    // The full header has nine lines, from the first empty stamp to the second one. Without the
    // version line eight are left.
    EXPECT_EQ(lines().size(), 8);
}

// keepBlanks selects LogStr2 in place of LogStr. expected is the whole line, with the stamp or the
// continuation indent in front.
struct LineCase { const char* name; bool keepBlanks; QString text; QString expected; };

TEST_F(LogFileTest, LineForms)
{
    // A leading ^-^ is removed and puts the continuation indent where the stamp would be. All
    // three characters are needed, so ^-x is ordinary text. LogStr cuts blanks and control
    // characters such as tab and \x01 from the end of a stamped line, but leaves a continuation
    // line as it is.
    const LineCase cases[] = {
        {"continuation", false, QStringLiteral("^-^ERROR: нет"), continuation() + QStringLiteral("ERROR: нет")},
        {"continuation keeps its blanks", false, QStringLiteral("^-^x  "), continuation() + QStringLiteral("x  ")},
        {"bare mark", false, QStringLiteral("^-^"), continuation()},
        {"two characters of the mark", false, QStringLiteral("^-x"), stamp() + QStringLiteral("^-x")},
        {"trailing blanks trimmed", false, QStringLiteral("текст  \t\x01"), stamp() + QStringLiteral("текст")},
        {"trailing blanks kept", true, QStringLiteral("текст  "), stamp() + QStringLiteral("текст  ")},
        {"leading blanks kept", false, QStringLiteral("  a"), stamp() + QStringLiteral("  a")},
        {"empty", false, QString(), stamp()},
    };
    TLogFile log;
    openLog(log);
    for (const auto& c : cases) {
        if (c.keepBlanks)
            log.LogStr2(c.text);
        else
            log.LogStr(c.text);
        EXPECT_EQ(lines().last(), c.expected) << c.name;
    }
    // UTF-8 on disk, CR LF after every line.
    EXPECT_TRUE(readBytes(path).endsWith(QStringLiteral("текст  \r\n05.03.2024 14:07:09.042\t  a\r\n").toUtf8()
                                             + QByteArray("05.03.2024 14:07:09.042\t\r\n")));
}

struct NameCase_ZeltLogUtilTest { const char* given; const char* expected; };

TEST(LogFileName, ExtensionLogAddedOnlyWhenMissing)
{
    // Only the last part of the path counts: the dot in log.d is no extension, while the bare dot
    // of "zelt." is enough to keep .log from being added. An empty name stays empty and does not
    // become ".log".
    const NameCase_ZeltLogUtilTest cases[] = {
        {"/var/log/zelt", "/var/log/zelt.log"},
        {"/var/log/zelt.txt", "/var/log/zelt.txt"},
        {"/var/log.d/zelt", "/var/log.d/zelt.log"},
        {"zelt.", "zelt."},
        {"", ""},
    };
    for (const auto& c : cases) {
        TLogFile log;
        // Setting the name of a closed log opens nothing, so these paths need not exist.
        log.SetFileName(QString::fromUtf8(c.given));
        EXPECT_EQ(log.FileName(), QString::fromUtf8(c.expected)) << c.given;
    }
}

TEST_F(LogFileTest, RenamingAnOpenLogClosesTheOldFileAndOpensTheNew)
{
    TLogFile log;
    openLog(log);
    // Given without an extension, so the new file is read below as second.log.
    const QString second = dir.file(QStringLiteral("other/second"));
    log.SetFileName(second);
    EXPECT_EQ(lines().at(lines().size() - 3), stamp() + QStringLiteral("Закончено ведение лог-журнала"));
    log.LogStr(QStringLiteral("дальше"));
    const QStringList moved = readLines(second + QStringLiteral(".log"));
    // The program path is the second header line, so finding it here shows that the new file got a
    // header of its own.
    EXPECT_EQ(moved.at(1), stamp() + QCoreApplication::applicationFilePath());
    EXPECT_EQ(moved.last(), stamp() + QStringLiteral("дальше"));
}

TEST_F(LogFileTest, NoFileNameRaisesOnFirstWrite)
{
    TLogFile log;
    // The first pass opens the log through a write and the second through Open(). The second also
    // shows that a failed attempt does not change the outcome of the next.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                log.LogStr(QStringLiteral("x"));
            else
                log.Open();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Не указано имя лог-файла"));
        }
    }
    EXPECT_FALSE(log.Active());
}

TEST(LogFileSettings, PercentsAbove100AreRefusedAndTheOldValueKept)
{
    TLogFile log;
    // Set first, so that finding 40 at the end proves the refused value was never stored.
    log.SetPercentsPreservedWhenTruncate(40);
    try {
        log.SetPercentsPreservedWhenTruncate(101);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Value of PercentsPreservedWhenTruncate must be between 0 and 100"));
    }
    EXPECT_EQ(log.PercentsPreservedWhenTruncate(), 40);
    // These are the defaults of a plain TLogFile: no limit and no zipping, where TZeltLogFile
    // starts with 20000 and zipping on. Buffering is on in both.
    EXPECT_EQ(log.MaxLogSize(), 0);
    EXPECT_TRUE(log.BufferedLog());
    EXPECT_FALSE(log.CompressOnTruncate());
}

TEST_F(LogFileTest, PauseDropsOnlyThePausingThreadsLines)
{
    TLogFile log;
    openLog(log);
    log.Pause();
    log.LogStr(QStringLiteral("dropped"));
    // Joined before Resume(), so this line is written while the main thread is still paused. The
    // main thread's own line is lost for good and not held back until Resume().
    std::thread([&] { log.LogStr(QStringLiteral("other thread")); }).join();
    log.Resume();
    log.LogStr(QStringLiteral("after resume"));
    EXPECT_EQ(body(), (QStringList{stamp() + QStringLiteral("other thread"), stamp() + QStringLiteral("after resume")}));
}

TEST_F(LogFileTest, WrappedTextBreaksAfterTheLastBlankOrCommaWithin110)
{
    TLogFile log;
    openLog(log);
    QString words;
    for (int i = 0; i < 25; ++i)
        words += QStringLiteral("abcdefgh, ");   // 10 characters: a break after every comma and blank
    // 250 characters less the trimmed last blank make 249, which are cut into 110 + 110 + 29.
    log.LogWrapped(words.trimmed(), true);
    // With no blank or comma to break at, the text is cut at exactly 110: 230 becomes 110 + 110 +
    // 10. With false, as in the next call, it stays on one line.
    log.LogWrapped(QString(230, QLatin1Char('z')), true);
    log.LogWrapped(QString(230, QLatin1Char('z')), false);
    const QString ten = QStringLiteral("abcdefgh, ");
    // The four extra blanks come on top of the 110 characters and do not shorten the text of a
    // line.
    const QString indent = continuation() + QStringLiteral("    ");
    const QStringList expected{
        stamp() + ten.repeated(11).trimmed(),                   // 110 characters, the last blank trimmed
        indent + ten.repeated(11),                              // a continuation keeps its blank
        indent + ten.repeated(2) + QStringLiteral("abcdefgh,"),
        stamp() + QString(110, QLatin1Char('z')),
        indent + QString(110, QLatin1Char('z')),
        indent + QString(10, QLatin1Char('z')),
        stamp() + QString(230, QLatin1Char('z')),
    };
    EXPECT_EQ(body(), expected);
}

TEST_F(LogFileTest, StringsFirstLinePlainOthersContinued)
{
    TLogFile log;
    log.SetFileName(path);
    // The name is set but the log is not open yet, so a missing file also shows that an empty list
    // does not open it.
    log.LogStrings({}, false);
    EXPECT_FALSE(QFileInfo::exists(path)) << "an empty list writes nothing";
    openLog(log);
    log.LogStrings({QStringLiteral("select *"), QStringLiteral("from orders")}, false);
    EXPECT_EQ(body(), (QStringList{stamp() + QStringLiteral("select *"), continuation() + QStringLiteral("from orders")}));
}

TEST_F(LogFileTest, FileContentCopiedByteForByteBetweenMarkers)
{
    // A lone LF, a control byte, a CR LF and bytes that are not valid UTF-8 would be altered by
    // any decoding or line handling. There is no line break at the end, so the closing marker
    // follows on the same line as "no end".
    const QByteArray content("line one\nraw \x01 bytes\r\n\xC0\xFF no end");
    const QString copied = dir.write(QStringLiteral("in.txt"), content);
    TLogFile log;
    openLog(log);
    // Taken after the header is written, so that the comparison starts at the opening marker.
    const qint64 before = QFileInfo(path).size();
    log.LogFile(copied);
    const QByteArray expected = (stamp() + QStringLiteral("<--------------- Содержимое файла ") + copied
                                 + QStringLiteral("\r\n")).toUtf8()
        + content + (stamp() + QStringLiteral("Конец файла --------------->\r\n")).toUtf8();
    EXPECT_EQ(readBytes(path).mid(before), expected);
}

TEST_F(LogFileTest, ExceptionAndParameterLines)
{
    TLogFile log;
    openLog(log);
    log.LogException(QStringLiteral("qryOrders"), EConvertError(QStringLiteral("неверное число")));
    // The two numbers are the parameter type and the data type, logged by name: 2 and 24 become
    // ptOutput and ftWideString.
    const QList<TLogParam> params{
        {QStringLiteral("P0"), 1, 3, QVariant(15)},
        {QStringLiteral("P1"), 1, 1, QVariant(QMetaType::fromType<QString>())},   // NULL
        {QStringLiteral("P2"), 2, 24, QVariant(QString())},                       // empty text
    };
    log.LogQueryParams(params);
    // With true the parameter type is added and an empty text is logged as null, where the call
    // above leaves the value empty. The typed null of P1 is logged as null both times. Numbering
    // starts from 1 again on each call.
    log.LogQueryParams(params, true);
    const QString c = continuation();
    const QStringList expected{
        stamp() + QStringLiteral("qryOrders EConvertError: неверное число"),
        c + QStringLiteral("1. Name: P0, DataType: ftInteger, Value: 15"),
        c + QStringLiteral("2. Name: P1, DataType: ftString, Value: null"),
        c + QStringLiteral("3. Name: P2, DataType: ftWideString, Value: "),
        c + QStringLiteral("1. Name: P0, ParamType: ptInput, DataType: ftInteger, Value: 15"),
        c + QStringLiteral("2. Name: P1, ParamType: ptInput, DataType: ftString, Value: null"),
        c + QStringLiteral("3. Name: P2, ParamType: ptOutput, DataType: ftWideString, Value: null"),
    };
    EXPECT_EQ(body(), expected);
}

struct TypeName { int code; const char* name; };

TEST(LogFileNames, DataAndParameterTypeNames)
{
    // A code past the last name gives the same answer as 0: 30 here and 5 among the parameter
    // types are reported as unknown.
    const TypeName data[] = {{0, "ftUnknown"}, {1, "ftString"}, {8, "ftBCD"}, {15, "ftBlob"},
                             {24, "ftWideString"}, {25, "ftLargeInt"}, {29, "ftDataSet"}, {30, "ftUnknown"}};
    for (const auto& t : data)
        EXPECT_EQ(TLogFile::GetDataType(t.code), QLatin1String(t.name)) << t.code;
    const TypeName params[] = {{0, "ptUnknown"}, {1, "ptInput"}, {2, "ptOutput"}, {3, "ptInputOutput"},
                               {4, "ptResult"}, {5, "ptUnknown"}};
    for (const auto& t : params)
        EXPECT_EQ(TLogFile::GetParamType(t.code), QLatin1String(t.name)) << t.code;
}

TEST_F(LogFileTest, MarkedBlockIsWhatWasWrittenSinceTheBookmark)
{
    TLogFile log;
    openLog(log);
    log.LogStr(QStringLiteral("before"));
    const QString whole = dir.file(QStringLiteral("whole.txt"));
    // With neither a bookmark nor an exception the saved text is one blank followed by the log
    // from its first byte.
    log.SaveMarkedBlock(whole, nullptr);
    EXPECT_EQ(readBytes(whole), QByteArray(" ") + readBytes(path)) << "without a bookmark the whole log";

    log.SetBookmark();
    log.LogStr(QStringLiteral("в блоке"));
    const QString block = dir.file(QStringLiteral("block.txt"));
    const EConvertError failure(QStringLiteral("сбой"));
    // The class name and message of the exception, a rule of 110 signs and an empty line go before
    // the block. "before" was written ahead of the bookmark and is left out.
    log.SaveMarkedBlock(block, &failure);
    const QByteArray expected = (QStringLiteral("EConvertError\r\nсбой\r\n") + QString(110, QLatin1Char('='))
                                 + QStringLiteral("\r\n\r\n") + stamp() + QStringLiteral("в блоке\r\n"))
                                    .toUtf8();
    EXPECT_EQ(readBytes(block), expected);
    // Saving uses the bookmark up, so SetBookmark has to be called again before the next block.
    EXPECT_EQ(log.Bookmark(), 0);
}

// A log of 1 KB at most, zipped when it grows past it: "past" means the size divided by
// 1024 is above the limit, so 2047 bytes stay and 2048 are zipped.
class TruncationTest : public LogFileTest
{
protected:
    // Destroyed before the members of the base class, so its closing lines are written while the
    // folder and the frozen clock still exist.
    TLogFile log;
    QString archive() const { return dir.file(QStringLiteral("logs/zelt_05-03-2024_14-07-09.zip")); }
    void SetUp() override
    {
        log.SetCompressOnTruncate(true);
        log.SetMaxLogSize(1);
        openLog(log);
    }
};

TEST_F(TruncationTest, JustBelowTheLimitNothingHappens)
{
    writeUpTo(log, 2047);
    EXPECT_EQ(QFileInfo(path).size(), 2047);
    EXPECT_FALSE(QFileInfo::exists(archive()));
}

TEST_F(TruncationTest, AtTheLimitTheLogIsZippedBesideItselfAndEmptied)
{
    const QString logs = dir.file(QStringLiteral("logs"));
    // The neighbours test the clearing of earlier archives. This dated one goes, the read-only one
    // stays, zelt_backup.zip stays because its name holds no date, and a folder with a dated name
    // stays without causing an error.
    dir.write(QStringLiteral("logs/zelt_01-01-2020_00-00-00.zip"), "old");
    const QString kept = dir.write(QStringLiteral("logs/zelt_02-01-2020_00-00-00.zip"), "read-only");
    // On Unix the permissions of a file do not prevent its removal from a writable folder, so
    // there the archive survives only if the log looks at them itself.
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    dir.write(QStringLiteral("logs/zelt_backup.zip"), "not a dated archive");
    dir.write(QStringLiteral("logs/zelt_03-01-2020_00-00-00.zip/inside.txt"), "a folder that cannot go");
    log.LogStr(QStringLiteral("before"));
    // Points into content that is about to leave the file, which is why zipping has to reset it to
    // 0.
    log.SetBookmark();

    writeUpTo(log, 2047);
    // Put together before the call, because the call itself empties the file. The line adds 24 +
    // 21 + 2 bytes to 2047, giving 2094, and 2094 / 1024 = 2 is above the limit of 1.
    const QByteArray full = readBytes(path) + (stamp() + QStringLiteral("the line that crosses\r\n")).toUtf8();
    log.LogStr(QStringLiteral("the line that crosses"));

    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(log.Bookmark(), 0);
    // QDir::Files leaves folders out, so the dated folder is checked separately below.
    EXPECT_EQ(QDir(logs).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("zelt.log"), QStringLiteral("zelt_02-01-2020_00-00-00.zip"),
                           QStringLiteral("zelt_05-03-2024_14-07-09.zip"), QStringLiteral("zelt_backup.zip")}));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("logs/zelt_03-01-2020_00-00-00.zip/inside.txt"))));
    QStringList entries;
    ListZipEntries(archive(), entries);
    EXPECT_EQ(entries, QStringList{QStringLiteral("zelt.log")});
    const QString out = dir.file(QStringLiteral("out"));
    ASSERT_EQ(UnzipToFolder(archive(), out), 0);
    EXPECT_EQ(readBytes(out + QStringLiteral("/zelt.log")), full);

    // Writing goes on in the emptied file, without a new header.
    log.LogStr(QStringLiteral("next"));
    EXPECT_EQ(lines(), QStringList{stamp() + QStringLiteral("next")});
}

TEST_F(TruncationTest, AFailedZipReachesTheWriterAndTheLogIsKept)
{
    // Something that is not an archive and cannot be removed stands where the new one goes.
    dir.write(QStringLiteral("logs/zelt_05-03-2024_14-07-09.zip/inside.txt"), "x");
    writeUpTo(log, 2047);
    const qint64 size = QFileInfo(path).size();
    // The line is written before the zipping is tried. The caller gets the error, yet the line is
    // in the log and nothing is cut.
    EXPECT_ANY_THROW(log.LogStr(QStringLiteral("crossing")));
    EXPECT_GT(QFileInfo(path).size(), size);
    EXPECT_EQ(lines().last(), stamp() + QStringLiteral("crossing"));
}

TEST_F(TruncationTest, WithoutCompressionTheLimitIsNotActedOn)
{
    log.SetCompressOnTruncate(false);
    // 4000 / 1024 is 3, well above the limit of 1, so only the switched-off compression keeps the
    // log whole.
    writeUpTo(log, 4000);
    EXPECT_EQ(QFileInfo(path).size(), 4000);
    EXPECT_FALSE(QFileInfo::exists(archive()));
}

TEST_F(TruncationTest, LoweringTheLimitTruncatesAnOpenLogAtOnce)
{
    // 0 means no limit, so going from 1 to 0 does not count as lowering, and going from 0 to 50
    // does not either.
    log.SetMaxLogSize(0);
    log.SetMaxLogSize(50);    // raising it does nothing
    EXPECT_FALSE(QFileInfo::exists(archive()));
    log.SetMaxLogSize(10);    // lowering it truncates, whatever the size
    EXPECT_TRUE(QFileInfo::exists(archive()));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(log.MaxLogSize(), 10);
}

// The trace handler writes only to a thread's own trace log.
TEST_F(LogFileTest, TraceHandlerWritesToTheThreadsTraceLog)
{
    TLogFile log;
    openLog(log);
    const QString none;
    TraceToThreadLog(nullptr, none, none, 5, none, 1, {QStringLiteral("a")}, QStringLiteral("%s"), none);
    EXPECT_TRUE(body().isEmpty()) << "no trace log set";

    SetThreadTraceLog(&log);
    TraceToThreadLog(nullptr, none, none, 5, none, 1, {QStringLiteral("a"), QStringLiteral("b")},
                     QStringLiteral("%s-%s"), none);
    // With -1 in place of an argument index the text is not formatted, so its percent sign
    // survives. Level 10 is still written, and 11 in the next call is not.
    TraceToThreadLog(nullptr, none, none, 10, none, -1, {}, QStringLiteral("100% as it is"), none);
    TraceToThreadLog(nullptr, none, none, 11, none, -1, {}, QStringLiteral("too detailed"), none);
    // "a" does not fit %d. The handler logs the format text behind an error note and does not
    // throw into the code being traced.
    TraceToThreadLog(nullptr, none, none, 1, none, 0, {QStringLiteral("a")}, QStringLiteral("%d"), none);
    // The trace log is registered for one thread only, so a line from a thread that has set none
    // goes nowhere.
    std::thread([&] {
        TraceToThreadLog(nullptr, none, none, 1, none, -1, {}, QStringLiteral("other thread"), none);
    }).join();
    // The registration holds a pointer to a local log, so it must be cleared before that log is
    // destroyed. The same goes for unnamed below.
    SetThreadTraceLog(nullptr);
    EXPECT_EQ(body(), (QStringList{stamp() + QStringLiteral("a-b"), stamp() + QStringLiteral("100% as it is"),
                                   stamp() + QStringLiteral("Ошибка форматирования: %d")}));

    // Writing to a log without a name raises an exception, which the handler has to keep to
    // itself.
    TLogFile unnamed;
    SetThreadTraceLog(&unnamed);
    EXPECT_NO_THROW(TraceToThreadLog(nullptr, none, none, 1, none, -1, {}, QStringLiteral("x"), none));
    SetThreadTraceLog(nullptr);
}

// Stands for a handler installed by somebody else. Only its address is compared, but it needs the
// full signature to be accepted.
void otherHandler(void*, const QString&, const QString&, int, const QString&, int, const QStringList&, const QString&,
                  const QString&)
{
}

TEST(LogTraceHandler, InstalledOnlyWhereNoneIsAndRemovedOnlyWhenOurs)
{
    // With a foreign handler in place, neither installing nor removing ours may touch it.
    SetTraceHandler(&otherHandler, nullptr);
    InstallTraceToThreadLog();
    EXPECT_EQ(GetTraceHandler(), &otherHandler);
    RemoveTraceToThreadLog();
    EXPECT_EQ(GetTraceHandler(), &otherHandler);

    SetTraceHandler(nullptr, nullptr);
    // With the place empty ours goes in, and removing it leaves nullptr, so no handler stays
    // behind for later tests.
    InstallTraceToThreadLog();
    EXPECT_EQ(GetTraceHandler(), &TraceToThreadLog);
    RemoveTraceToThreadLog();
    EXPECT_EQ(GetTraceHandler(), nullptr);
}

} // namespace
