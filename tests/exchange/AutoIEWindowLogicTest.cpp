// What the automatic export/import window decides without a window: the
// counters, the error list and its logs, the controls' states, the start's
// checks and the settings a start reads.
#include "OnlineTestSupport.h"
#include "TempDir.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/log/ZeltLogFile.h"
#include "documents/reference/ParticipantLookups.h"
#include "exchange/autoie/AutoIEEngine.h"
#include "exchange/autoie/AutoIEWindowLogic.h"
#include "exchange/background/OnlineMonitor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTime>

namespace {

// Makes the participant (its own code holding an apostrophe) a transfer agent.
inline void MakeOwnTransferAgent_AutoIEWindowLogicTest()
{
    // The apostrophe would end the string literal in a statement that pasted the code into its SQL
    // text, so the code goes in below as the bound value :P0, and queries that look it up have to
    // bind it too.
    const QString code = QStringLiteral("TA'000000001");
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), code);
    ExecParamSQL(QStringLiteral("insert into persons (person_id, person_code, is_registrator, ta_agreement, Agr_of_sign) "
                                "select coalesce(max(person_id), 0) + 1, :P0, 'Y', 'Y', 'Y' from persons"),
                 {code});
}

// Counts the lines whose last part, after a tab, is exactly the text: "bad package" does not match
// a line ending in "ERROR: bad package". A file that cannot be opened counts as 0, so an expected
// 0 also holds for a log that was not created.
int LinesWith(const QString& file, const QString& text)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
        if (line.endsWith(QLatin1Char('\t') + text))
            ++n;
    return n;
}

