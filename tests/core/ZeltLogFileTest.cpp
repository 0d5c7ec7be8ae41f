/*
 * Checks the log that the whole program shares: its defaults, line breaks inside messages, the
 * size limit, writing from several threads, the message box wrappers that also log, and the log
 * switches of the command line. The fixture freezes the clock, so time stamps and archive names
 * are known beforehand. It also frees the shared log after each test, so a file name or level set
 * in one does not carry over to the next. Tests of the wrappers work through GetLogFile(), while
 * the tests of writing use a TZeltLogFile of their own.
 */
#include "LogTestSupport.h"
#include "TempDir.h"

#include "core/Clock.h"
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"
#include "core/startup/ZELTCommandLine.h"
#include "core/files/ZipUtils.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace logtest;

namespace {

// Members are built in the order written: the clock before the ScopedClock that takes it, and dir
// before the path made from it. TearDown runs while all of them still exist, so closing lines
// written there get the frozen time and go to a folder that is still present.
class ProgramLogTest : public ::testing::Test
{
protected:
    TempDir dir;
    ManualClock clock{fixedMoment()};
    ScopedClock useClock{clock};
    QString path = dir.file(QStringLiteral("profile/zelt.log"));
    void TearDown() override { FreeLogFile(); }
};

TEST_F(ProgramLogTest, DefaultsOfTheProgramLog)
{
    TZeltLogFile own;
    EXPECT_EQ(own.MaxLogSize(), 20000);
    EXPECT_TRUE(own.CompressOnTruncate());
    EXPECT_TRUE(own.BufferedLog());
    EXPECT_EQ(own.LogType(), ltOrdinary);

    // Repeated calls return the same object, and it has no file until a name is set.
    TZeltLogFile* log = GetLogFile();
    EXPECT_EQ(GetLogFile(), log);
    EXPECT_EQ(log->MaxLogSize(), 20000);
    EXPECT_EQ(log->LogType(), ltOrdinary);
    EXPECT_TRUE(log->FileName().isEmpty());
}

TEST_F(ProgramLogTest, LineBreaksOfAMessageBecomeSingleLineFeeds)
{
    TZeltLogFile log;
    log.SetFileName(path);
    // CR LF, LF CR, a lone CR and even CR LF CR each become one LF. The entry therefore holds bare
    // line feeds, while CR LF still ends it, and that is why each entry comes back from readLines
    // as one element.
    log.ZeltLog(QStringLiteral("a\r\nb\n\rc\rd\r\n\re"));
    log.ZeltLogFmt(QStringLiteral("%s\r%d"), {QStringLiteral("f"), 7});
    const QStringList all = readLines(path);
    EXPECT_EQ(all.mid(all.size() - 2),
              (QStringList{stamp() + QStringLiteral("a\nb\nc\nd\ne"), stamp() + QStringLiteral("f\n7")}));
}

TEST_F(ProgramLogTest, LevelNoneNeverOpensTheFile)
{
    TZeltLogFile log;
    log.SetFileName(path);
    log.SetLogType(ltNone);
    log.ZeltLog(QStringLiteral("x"));
    // A text does not fit %d, so the absence of an exception shows that the level is looked at
    // before anything is formatted.
    EXPECT_NO_THROW(log.ZeltLogFmt(QStringLiteral("%d"), {QStringLiteral("not formatted at all")}));
    EXPECT_FALSE(log.Active());
    EXPECT_FALSE(QFileInfo::exists(path));
    // The name set earlier is still held, so raising the level is enough for the next line to open
    // the log.
    log.SetLogType(ltExtended);
    log.ZeltLog(QStringLiteral("y"));
    EXPECT_EQ(readLines(path).last(), stamp() + QStringLiteral("y"));
}

// The program log's own limit: 20000 KB. The file is made nearly that big (sparse, so
// nothing much is written) before the log opens it.
class ProgramLogLimitTest : public ProgramLogTest
{
protected:
    TZeltLogFile log;
    // The archive takes the log's base name and the frozen moment, 05.03.2024 14:07:09, with
    // dashes in place of dots and colons.
    QString archive() const { return dir.file(QStringLiteral("profile/zelt_05-03-2024_14-07-09.zip")); }
    void SetUp() override
    {
        dir.write(QStringLiteral("profile/zelt.log"), QByteArray());
        QFile f(path);
        // resize() needs an existing file, hence the empty one written first. 20000 * 1024 is
        // 20480000 bytes, which leaves 1024 bytes below 20001 KB for the header and the line the
        // test adds.
        ASSERT_TRUE(f.resize(20000LL * 1024));
        log.SetFileName(path);
        log.Open();
    }
    void writeUpTo(qint64 size)
    {
        // What is left after the present bytes, the stamp and the two bytes of CR LF. With
        // 20480500 bytes in the file, a 24-character stamp and a target of 20481023, the text is
        // 497 characters. Characters can be counted as bytes only because the stamp and the x's
        // are plain ASCII.
        const qint64 text = size - QFileInfo(path).size() - stamp().size() - 2;
        ASSERT_GE(text, 0);
        log.ZeltLog(QString(text, QLatin1Char('x')));
    }
};

TEST_F(ProgramLogLimitTest, OneByteBelow20001KBStays)
{
    // 20481023 / 1024 is 20000 in whole numbers, which is not above the limit. One byte more gives
    // 20001, and the log is zipped.
    writeUpTo(20001LL * 1024 - 1);
    EXPECT_EQ(QFileInfo(path).size(), 20001LL * 1024 - 1);
    EXPECT_FALSE(QFileInfo::exists(archive()));
}

TEST_F(ProgramLogLimitTest, At20001KBTheLogIsZippedAndEmptied)
{
    writeUpTo(20001LL * 1024);
    // Size 0, not the size of one line, shows that the crossing line is written first and leaves
    // the log together with the rest.
    EXPECT_EQ(QFileInfo(path).size(), 0);
    QStringList names;
    ASSERT_EQ(GetZipFileNames(archive(), names), 1);
    EXPECT_EQ(names, QStringList{QStringLiteral("zelt.log")});
}

TEST_F(ProgramLogTest, ConcurrentWritersNeverInterleaveOrLoseLines)
{
    TZeltLogFile log;
    log.SetFileName(path);
    // Opened before the threads start, so that the header is complete and can be counted and cut
    // off later.
    log.Open();
    const int header = int(readLines(path).size());
    const QString payload(200, QLatin1Char('#'));
    const int threads = 8, perThread = 1000;
    std::vector<std::thread> workers;
    // t is captured by value because the loop goes on changing its own while the thread runs. The
    // rest is captured by reference and stays alive until the joins below.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Half the threads write through the log's own line writer, which takes the same lock.
            for (int i = 0; i < perThread; ++i) {
                if (t % 2)
                    log.ZeltLogFmt(QStringLiteral("поток %d строка %d %s"), {t, i, payload});
                else
                    log.LogStrFmt(QStringLiteral("поток %d строка %d %s"), {t, i, payload});
            }
        });
    for (auto& w : workers)
        w.join();

    const QStringList body = readLines(path).mid(header);
    ASSERT_EQ(body.size(), threads * perThread);
    // Anchored at both ends, so a line holding a piece of another one does not match. The stamp
    // can be literal because the clock is frozen. The single digit for the thread is enough for up
    // to ten threads.
    const QRegularExpression form(QStringLiteral("^05\\.03\\.2024 14:07:09\\.042\tпоток (\\d) строка (\\d+) #{200}$"));
    std::vector<int> seen(threads * perThread, 0);
    std::vector<int> lastOfThread(threads, -1);
    for (const QString& line : body) {
        const auto m = form.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(1).toInt(), i = m.captured(2).toInt();
        ++seen[t * perThread + i];
        EXPECT_GT(i, lastOfThread[t]) << "a thread's lines stay in order";
        lastOfThread[t] = i;
    }
    for (int k = 0; k < threads * perThread; ++k)
        EXPECT_EQ(seen[k], 1) << "thread " << k / perThread << " line " << k % perThread;
}

