/*
 * Checks the rules the main window applies from start to close: database size limits, the caption,
 * when closing ends the process, which temporary folders and crash reports are removed, and how an
 * unhandled exception is described. Most rules are plain functions that take their inputs,
 * including the current moment, as arguments, so the results do not depend on the clock. The rest
 * read global services, namely messages, the parameter store and error reports, and those tests
 * install their own before the call.
 */
#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/lifecycle/ClosingRules.h"
#include "mainwindow/lifecycle/CrashReportFiles.h"
#include "mainwindow/lifecycle/DatabaseSizeGuard.h"
#include "mainwindow/lifecycle/ExceptionReport.h"
#include "mainwindow/lifecycle/MainCaption.h"
#include "mainwindow/lifecycle/TempFolders.h"
#include "mainwindow/ports/ErrorReports.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

struct SizeCase
{
    TDBSupportInMaxSize edition;
    int sizeMB;
    TDatabaseSizeVerdict verdict;
};

class DatabaseSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(DatabaseSizeTest, LimitsAreStrict)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(DatabaseSizeVerdict(c.edition, c.sizeMB), c.verdict) << c.edition << " " << c.sizeMB;
}

// The cases sit on both sides of each boundary. With a limit of 4096 MB, 4096 still only warns and
// 4097 closes; the warning starts above the limit less 300, so 3796 is fine and 3797 warns. The
// same distance holds for limits of 1024, 2048 and 10240. The full server has no limit here, even
// at 1000000.
INSTANTIATE_TEST_SUITE_P(
    Editions, DatabaseSizeTest,
    ::testing::Values(SizeCase{dbssSQLExpress, 4097, TDatabaseSizeVerdict::Close},
                      SizeCase{dbssSQLExpress, 4096, TDatabaseSizeVerdict::Warn},
                      SizeCase{dbssSQLExpress, 3797, TDatabaseSizeVerdict::Warn},
                      SizeCase{dbssSQLExpress, 3796, TDatabaseSizeVerdict::Ok},
                      SizeCase{dbssAccess, 1025, TDatabaseSizeVerdict::Close},
                      SizeCase{dbssAccess, 725, TDatabaseSizeVerdict::Warn},
                      SizeCase{dbssAccess, 724, TDatabaseSizeVerdict::Ok},
                      SizeCase{dbssMSDE, 2049, TDatabaseSizeVerdict::Close},
                      SizeCase{dbssMSDE, 1749, TDatabaseSizeVerdict::Warn},
                      SizeCase{dbssSQLExpress2008R2, 10241, TDatabaseSizeVerdict::Close},
                      SizeCase{dbssSQLExpress2008R2, 9941, TDatabaseSizeVerdict::Warn},
                      SizeCase{dbssSQLExpress2008R2, 9940, TDatabaseSizeVerdict::Ok},
                      SizeCase{dbssSQLServer, 1000000, TDatabaseSizeVerdict::Ok}));

TEST(DatabaseSizeGuard, TheFullServerReadsNoSizeAndALimitClosesWithItsText)
{
    RecordingMessageService messages;
    ScopedMessageService installed(messages);
    int reads = 0;
    // The comma expression counts the call and then returns a size far above the limits tested
    // above, so true with reads still at 0 means the size was never asked for.
    EXPECT_TRUE(CheckDatabaseSize(dbssSQLServer, [&] { return ++reads, 1 << 30; }));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(GetDBSupportInMaxSize(), dbssSQLServer); // what PostgreSQL counts as

    // A size in the warning range still returns true: the user gets a message, but work may go on.
    EXPECT_TRUE(CheckDatabaseSize(dbssSQLExpress, [] { return 3797; }));
    // Exactly one message also proves that the full server's check before it showed none. The test
    // stops here on failure, since the next lines read the first element.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              QStringLiteral("Объем базы данных приближается к критическому. Необходимо произвести оптимизацию базы данных."));
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
}

TEST(MainCaption, OwnCodeUserAndTheArchiveSuffix)
{
    EXPECT_EQ(MainWindowCaption(QStringLiteral("4.12 (сборка 1)"), true, QStringLiteral("MC0012300000"),
                                QStringLiteral("ivanov"), false),
              QStringLiteral("ПО \"Талв\" 4.12 (сборка 1)  [Собственный код - MC0012300000; Код пользователя - ivanov]"));
    EXPECT_EQ(MainWindowCaption(QStringLiteral("4.12 (сборка 1)"), true, QStringLiteral("MC0012300000"),
                                QStringLiteral("ivanov"), true),
              QStringLiteral("ПО \"Талв\" 4.12 (сборка 1)  [Собственный код - MC0012300000; Код пользователя - ivanov] "
                             "Архивная база"));
    // Without the codes the whole bracketed part goes, together with the two spaces before it.
    EXPECT_EQ(MainWindowCaption(QStringLiteral("4.12 (сборка 1)"), false, QString(), QString(), false),
              QStringLiteral("ПО \"Талв\" 4.12 (сборка 1)"));
}