// "5 (10:00:00)" with 7 gives 5 + 7 = 12, and the old time gives way to the one passed in. A text
// with no bracket, or with no number before it, counts as 0, so "7" with 3 gives 3 and not 10.
TEST(AutoIECounterText, TakesTheNumberBeforeTheBracketAndAddsTheCount)
{
    const QTime at(14, 5, 31);
    struct Case
    {
        const char* current;
        int count;
        bool stopped;
        const char* expected;
    } cases[] = {
        {"0", 12, false, "12 (14:05:31)"},            // no "(": counted from 0
        {"7", 3, false, "3 (14:05:31)"},              // a number without "(" is not taken
        {"5 (10:00:00)", 7, false, "12 (14:05:31)"},
        {" 5  (10:00:00) Стоп", 0, true, "5 (14:05:31) Стоп"},
        {"abc (10:00:00)", 2, false, "2 (14:05:31)"}, // no number before "("
        {"3 (10:00:00)", 1, true, "4 (14:05:31) Стоп"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoIECounterText(QString::fromUtf8(c.current), c.count, at, c.stopped), QString::fromUtf8(c.expected))
            << c.current;
}

// When idle, Esc goes to Close although Start is enabled too, so Close is preferred to Start.
TEST(AutoIEButtonStates, IdleAndRunningAndTheEscKey)
{
    const TAutoIEButtonStates idle = AutoIEButtonStates(false);
    EXPECT_TRUE(idle.Start && idle.Close && idle.CheckBoxes);
    EXPECT_FALSE(idle.Stop);
    const TAutoIEButtonStates running = AutoIEButtonStates(true);
    EXPECT_TRUE(running.Stop);
    EXPECT_FALSE(running.Start || running.Close || running.CheckBoxes);

    EXPECT_EQ(AutoIEEscTarget(idle), TAutoIEEscTarget::Close);
    EXPECT_EQ(AutoIEEscTarget(running), TAutoIEEscTarget::Stop);
    // The four values fill the fields by position, all of them bool, so a change of the field
    // order in TAutoIEButtonStates would alter this case without a compile error.
    TAutoIEButtonStates startOnly{true, true, false, true};
    EXPECT_EQ(AutoIEEscTarget(startOnly), TAutoIEEscTarget::Start);
    EXPECT_EQ(AutoIEEscTarget(TAutoIEButtonStates{false, false, false, false}), TAutoIEEscTarget::None);
}

// Gives each test two folders of its own: the program log goes to programLog, and the logic writes
// errors.log and the two sides' logs below root. GoogleTest makes a new fixture object per test,
// so the state of the run and of the shown list starts afresh.
class AutoIEWindowLogicTest : public ::testing::Test
{
protected:
    // The side's log text goes to the program log too.
    void SetUp() override { GetLogFile()->SetFileName(programLog.file(QStringLiteral("zelt.log"))); }
    // Runs before the folders are removed with the fixture, so the program-wide log is not left
    // pointing into a deleted folder. One test has already called it by then, so a second call
    // must do no harm.
    void TearDown() override { FreeLogFile(); }
    TempDir programLog;
    TempDir root;
    // Declared after root because its initialiser reads root.path(), and members are built in the
    // order of their declaration.
    TAutoIEWindowLogic logic{root.path()};
};

// Two states with different lives are told apart: whether the current run's list has entries,
// which BeginRun clears and Separator shows, and whether the list was shown before, which outlasts
// the run and decides ShowList. The three errors therefore give ShowList true, false, false and
// Separator false, true, false.
TEST_F(AutoIEWindowLogicTest, TheFirstErrorShowsTheListOnceLaterOnesOnlyAddEntries)
{
    logic.BeginRun();
    // After the side, text, label and counter come the side's stop-on-error setting and whether
    // the exporter is still active; the table test of the export counter below shows what the last
    // one changes.
    const TAutoIEErrorView first = logic.Error(TAutoIESide::Import, QStringLiteral("one"),
                                               QStringLiteral("Автоматический импорт"), QStringLiteral("0"), false, true);
    const TAutoIEErrorView second = logic.Error(TAutoIESide::Import, QStringLiteral("two"),
                                                QStringLiteral("Автоматический импорт"), QStringLiteral("0"), false, true);
    EXPECT_TRUE(first.ShowList);
    EXPECT_FALSE(second.ShowList);
    EXPECT_TRUE(first.AddEntry && second.AddEntry);
    EXPECT_FALSE(first.Separator);
    EXPECT_TRUE(second.Separator);
    EXPECT_EQ(first.Heading, QStringLiteral("ERROR: Автоматический импорт"));
    EXPECT_EQ(second.Text, QStringLiteral("two"));
    // A new run empties the list but the window has already grown.
    logic.BeginRun();
    const TAutoIEErrorView third = logic.Error(TAutoIESide::Import, QStringLiteral("three"),
                                               QStringLiteral("Автоматический импорт"), QStringLiteral("0"), false, true);
    EXPECT_FALSE(third.ShowList);
    EXPECT_FALSE(third.Separator);
}

// The second error repeats the first one's text, package name and hash and gets no list entry;
// another name and hash with the same text gets one. Repeats are not left out of the logs, so
// errors.log and the export log each have three lines for the three calls.
TEST_F(AutoIEWindowLogicTest, TwoErrorsOfOnePackageGiveOneEntryButTwoLinesInEachLog)
{
    logic.BeginRun();
    const QString label = QStringLiteral("Автоматический экспорт");
    const TAutoIEErrorView first = logic.Error(TAutoIESide::Export, QStringLiteral("bad package"), label,
                                               QStringLiteral("0"), true, true, QStringLiteral("p1.zip"),
                                               QStringLiteral("HASH1"));
    const TAutoIEErrorView again = logic.Error(TAutoIESide::Export, QStringLiteral("bad package"), label,
                                               QStringLiteral("0"), true, true, QStringLiteral("p1.zip"),
                                               QStringLiteral("HASH1"));
    const TAutoIEErrorView other = logic.Error(TAutoIESide::Export, QStringLiteral("bad package"), label,
                                               QStringLiteral("0"), true, true, QStringLiteral("p2.zip"),
                                               QStringLiteral("HASH2"));
    logic.Flush();

    EXPECT_TRUE(first.AddEntry);
    EXPECT_EQ(first.Heading, QStringLiteral("ERROR: Автоматический экспорт [p1.zip]"));
    EXPECT_FALSE(again.AddEntry);
    EXPECT_TRUE(other.AddEntry);
    EXPECT_TRUE(other.Separator);
    EXPECT_EQ(LinesWith(root.file(QStringLiteral("errors.log")), QStringLiteral("bad package")), 3);
    // The side's log puts "ERROR: " before the text while errors.log has the text alone; LinesWith
    // compares the whole last field, so the two forms are not confused.
    EXPECT_EQ(LinesWith(root.file(QStringLiteral("auto_export.log")), QStringLiteral("ERROR: bad package")), 3);
    EXPECT_EQ(LinesWith(root.file(QStringLiteral("auto_import.log")), QStringLiteral("ERROR: bad package")), 0);
}

TEST_F(AutoIEWindowLogicTest, AnImportErrorStopsTheImportSideOnlyWhenSetTo)
{
    const QString counter = QStringLiteral("4 (10:00:00)");
    const QString label = QStringLiteral("Автоматический импорт");

    logic.BeginRun();
    const TAutoIEErrorView going = logic.Error(TAutoIESide::Import, QStringLiteral("e"), label, counter, false, true);
    EXPECT_FALSE(going.CounterChanged);
    EXPECT_FALSE(going.DeactivateImport);
    EXPECT_FALSE(going.Flash);
    EXPECT_FALSE(logic.ImportStopped());
    EXPECT_EQ(logic.Processed(TAutoIESide::Import, 1, counter, true).section(QLatin1Char(' '), 0, 0), QStringLiteral("5"));

    const TAutoIEErrorView stopping = logic.Error(TAutoIESide::Import, QStringLiteral("e"), label, counter, true, true);
    EXPECT_TRUE(stopping.CounterChanged);
    EXPECT_TRUE(stopping.Counter.startsWith(QStringLiteral("4 (")));
    EXPECT_NE(stopping.Counter, QStringLiteral("4 (10:00:00) Стоп")); // the time is renewed
    EXPECT_TRUE(stopping.Counter.endsWith(QStringLiteral(") Стоп")));
    EXPECT_TRUE(stopping.DeactivateImport);
    EXPECT_TRUE(stopping.Flash);
    EXPECT_TRUE(logic.ImportStopped());
    // Later counts of the run keep the mark; the export side is untouched by it.
    EXPECT_TRUE(logic.Processed(TAutoIESide::Import, 0, stopping.Counter, true).endsWith(QStringLiteral(" Стоп")));
    EXPECT_FALSE(logic.Processed(TAutoIESide::Export, 2, QStringLiteral("0"), true).endsWith(QStringLiteral(" Стоп")));
    // A new run starts without it.
    logic.BeginRun();
    // The stop lasts for one run, so BeginRun has to come before the first count of a new start,
    // or that count would still carry the old mark.
    EXPECT_FALSE(logic.ImportStopped());
}

// The mark needs both the setting and an exporter that is no longer active: the case {true, true}
// stays unmarked because the exporter still runs, though its error flashes. Unlike the import
// side, the export side renews its counter even when the setting is off.
TEST_F(AutoIEWindowLogicTest, TheExportCounterIsMarkedWhenItsExchangerStoppedItself)
{
    const QString label = QStringLiteral("Автоматический экспорт");
    struct Case
    {
        bool stopOnError;
        bool exporterActive;
        bool marked;
    } cases[] = {{true, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases) {
        logic.BeginRun();
        const TAutoIEErrorView view = logic.Error(TAutoIESide::Export, QStringLiteral("e"), label,
                                                  QStringLiteral("3 (10:00:00)"), c.stopOnError, c.exporterActive);
        EXPECT_TRUE(view.CounterChanged);
        EXPECT_TRUE(view.Counter.startsWith(QStringLiteral("3 (")));
        EXPECT_EQ(view.Counter.endsWith(QStringLiteral(" Стоп")), c.marked);
        EXPECT_EQ(view.Flash, c.stopOnError);
        EXPECT_FALSE(view.DeactivateImport);
        EXPECT_EQ(logic.Processed(TAutoIESide::Export, 0, view.Counter, c.exporterActive).endsWith(QStringLiteral(" Стоп")),
                  c.marked);
    }
}

TEST_F(AutoIEWindowLogicTest, TheSidesLogTheirStartStopAndProcessedLines)
{
    logic.Started(TAutoIESide::Import);
    logic.Processed(TAutoIESide::Import, 0, QStringLiteral("0"), true);
    logic.Processed(TAutoIESide::Import, 2, QStringLiteral("0"), true);
    // Log indents the text by two blanks in the side's file, but the program log gets it without
    // them; the two checks of "d1 sent" below rely on that difference.
    logic.Log(TAutoIESide::Import, QStringLiteral("d1 sent"));
    logic.Stopped(TAutoIESide::Import);
    const QString file = root.file(QStringLiteral("auto_import.log"));
    EXPECT_EQ(LinesWith(file, QStringLiteral("Start: AutoImport")), 1);
    EXPECT_EQ(LinesWith(file, QStringLiteral("  Processed 2 package")), 1);
    EXPECT_EQ(LinesWith(file, QStringLiteral("  Processed 0 package")), 0);
    EXPECT_EQ(LinesWith(file, QStringLiteral("  d1 sent")), 1);
    EXPECT_EQ(LinesWith(file, QStringLiteral("Stop: AutoImport")), 1);
    EXPECT_EQ(LinesWith(root.file(QStringLiteral("auto_export.log")), QStringLiteral("Start: AutoImport")), 0);
    FreeLogFile();
    EXPECT_EQ(LinesWith(programLog.file(QStringLiteral("zelt.log")), QStringLiteral("d1 sent")), 1);
}

TEST(AutoIEStartChecks, NeitherSideChosenIsRefused)
{
    // EXPECT_THROW tells only the type, so the inner catch compares the message and throws the
    // exception on for the outer check.
    EXPECT_THROW(
        {
            try {
                CheckAutoIETasks(false, false);
            } catch (const Exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Должна быть выбрана хотя бы одна задача !"));
                throw;
            }
        },
        Exception);
    EXPECT_NO_THROW(CheckAutoIETasks(true, false));
    EXPECT_NO_THROW(CheckAutoIETasks(false, true));
}

// The settings a start reads, on the real chain's database.
class AutoIESettingsTest : public OnlineTest
{
protected:
    // Fetches value and description in one query, joined by a bar. The value is what stands before
    // the first bar and the description is the rest, so a bar in a description survives while one
    // in a value would move its tail into the description. Nulls read as empty.
    QString Row(const QString& name, QString* description = nullptr)
    {
        const QString sql = QStringLiteral("select coalesce(varvalue,'') || '|' || coalesce(description,'') from control "
                                           "where systemid = 'SYS' and varname = '%1'")
                                .arg(name);
        const QString row = Scalar(sql).toString();
        if (description)
            *description = row.section(QLatin1Char('|'), 1);
        return row.section(QLatin1Char('|'), 0, 0);
    }
    void Drop(const QString& name)
    {
        // Removes the row altogether: a missing row is created with its default by the next read,
        // while a row that is there but empty is another case, tested apart below.
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = '%1'").arg(name));
    }
};

TEST_F(AutoIESettingsTest, TheSemaphoresDefaultToTheSharedRoot)
{
    if (IsSkipped())
        GTEST_SKIP();
    const QString shared = QStringLiteral("/srv/shared/aie/");
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEROOT"), shared);
    Drop(QStringLiteral("AUTOIMPORTSEMAPHOREFILE"));
    Drop(QStringLiteral("AUTOEXPORTSEMAPHOREFILE"));

    const TAutoIESettings settings = ReadAutoIESettings();

    EXPECT_EQ(settings.ImportSemaphoreFile, shared + QStringLiteral("SemaphoreImport.lck"));
    EXPECT_EQ(settings.ExportSemaphoreFile, shared + QStringLiteral("SemaphoreExport.lck"));
    EXPECT_EQ(Row(QStringLiteral("AUTOIMPORTSEMAPHOREFILE")), shared + QStringLiteral("SemaphoreImport.lck"));
}

TEST_F(AutoIESettingsTest, MissingRowsAreCreatedWithTheirDescriptionsAndDefaults)
{
    if (IsSkipped())
        GTEST_SKIP();
    struct Case
    {
        const char* name;
        const char* description;
        QString value;
    };
    const QString root = DefaultAutoIERoot();
    const Case cases[] = {
        {"AUTOIEROOT", "Корневая папка для авто импорта/экспорта", root},
        {"AUTOIEPERIOD", "Период опроса для авто импорта/экспорта", QStringLiteral("60")},
        {"AUTOIELOCKSEMAPHORE", "Блокировать файл-семафор при авто импорте/экспорте", QStringLiteral("YES")},
        {"AUTOEXPORTSEMAPHOREFILE", "Файл - семафор авто экспорта", root + QStringLiteral("SemaphoreExport.lck")},
        {"AUTOIMPORTSEMAPHOREFILE", "Файл - семафор авто импорта", root + QStringLiteral("SemaphoreImport.lck")},
        {"AUTOIMPORTSTOPONERROR", "Прерывать автоимпорт при ошибках во входящих документах", QStringLiteral("YES")},
        {"AUTOEXPORTSTOPONERROR", "Прерывать автоэкспорт при ошибках", QStringLiteral("YES")},
        {"AUTOEXPORTSKIPMSGWITHERROR", "Запрет выгрузки ошибочных файлов в папку INBOX", QStringLiteral("NO")},
        {"AUTOIESEPARATEMODE", "Раздельный режим работы авто экспорта/импорта", QStringLiteral("NO")},
    };
    for (const Case& c : cases)
        Drop(QString::fromUtf8(c.name));

    TAutoIEMonitor monitor;
    // Does two jobs at once: it creates each missing row with its default and description, and it
    // passes the values to the monitor and, for the semaphores, to the engine.
    LoadSettings(monitor);

    for (const Case& c : cases) {
        QString description;
        EXPECT_EQ(Row(QString::fromUtf8(c.name), &description), c.value) << c.name;
        EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.name;
    }
    EXPECT_EQ(monitor.Interval(), 60000);
    // The folder names run against the sides: the import side's path is OUTBOX and the export
    // side's is INBOX. Swapping them to match the words would break the exchange.
    EXPECT_EQ(monitor.ImportPath, root + QStringLiteral("OUTBOX"));
    EXPECT_EQ(monitor.ExportPath, root + QStringLiteral("INBOX"));
    EXPECT_TRUE(monitor.StopImportOnError);
    EXPECT_TRUE(monitor.StopExportOnError);
    EXPECT_FALSE(monitor.SkipMessagesWithError);
    EXPECT_FALSE(monitor.SeparateMode);
    EXPECT_EQ(GetAutoIEEngine().SemaphoreFileName(aetExport), root + QStringLiteral("SemaphoreExport.lck"));
    // The engine is shared by the whole program, so its names are emptied again; otherwise the
    // next test would start with this one's semaphores.
    GetAutoIEEngine().SetSemaphoreFileName(aetExport, QString());
    GetAutoIEEngine().SetSemaphoreFileName(aetImport, QString());
}

TEST_F(AutoIESettingsTest, StoredValuesReachTheMonitorAndTheEngine)
{
    if (IsSkipped())
        GTEST_SKIP();
    TempDir folder;
    const QString sys = QStringLiteral("SYS");
    // Stored without a trailing slash, unlike the shared root above; the "/OUTBOX" expected below
    // shows that the separator is added on reading.
    SetControlVar(sys, QStringLiteral("AUTOIEROOT"), folder.path());
    SetControlVar(sys, QStringLiteral("AUTOIEPERIOD"), QStringLiteral("5"));
    SetControlVar(sys, QStringLiteral("AUTOIELOCKSEMAPHORE"), QStringLiteral("yes")); // the comparison is exact
    SetControlVar(sys, QStringLiteral("AUTOEXPORTSEMAPHOREFILE"), folder.file(QStringLiteral("e.lck")));
    SetControlVar(sys, QStringLiteral("AUTOIMPORTSTOPONERROR"), QStringLiteral("NO"));
    SetControlVar(sys, QStringLiteral("AUTOEXPORTSKIPMSGWITHERROR"), QStringLiteral("YES"));
    SetControlVar(sys, QStringLiteral("AUTOIESEPARATEMODE"), QStringLiteral("YES"));
    // A name set beforehand shows whether the engine is left alone: as "yes" does not equal "YES"
    // the lock counts as off, so the stored e.lck must not reach the engine.
    GetAutoIEEngine().SetSemaphoreFileName(aetExport, QStringLiteral("/kept.lck"));

    TAutoIEMonitor monitor;
    LoadSettings(monitor);

    EXPECT_EQ(monitor.Interval(), 5000);
    EXPECT_EQ(monitor.ImportPath, folder.path() + QStringLiteral("/OUTBOX"));
    // A path ending in "/SENT/" has an empty last part, so its last two parts are "SENT/", and
    // removing the slash leaves SENT. Without the trailing slash the name of the folder above
    // would be taken in too and the check would fail.
    EXPECT_EQ(GetAutoIEEngine().ProcessedPath().section(QLatin1Char('/'), -2, -1).remove(QLatin1Char('/')),
              QStringLiteral("SENT"));
    EXPECT_FALSE(monitor.StopImportOnError);
    EXPECT_TRUE(monitor.SkipMessagesWithError);
    EXPECT_TRUE(monitor.SeparateMode);
    EXPECT_EQ(GetAutoIEEngine().SemaphoreFileName(aetExport), QStringLiteral("/kept.lck"));
    GetAutoIEEngine().SetSemaphoreFileName(aetExport, QString());
}

TEST_F(AutoIESettingsTest, APeriodThatIsNoIntegerFailsTheStart)
{
    if (IsSkipped())
        GTEST_SKIP();
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEPERIOD"), QStringLiteral("abc"));
    TAutoIEMonitor monitor;
    try {
        LoadSettings(monitor);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST_F(AutoIESettingsTest, AnEmptyStoredRootPutsTheLogsAtTheDefaultRoot)
{
    if (IsSkipped())
        GTEST_SKIP();
    // The row exists but is empty, so the fallback has to look at the value and not only at
    // whether there is a row.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEROOT"), QString());
    EXPECT_EQ(AutoIELogRoot(), DefaultAutoIERoot());
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("AUTOIEROOT"), QStringLiteral("/srv/aie"));
    EXPECT_EQ(AutoIELogRoot(), QStringLiteral("/srv/aie/"));
}

TEST_F(AutoIESettingsTest, ATransferAgentIsAskedWhileAnyDocumentCheckIsOff)
{
    if (IsSkipped())
        GTEST_SKIP();
    const QString sys = QStringLiteral("SYS");
    const char* checks[] = {"VALIDATE_AT_LOADING", "CHECK_SENDER_SIGN", "CHECK_DOVER_DATE", "CHECK_REQV", "CHECK_OWN_DOC"};
    for (const char* name : checks)
        SetControlVar(sys, QString::fromUtf8(name), QStringLiteral("NO"));
    // Not a transfer agent: nothing to ask.
    EXPECT_FALSE(AutoIETransferAgentChecksIncomplete());

    MakeOwnTransferAgent_AutoIEWindowLogicTest();
    // A participant not set up properly would make the next expectation fail for the wrong reason,
    // so it is checked first that q_registrators holds the code exactly once.
    ASSERT_EQ(GetParamValue(QStringLiteral("select count(*) from q_registrators where person_code = :P0"), {GetOwnCode()})
                  .toInt(),
              1);
    EXPECT_TRUE(AutoIETransferAgentChecksIncomplete());
    for (const char* name : checks) {
        // Turns everything on and then one check off, so each round shows that this one alone is
        // enough; without the reset the checks of earlier rounds would still be off.
        for (const char* other : checks)
            SetControlVar(sys, QString::fromUtf8(other), QStringLiteral("YES"));
        SetControlVar(sys, QString::fromUtf8(name), QStringLiteral("NO"));
        EXPECT_TRUE(AutoIETransferAgentChecksIncomplete()) << name;
    }
    for (const char* name : checks)
        SetControlVar(sys, QString::fromUtf8(name), QStringLiteral("YES"));
    EXPECT_FALSE(AutoIETransferAgentChecksIncomplete());
}

} // namespace
