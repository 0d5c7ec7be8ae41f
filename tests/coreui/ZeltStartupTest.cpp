#include "../core/DmTestSupport.h"

#include "core/settings/SystemFoldersLib.h"
#include "coreui/ShellOpen.h"
#include "coreui/ZeltStartup.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using dmtest::Texts;

namespace {

// What a start-up did: messages shown, files opened, whether the main window ran.
struct StartupProbe
{
    RecordingMessageService messages;
    ScopedMessageService scopedMessages{messages};
    dmtest::FakeLoginDialog dialog;
    QStringList opened;
    TShellOpener previousOpener;
    int mainWindowRuns = 0;

    StartupProbe()
    {
        previousOpener = SetShellOpener([this](const QString& fileName, QString&) {
            opened << fileName;
            return true;
        });
    }
    ~StartupProbe() { SetShellOpener(previousOpener); }

    TStartupOptions options(const dmtest::ProgramFolder& folder)
    {
        TStartupOptions o;
        o.exeFileName = folder.exe();
        o.arguments = {QStringLiteral("log")};
        o.runMainWindow = [this] {
            ++mainWindowRuns;
            return 0;
        };
        return o;
    }
};

// A data-link file that is there when asked for and gone when read.
class VanishingUdlDm : public TDm
{
protected:
    bool UdlFileExists(const QString&) const override { return true; }
};

QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ZeltStartupTest, FirstStartWithoutDataLinkFile)
{
    dmtest::ProgramFolder folder;
    StartupProbe probe;
    TZeltStartup startup(probe.options(folder));
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_FALSE(startup.MainWindowRan());
    EXPECT_EQ(probe.mainWindowRuns, 0);
    EXPECT_EQ(Texts(probe.messages), QStringList{QStringLiteral("Неизвестны параметры подключения к SQL Server")});
    EXPECT_EQ(probe.messages.Messages()[0].caption, QStringLiteral("ПО \"Талв\""));
    EXPECT_EQ(fileBytes(folder.udlFile()), DataLinkFileTemplate()) << "the file is made beside the program";
    EXPECT_EQ(probe.opened, QStringList{folder.udlFile()});
    EXPECT_EQ(DU, nullptr) << "the main thread's module is freed at the end";
    EXPECT_EQ(Dm, nullptr);
}

TEST(ZeltStartupTest, UnreachableServerOffersTheSameFile)
{
    dmtest::ProgramFolder folder;
    folder.writeUdl(QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=1;Initial Catalog=zelt;"
                                   "Integrated Security=SSPI")
                        .arg(folder.dir().file(QStringLiteral("no-server"))));
    const QByteArray before = fileBytes(folder.udlFile());
    StartupProbe probe;
    TZeltStartup startup(probe.options(folder));
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_EQ(probe.mainWindowRuns, 0);
    ASSERT_EQ(probe.messages.Messages().size(), 1u);
    EXPECT_EQ(probe.messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_TRUE(probe.messages.Messages()[0].text.startsWith(
        QStringLiteral("Отсутствует доступ к источнику данных. Обратитесь к администратору\r")));
    EXPECT_EQ(fileBytes(folder.udlFile()), before) << "an existing file is left as it is";
    EXPECT_EQ(probe.opened, QStringList{folder.udlFile()});
    EXPECT_EQ(probe.dialog.calls, 0);
}

TEST(ZeltStartupTest, DataLinkFileThatVanishesIsReportedByTheApplication)
{
    dmtest::ProgramFolder folder;
    StartupProbe probe;
    TStartupOptions options = probe.options(folder);
    options.createDm = [] { return std::make_unique<VanishingUdlDm>(); };
    TZeltStartup startup(std::move(options));
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_EQ(probe.mainWindowRuns, 0);
    ASSERT_EQ(probe.messages.Messages().size(), 1u);
    EXPECT_EQ(probe.messages.Messages()[0].kind, TMessageKind::Error);
    EXPECT_EQ(probe.messages.Messages()[0].text,
              QStringLiteral("Отсутствует файл параметров подключения к БД: \"%1\"").arg(folder.udlFile()));
    EXPECT_EQ(fileBytes(folder.udlFile()), DataLinkFileTemplate());
    EXPECT_EQ(probe.opened, QStringList{folder.udlFile()});
}

class ZeltStartupDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dmtest::RunInitialScript(db(), QStringLiteral("010_control.sql"));
        dmtest::RunInitialScript(db(), QStringLiteral("020_users.sql"));
        dmtest::LoadSessionTables(db());
        m_folder = std::make_unique<dmtest::ProgramFolder>();
        m_folder->writeUdl(dmtest::ConnectionString(server(), database().name(), true));
    }
    void TearDown() override
    {
        m_folder.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<dmtest::ProgramFolder> m_folder;
};

TEST_F(ZeltStartupDatabaseTest, WorkingConnectionRunsTheMainWindowAndEndsTheSession)
{
    Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('%1', 'Я', 'A')")
             .arg(GetWindowsUserName()));
    StartupProbe probe;
    dmtest::ScopedSchemaCheck check(true);
    TStartupOptions options = probe.options(*m_folder);
    int prepared = 0;
    options.prepareDatabase = [&](const QSqlDatabase&) {
        ++prepared;
        return false;
    };
    bool connectedInWindow = false;
    options.runMainWindow = [&] {
        ++probe.mainWindowRuns;
        connectedInWindow = Dm && Dm->Connected() && DU;
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 1);
        return 0;
    };
    TZeltStartup startup(std::move(options));
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_TRUE(startup.MainWindowRan());
    EXPECT_EQ(probe.mainWindowRuns, 1);
    EXPECT_TRUE(connectedInWindow);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(check.calls, 1);
    EXPECT_TRUE(probe.opened.isEmpty());
    EXPECT_TRUE(probe.messages.Messages().empty()) << Texts(probe.messages).join('/').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 0)
        << "the logout time is written at the end";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0);
    EXPECT_TRUE(m_folder->logTexts().contains(QStringLiteral("Start-up: connected to the database, the main window opens")));
}

TEST_F(ZeltStartupDatabaseTest, DeclinedSchemaUpdateShowsNoMainWindow)
{
    Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('%1', 'Я', 'A')")
             .arg(GetWindowsUserName()));
    StartupProbe probe;
    dmtest::ScopedSchemaCheck check(false);
    TZeltStartup startup(probe.options(*m_folder));
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_EQ(probe.mainWindowRuns, 0);
    EXPECT_EQ(probe.opened, QStringList{m_folder->udlFile()});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 0);
}