TEST(ClosingRules, OnlyTheOwnCodeWithTheBackgroundModeRunningEndsTheProcess)
{
    EXPECT_TRUE(ShouldTerminateOnClose(QStringLiteral("MC0054300000"), true));
    // The code counts wherever it stands in the string: MC00543 is at the start in the case above
    // and after two other characters here. MC00544 below differs in one digit and is refused.
    EXPECT_TRUE(ShouldTerminateOnClose(QStringLiteral("XXMC00543"), true));
    EXPECT_FALSE(ShouldTerminateOnClose(QStringLiteral("MC0054300000"), false));
    EXPECT_FALSE(ShouldTerminateOnClose(QStringLiteral("MC0054400000"), true));
    EXPECT_FALSE(ShouldTerminateOnClose(QString(), true));
}

// Points the three folder parameters into a temporary directory, so that ClearTempFolders, which
// takes no arguments, deletes only what a test has put there.
class TempFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store has to be installed first, because ParamStore() is what the next lines write
        // through.
        SetParamStore(std::make_unique<TZELTParamStore>(dir.file(QStringLiteral("zelt.ini")), QStringLiteral("Params")));
        ParamStore()->SetPBNS(QStringLiteral("TempDir"), dir.file(QStringLiteral("temp")));
        ParamStore()->SetPBNS(QStringLiteral("report_templates"), dir.file(QStringLiteral("reports")));
        ParamStore()->SetPBNS(QStringLiteral("BadDocumentsDir"), dir.file(QStringLiteral("bad")));
    }
    // The store is global, so it is dropped after each test; this also happens before dir, which
    // holds its ini file, is destroyed.
    void TearDown() override { SetParamStore(nullptr); }

    bool Exists(const char* name) const { return QFileInfo::exists(dir.file(QString::fromUtf8(name))); }

    TempDir dir;
};