// Records, for every box, what the program log held when it was shown.
class LogSnapshotService : public RecordingMessageService
{
public:
    explicit LogSnapshotService(QString path) : m_path(std::move(path)) {}
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override
    {
        // Read from disk and not from the log object, so a line still held in memory would be
        // missing here. It has to happen before the base class call, which stands for showing the
        // box.
        const QStringList lines = readLines(m_path);
        lastLogLineAtShow = lines.isEmpty() ? QString() : lines.last();
        return RecordingMessageService::ShowMessage(kind, caption, text, flags, control);
    }
    QString lastLogLineAtShow;

private:
    QString m_path;
};

// One wrapper call with what the box must show and what the log must hold. call returns int for
// all rows: wrappers without a result give 0, and the yes/no ones give 1 for Yes and 0 for No.
// loggedBeforeBox is false where the entry carries the answer, since that is known only once the
// box is closed.
struct WrapperCase
{
    const char* name;
    std::function<int()> call;
    int answer;           // queued answer, 0 for none
    int result;
    TMessageKind kind;
    int flags;
    QString shown;
    QString logged;       // the entry, after the time stamp
    bool loggedBeforeBox;
};

TEST_F(ProgramLogTest, MessageBoxWrappersLogWhatTheyShow)
{
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    // shown and logged differ in two ways: the box keeps CR LF where the log gets a single line
    // feed, and questions get the answer appended in the log only. LogMsgBox logs just its text,
    // although it too returns an answer. The LogMsgBoxFmt row queues no answer and gets IDOK back.
    const WrapperCase cases[] = {
        {"LogMsgInfo", [&] { LogMsgInfo(s("Готово")); return 0; }, 0, 0, TMessageKind::Info, 64, s("Готово"),
         s("Готово"), true},
        {"LogMsgInfoFmt", [&] { LogMsgInfoFmt(s("Загружено %d документов"), {3}); return 0; }, 0, 0,
         TMessageKind::Info, 64, s("Загружено 3 документов"), s("Загружено 3 документов"), true},
        {"LogMsgBox", [&] { return LogMsgBox(s("Сохранить?"), nullptr, MB_YESNOCANCEL); }, IDNO, IDNO,
         TMessageKind::YesNoCancel, 3, s("Сохранить?"), s("Сохранить?"), true},
        {"LogMsgBoxFmt", [&] { return LogMsgBoxFmt(s("Ошибка %s"), {s("связи")}, MB_ICONSTOP); }, 0, IDOK,
         TMessageKind::Error, 16, s("Ошибка связи"), s("Ошибка связи"), true},
        {"LogMsgWarning", [&] { LogMsgWarning(s("строка 1\r\nстрока 2")); return 0; }, 0, 0, TMessageKind::Warning,
         48, s("строка 1\r\nстрока 2"), s("строка 1\nстрока 2"), true},
        {"LogMsgWarningFmt", [&] { LogMsgWarningFmt(s("Файл %s"), {s("a.xml")}); return 0; }, 0, 0,
         TMessageKind::Warning, 48, s("Файл a.xml"), s("Файл a.xml"), true},
        {"LogMsgYesNo answered No", [&] { return int(LogMsgYesNo(s("Обновить базу данных?"))); }, IDNO, 0,
         TMessageKind::YesNo, 36, s("Обновить базу данных?"), s("Обновить базу данных?\nОтвет: Нет"), false},
        {"LogMsgYesNoFmt answered Yes", [&] { return int(LogMsgYesNoFmt(s("Удалить документ %d?"), {5})); }, IDYES,
         1, TMessageKind::YesNo, 36, s("Удалить документ 5?"), s("Удалить документ 5?\nОтвет: Да"), false},
        {"LogAskYesNo", [&] { return int(LogAskYesNo(s("Точно?"))); }, IDYES, 1, TMessageKind::YesNo, 308,
         s("Точно?"), s("Точно?\nОтвет: Да"), false},
    };
    GetLogFile()->SetFileName(path);
    // Puts a line into the file before the first row, because last() needs a list that is not
    // empty.
    GetLogFile()->LogStr(QStringLiteral("начало"));
    for (const auto& c : cases) {
        // A new service for each row, so that Messages()[0] is the box of this row.
        LogSnapshotService service(path);
        ScopedMessageService use(service);
        if (c.answer)
            service.Answer(c.answer);
        const QString before = readLines(path).last();
        EXPECT_EQ(c.call(), c.result) << c.name;
        ASSERT_EQ(service.Messages().size(), 1u) << c.name;
        const auto& m = service.Messages()[0];
        EXPECT_EQ(m.kind, c.kind) << c.name;
        EXPECT_EQ(m.flags, c.flags) << c.name;
        EXPECT_EQ(m.text, c.shown) << c.name;
        EXPECT_EQ(readLines(path).last(), stamp() + c.logged) << c.name;
        // For the question wrappers the newest line at the time of the box must still be the one
        // from before the call.
        EXPECT_EQ(service.lastLogLineAtShow, c.loggedBeforeBox ? stamp() + c.logged : before) << c.name;
    }
}