TEST_F(TempFoldersTest, OnlyTheProgramsWorkingFoldersAndTheTempContentGo)
{
    dir.write(QStringLiteral("reports/Мой шаблон.rpt"), "user's");
    dir.write(QStringLiteral("reports/tmp_4242/~~rep0.zip"), "work");
    dir.write(QStringLiteral("reports/tmp_4242_1/repxml.xml"), "work");
    dir.write(QStringLiteral("reports/GS642-1/repxml.xml"), "work");
    // Starts like a working folder, but has no number after "tmp_", so it counts as the user's and
    // must stay.
    dir.write(QStringLiteral("reports/tmp_notes/keep.txt"), "user's");
    dir.write(QStringLiteral("temp/offer.xsl"), "offer");
    dir.write(QStringLiteral("temp/~file.html"), "temp");
    dir.write(QStringLiteral("temp/PRINT/~file.xml"), "temp");
    // Has the same name as temp/offer.xsl but other content, so that an overwrite by the temporary
    // file would be noticed.
    dir.write(QStringLiteral("bad/offer.xsl"), "a bad document of the user's");

    ClearTempFolders();

    EXPECT_TRUE(Exists("reports/Мой шаблон.rpt"));
    EXPECT_TRUE(Exists("reports/tmp_notes/keep.txt"));
    EXPECT_FALSE(Exists("reports/tmp_4242"));
    EXPECT_FALSE(Exists("reports/tmp_4242_1"));
    EXPECT_FALSE(Exists("reports/GS642-1"));
    EXPECT_TRUE(Exists("temp"));
    // Folders are listed too, so this proves that PRINT went along with the files while the file
    // named offer.xsl stayed.
    EXPECT_EQ(QDir(dir.file(QStringLiteral("temp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("offer.xsl")}));
    // Existence alone would not do: the content shows that this is still the user's document and
    // not the one from temp.
    QFile bad(dir.file(QStringLiteral("bad/offer.xsl")));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), QByteArray("a bad document of the user's"));
}

// A number must follow "tmp_", and a second underscore needs a number of its own, so "tmp_12_"
// fails. After GS642 only a hyphen and a number pass, so "GS6421" is a different name.
TEST(TempFolders, WorkingFolderNames)
{
    for (const char* name : {"tmp_12", "tmp_12_3", "GS642", "GS642-2"})
        EXPECT_TRUE(IsReportWorkingFolderName(QString::fromLatin1(name))) << name;
    for (const char* name : {"tmp_", "tmp_a", "tmp_12_", "GS6421", "my", "reports"})
        EXPECT_FALSE(IsReportWorkingFolderName(QString::fromLatin1(name))) << name;
}

TEST(CrashReportFiles, OnlyAReportOlderThanAMonthGoes)
{
    TempDir dir;
    // The report shares its base name with the program path passed below: zelt.elf for
    // /opt/zelt/zelt.
    const QString report = dir.write(QStringLiteral("zelt.elf"), "crash");
    const QDateTime now = QDateTime(QDate(2024, 3, 31), QTime(12, 0));
    // The file has only just been written, so its access and modification times are moved back to
    // give it an age.
    const auto setAge = [&](const QDateTime& moment) {
        const utimbuf times{time_t(moment.toSecsSinceEpoch()), time_t(moment.toSecsSinceEpoch())};
        ASSERT_EQ(utime(report.toLocal8Bit().constData(), &times), 0);
    };
    setAge(now.addDays(-20));
    RemoveOldCrashReport(dir.path(), QStringLiteral("/opt/zelt/zelt"), now);
    EXPECT_TRUE(QFile::exists(report));
    // A calendar month is meant, not 30 days. A month before 31 March 2024 is 29 February, as Qt
    // falls back to the last day of a shorter month, so the file is dated 29 February 11:59:59,
    // one second past the limit.
    setAge(now.addMonths(-1).addSecs(-1));
    RemoveOldCrashReport(dir.path(), QStringLiteral("/opt/zelt/zelt"), now);
    EXPECT_FALSE(QFile::exists(report));
}

// Error reports of a subsystem that reports every exception.
class ReportingErrorReports final : public IErrorReports
{
public:
    // Installs itself on construction and puts the previous object back on destruction, so
    // instances must end in the reverse order of their creation.
    ReportingErrorReports() : m_previous(SetErrorReports(this)) {}
    ~ReportingErrorReports() override { SetErrorReports(m_previous); }
    QString FormatExceptionForReport(const std::exception& e) override { return ExceptionClassAndMessage(e); }
    bool ShouldReportException(const std::exception&) override { return true; }
    // The fixed first line lets the tests see in the final text that this method was used.
    QString FormatInternalErrorReport(const QString& text) override { return QStringLiteral("Версия базы данных 181.1\r") + text; }

private:
    // Kept only to be restored, not owned.
    IErrorReports* m_previous;
};

// No reports object is installed here, so the text is just the class and message, then the moment
// after a carriage return.
TEST(ExceptionReport, ByDefaultClassAndMessageWithTheMomentAsAnError)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 5, 7));
    const TExceptionReport report = DescribeUnhandledException(Exception(QStringLiteral("Сбой")), now);
    EXPECT_EQ(report.text, QStringLiteral("Exception: Сбой\r01.03.2024 09:05:07"));
    EXPECT_TRUE(report.warning);
    EXPECT_EQ(report.messageType, smtError);
}

TEST(ExceptionReport, AReportedExceptionIsAnInternalErrorUnlessExpected)
{
    ReportingErrorReports reports;
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 5, 7));
    // An ordinary exception gets the internal error heading, and its text carries no moment.
    const TExceptionReport internal = DescribeUnhandledException(EConvertError(QStringLiteral("Сбой")), now);
    EXPECT_EQ(internal.text, QStringLiteral("Внутренняя ошибка приложения:\r=============================\r"
                                            "Версия базы данных 181.1\rEConvertError: Сбой"));
    EXPECT_TRUE(internal.warning);
    EXPECT_EQ(internal.messageType, smtError);

    // EInfoException skips the heading and keeps the moment, although the installed object asks
    // for every exception to be reported. Note that the warning flag is false exactly where the
    // message type is smtWarning, and true with smtError, so one cannot be derived from the
    // other's name.
    const TExceptionReport expected = DescribeUnhandledException(EInfoException(QStringLiteral("Сведения")), now);
    EXPECT_EQ(expected.text, QStringLiteral("Версия базы данных 181.1\rEInfoException: Сведения\r01.03.2024 09:05:07"));
    EXPECT_FALSE(expected.warning);
    EXPECT_EQ(expected.messageType, smtWarning);
}

} // namespace