TEST_F(ProgramLogTest, AtLevelNoneBoxesAreShownButNotLogged)
{
    GetLogFile()->SetFileName(path);
    GetLogFile()->SetLogType(ltNone);
    RecordingMessageService service;
    ScopedMessageService use(service);
    LogMsgWarning(QStringLiteral("Внимание"));
    EXPECT_EQ(service.Messages().size(), 1u);
    // The file name is set, so only the level can be the reason that no file appears.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ProgramLogTest, FreeingTheProgramLogWritesItsClosingLines)
{
    GetLogFile()->SetFileName(path);
    LogMsg(QStringLiteral("работа"));
    // Freed here so that the closing lines can be read. TearDown frees once more, so FreeLogFile
    // must cope with a log that is already gone.
    FreeLogFile();
    const QStringList all = readLines(path);
    // The closing text is followed by the program path and an empty stamped line, which makes it
    // third from the end.
    EXPECT_EQ(all.at(all.size() - 3), stamp() + QStringLiteral("Закончено ведение лог-журнала"));
    EXPECT_EQ(AnswerText(true), QStringLiteral("\nОтвет: Да"));
    EXPECT_EQ(AnswerText(false), QStringLiteral("\nОтвет: Нет"));
}

struct SwitchCase { QStringList arguments; TLogType type; };

TEST(CommandLineLogType, LogSwitchesOfTheCommandLine)
{
    const auto a = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* s : list)
            out << QString::fromUtf8(s);
        return out;
    };
    // The whole word is compared, without regard to case, after one leading mark is taken off:
    // /LOG matches and -logfile does not. A word without a mark counts as well.
    const SwitchCase cases[] = {
        {a({}), ltNone},
        {a({"-log"}), ltOrdinary},
        {a({"/LOG"}), ltOrdinary},
        {a({"\\log"}), ltOrdinary},
        {a({"log"}), ltOrdinary},
        {a({"-logext"}), ltExtended},
        {a({"/LogExt", "-li"}), ltExtended},
        {a({"-logext", "-log"}), ltOrdinary},       // "log" wins over "logext"
        {a({"--log"}), ltNone},                     // only one leading mark is removed
        {a({"-logfile"}), ltNone},
        {a({"-du", "update1.xml", "KVB"}), ltNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLineLogType(c.arguments), c.type) << c.arguments.join(QLatin1Char(' ')).toStdString();
}

} // namespace
