/*
 * Runs the program's whole start-up in a temporary program folder and checks how it ends: the exit
 * code, the messages shown, the data-link file made and offered for editing, and whether the main
 * window ran. A probe records these effects through hooks passed in the start-up options and
 * through replaced global services, so it has to be created before the run and outlive it. Some
 * tests fail before any server is needed; the others use a fixture that prepares a database and
 * writes a data-link file leading to it. The last test feeds connection messages straight to the
 * functions that extract and classify the SQLSTATE.
 */
#include "../core/DmTestSupport.h"

#include "core/settings/SystemFoldersLib.h"
#include "coreui/ShellOpen.h"
#include "core/startup/ConnectFailure.h"
#include "coreui/ZeltStartup.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using dmtest::Texts;

namespace {

// What a start-up did: messages shown, files opened, whether the main window ran.
struct StartupProbe
{
    // Declared before scopedMessages, which refers to it, so that the scoped object is also
    // destroyed first.
    RecordingMessageService messages;
    ScopedMessageService scopedMessages{messages};
    // Its call counter tells whether start-up got as far as asking for a login.
    dmtest::FakeLoginDialog dialog;
    QStringList opened;
    // What the desktop answers when asked to open a file: empty, it opens it.
    QString openerRefusal;
    // Kept so that the destructor can put it back.
    TShellOpener previousOpener;
    int mainWindowRuns = 0;

    // The installed opener captures this, so the probe must stay at its address while it is
    // installed. openerRefusal is read at each call, so a test may set it after construction. The
    // file name is recorded even when the opener refuses.
    StartupProbe()
    {
        previousOpener = SetShellOpener([this](const QString& fileName, QString& error) {
            opened << fileName;
            error = openerRefusal;
            return openerRefusal.isEmpty();
        });
    }
    // The opener outlives the probe unless it is replaced here, and would then be called with a
    // dangling this.
    ~StartupProbe() { SetShellOpener(previousOpener); }

    // The options point back to the probe through runMainWindow, so they must not be used after it
    // is gone. A test may replace single hooks before handing the options to TZeltStartup.
    TStartupOptions options(const dmtest::ProgramFolder& folder)
    {
        TStartupOptions o;
        o.exeFileName = folder.exe();
        o.arguments = {QStringLiteral("log")};
        // Returns at once with 0, the code of a normal end, so a result of 1 from Run comes from
        // start-up itself.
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
    // Answers yes whatever is on the disk, so the check for the file passes and the failure comes
    // only when it is read.
    bool UdlFileExists(const QString&) const override { return true; }
};

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A new ProgramFolder has no data-link file. Start-up has to give one message, write the template,
// offer that file for editing and end with 1.
TEST(ZeltStartupTest, FirstStartWithoutDataLinkFile)
{
    dmtest::ProgramFolder folder;
    StartupProbe probe;
    TZeltStartup startup(probe.options(folder));
    EXPECT_EQ(startup.Run(), 1) << "the program did not start its work";
    EXPECT_FALSE(startup.MainWindowRan());
    EXPECT_EQ(probe.mainWindowRuns, 0);
    EXPECT_EQ(Texts(probe.messages), QStringList{QStringLiteral("Неизвестны параметры подключения к SQL Server")});
    EXPECT_EQ(probe.messages.Messages()[0].caption, QStringLiteral("ПО \"Талв\""));
    EXPECT_EQ(fileBytes(folder.udlFile()), DataLinkFileTemplate()) << "the file is made beside the program";
    EXPECT_EQ(probe.opened, QStringList{folder.udlFile()});
    // These globals outlive the test, so one left set would be seen by the next start-up.
    EXPECT_EQ(DU, nullptr) << "the main thread's module is freed at the end";
    EXPECT_EQ(Dm, nullptr);
}

TEST(ZeltStartupTest, UnreachableServerOffersTheSameFile)
{
    dmtest::ProgramFolder folder;
    // The data source is a path inside the temporary folder that is never created. PostgreSQL
    // takes an absolute path as a socket folder, so the connection fails without any network.
    folder.writeUdl(QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=1;Initial Catalog=zelt;"
                                   "Integrated Security=SSPI")
                        .arg(folder.dir().file(QStringLiteral("no-server"))));
    // Read before the run, to prove that the template is written only when no file exists and does
    // not replace this one.
    const QByteArray before = fileBytes(folder.udlFile());
    StartupProbe probe;
    TZeltStartup startup(probe.options(folder));
    EXPECT_EQ(startup.Run(), 1);
    EXPECT_EQ(probe.mainWindowRuns, 0);
    ASSERT_EQ(probe.messages.Messages().size(), 1u);
    EXPECT_EQ(probe.messages.Messages()[0].kind, TMessageKind::Warning);
    // Only the beginning is compared, which leaves the text that follows it free to vary.
    EXPECT_TRUE(probe.messages.Messages()[0].text.startsWith(
        QStringLiteral("Отсутствует доступ к источнику данных. Обратитесь к администратору\rПапки «%1», в которой должен "
                       "быть сокет сервера базы данных, нет: неверно указан сервер (Data Source).\r")
            .arg(folder.dir().file(QStringLiteral("no-server")))))
        << probe.messages.Messages()[0].text.toStdString();
    EXPECT_EQ(fileBytes(folder.udlFile()), before) << "an existing file is left as it is";
    EXPECT_EQ(probe.opened, QStringList{folder.udlFile()});
    // The connection fails first, so nobody is asked for a login.
    EXPECT_EQ(probe.dialog.calls, 0);
}

// A desktop that cannot open the data-link file: the user is told where it is
// and what to write into it.
TEST(ZeltStartupTest, DataLinkFileTheDesktopCannotOpenIsNamed)
{
    dmtest::ProgramFolder folder;
    StartupProbe probe;
    // Takes effect although the opener is already installed, because the opener reads this field
    // when it is called.
    probe.openerRefusal = QStringLiteral("Нет программы для открытия файлов этого типа.");
    EXPECT_EQ(TZeltStartup(probe.options(folder)).Run(), 1);
    // The first message is about the unknown parameters, as on a first start; the second reports
    // that the file could not be opened.
    ASSERT_EQ(probe.messages.Messages().size(), 2u);
    const QString text = probe.messages.Messages()[1].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Файл параметров подключения к базе данных открыть не удалось: %1\r%2")
                                    .arg(folder.udlFile(), probe.openerRefusal)))
        << text.toStdString();
    // The user has to edit the file by hand, so the message must name the keys to fill in.
    for (const char* name : {"Data Source", "Port", "Initial Catalog", "User ID", "Integrated Security=SSPI"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    EXPECT_EQ(fileBytes(folder.udlFile()), DataLinkFileTemplate()) << "the file to edit is there";
}

TEST(ZeltStartupTest, DataLinkFileThatVanishesIsReportedByTheApplication)
{
    dmtest::ProgramFolder folder;
    StartupProbe probe;
    TStartupOptions options = probe.options(folder);
    // Replaces only the data module; the probe's other hooks stay in place.
    options.createDm = [] { return std::make_unique<VanishingUdlDm>(); };
    TZeltStartup startup(std::move(options));
    EXPECT_EQ(startup.Run(), 1);
    EXPECT_EQ(probe.mainWindowRuns, 0);
    ASSERT_EQ(probe.messages.Messages().size(), 1u);
    // An error here, where a connection that fails gives a warning: the file passed the first
    // check and was missed only on reading.
    EXPECT_EQ(probe.messages.Messages()[0].kind, TMessageKind::Error);
    EXPECT_EQ(probe.messages.Messages()[0].text,
              QStringLiteral("Отсутствует файл параметров подключения к БД: \"%1\"").arg(folder.udlFile()));
    // After the message the file is still made from the template and offered, as on a first start.
    EXPECT_EQ(fileBytes(folder.udlFile()), DataLinkFileTemplate());
    EXPECT_EQ(probe.opened, QStringList{folder.udlFile()});
}

// Gives each test a database with the control, user and session tables, and a program folder whose
// data-link file leads to that same database. What start-up writes can then be read back with
// Scalar.
class ZeltStartupDatabaseTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the scripts would run without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The scripts run in the order of their numbers, and the session tables are loaded after
        // them.
        dmtest::RunInitialScript(db(), QStringLiteral("010_control.sql"));
        dmtest::RunInitialScript(db(), QStringLiteral("020_users.sql"));
        dmtest::LoadSessionTables(db());
        m_folder = std::make_unique<dmtest::ProgramFolder>();
        m_folder->writeUdl(dmtest::ConnectionString(server(), database().name(), true));
    }
    void TearDown() override
    {
        // Does nothing when SetUp returned early and the pointer is still null. The folder goes
        // before the base class ends its part.
        m_folder.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<dmtest::ProgramFolder> m_folder;
};

TEST_F(ZeltStartupDatabaseTest, WorkingConnectionRunsTheMainWindowAndEndsTheSession)
{
    // Adds the current Windows user with status A, so that start-up finds a user to open the
    // session for.
    Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('%1', 'Я', 'A')")
             .arg(GetWindowsUserName()));
    StartupProbe probe;
    dmtest::ScopedSchemaCheck check(true);
    TStartupOptions options = probe.options(*m_folder);
    int prepared = 0;
    // Only counts the call. Run still ends with 0, so a result of false from this hook does not
    // stop the start.
    options.prepareDatabase = [&](const QSqlDatabase&) {
        ++prepared;
        return false;
    };
    bool connectedInWindow = false;
    // Takes the place of the probe's hook, so it has to raise the counter itself.
    options.runMainWindow = [&] {
        ++probe.mainWindowRuns;
        // Has to be read while the window runs, because the modules are freed before Run returns.
        connectedInWindow = Dm && Dm->Connected() && DU;
        // A session without a logout time is still open: exactly one during the window, and none
        // after Run.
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
    // A start that works is silent: no message, and no file offered.
    EXPECT_TRUE(probe.messages.Messages().empty()) << Texts(probe.messages).join('/').toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 0)
        << "the logout time is written at the end";
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0);
    EXPECT_TRUE(m_folder->logTexts().contains(QStringLiteral("Start-up: connected to the database, the main window opens")));
}

// The connection works but the schema check answers no. The outcome is that of a failed
// connection: code 1, the data-link file offered, and no session left open.
TEST_F(ZeltStartupDatabaseTest, DeclinedSchemaUpdateShowsNoMainWindow)
{
    Exec(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('%1', 'Я', 'A')")
             .arg(GetWindowsUserName()));
    StartupProbe probe;
    dmtest::ScopedSchemaCheck check(false);
    TZeltStartup startup(probe.options(*m_folder));
    EXPECT_EQ(startup.Run(), 1);
    EXPECT_EQ(probe.mainWindowRuns, 0);
    EXPECT_EQ(probe.opened, QStringList{m_folder->udlFile()});
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 0);
}

// A server that cannot be reached or refuses: what failed, in Russian, with the
// driver's text as the details, the data-link file offered and exit code 1.
TEST_F(ZeltStartupDatabaseTest, ConnectionFailureSaysWhatFailed)
{
    // The message begins with one of two sentences. Of the cases below only the unknown role
    // counts as missing rights; the others count as no access.
    const QString noAccess = QStringLiteral("Отсутствует доступ к источнику данных. Обратитесь к администратору\r");
    const QString noRights = QStringLiteral("Отсутствуют права доступа к источнику данных. Обратитесь к администратору\r");
    const QString emptyFolder = m_folder->dir().file(QStringLiteral("stopped"));
    // The folder must exist for this case. A missing folder gives a different message, the one
    // checked in UnreachableServerOffersTheSameFile.
    QDir().mkpath(emptyFolder);
    // One above the real port, in the same socket folder. With a server on 5433 the file would say
    // 5434, and the message has to name 5433 as the running port and 5434 as the one given.
    const int wrongPort = server().port + 1;
    struct Case
    {
        const char* name;
        QString host;
        int port;
        QString database;
        QString role;
        // The beginning expected of the message; the path of the data-link file and the driver's
        // text are checked apart from it.
        QString said;
    };
    const Case cases[] = {
        {"a stopped server: a socket folder with no server", emptyFolder, server().port, database().name(), server().user,
         noAccess + QStringLiteral("Сервер базы данных не запущен: в папке «%1» нет его сокета (порт %2).")
                        .arg(emptyFolder)
                        .arg(server().port)},
        {"a wrong port", server().host, wrongPort, database().name(), server().user,
         noAccess + QStringLiteral("Неверно указан порт (Port): в папке «%1» работает сервер базы данных на порту %2, а "
                                   "указан порт %3.")
                        .arg(server().host)
                        .arg(server().port)
                        .arg(wrongPort)},
        {"a role that does not exist", server().host, server().port, database().name(), QStringLiteral("zelt_no_such_role"),
         noRights + QStringLiteral("Сервер базы данных не впускает пользователя «zelt_no_such_role»: такой роли на "
                                   "сервере нет, или её вход не разрешён настройками сервера (pg_hba.conf).")},
        {"a database that does not exist", server().host, server().port, QStringLiteral("zelt_no_such_database"),
         server().user,
         noAccess + QStringLiteral("На сервере нет базы данных «zelt_no_such_database» (Initial Catalog).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file. The last arg call fills %3 and %4 in one pass, so a
        // percent sign in the database name cannot be taken for a marker.
        m_folder->writeUdl(QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;"
                                          "Integrated Security=SSPI")
                               .arg(c.host)
                               .arg(c.port)
                               .arg(c.database, c.role));
        // New for each case, so that messages, opened files and counters start empty.
        StartupProbe probe;
        TZeltStartup startup(probe.options(*m_folder));
        EXPECT_EQ(startup.Run(), 1);
        EXPECT_EQ(probe.mainWindowRuns, 0);
        ASSERT_EQ(probe.messages.Messages().size(), 1u) << Texts(probe.messages).join('/').toStdString();
        const auto& m = probe.messages.Messages()[0];
        EXPECT_EQ(m.kind, TMessageKind::Warning);
        EXPECT_TRUE(m.text.startsWith(c.said)) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Параметры подключения записаны в файле «%1».").arg(m_folder->udlFile())));
        EXPECT_FALSE(m.details.isEmpty()) << "the driver's own text, under Подробнее";
        // The details are expected at the end of the text. That many characters are cut off, and
        // what remains must not hold them a second time: for "abcXYZ" with details "XYZ" only
        // "abc" is searched.
        EXPECT_FALSE(m.text.left(m.text.size() - m.details.size()).contains(m.details)) << "only under Подробнее";
        EXPECT_EQ(probe.opened, QStringList{m_folder->udlFile()});
    }
}

// The SQLSTATE of a refused connection is read from libpq's verbose message in
// any language, never taken from a severity word.
TEST(ConnectFailureTest, SqlStateOfTheMessageInAnyLanguage)
{
    struct Case
    {
        QString message;
        // Empty when the message carries no code.
        QString state;
        TConnectFailure failure;
    };
    const Case cases[] = {
        {QStringLiteral("connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: FATAL:  3D000: database \"x\" does "
                        "not exist\nLOCATION:  InitPostgres, postinit.c:941\n"),
         QStringLiteral("3D000"), TConnectFailure::NoDatabase},
        {QStringLiteral("подключиться к серверу через сокет \"/tmp/.s.PGSQL.5432\" не удалось: ВАЖНО:  28000: роль \"x\" не "
                        "существует"),
         QStringLiteral("28000"), TConnectFailure::AccessDenied},
        {QStringLiteral("FATAL:  28P01: password authentication failed for user \"x\""), QStringLiteral("28P01"),
         TConnectFailure::AccessDenied},
        {QStringLiteral("FATAL:  57P03: the database system is starting up"), QStringLiteral("57P03"),
         TConnectFailure::ServerNotReady},
        {QStringLiteral("FATAL:  53300: sorry, too many clients already"), QStringLiteral("53300"), TConnectFailure::Other},
        {QStringLiteral("connection to server on socket \"/x/.s.PGSQL.1\" failed: No such file or directory\n\tIs the "
                        "server running locally and accepting connections on that socket?"),
         QString(), TConnectFailure::Other},
        {QStringLiteral("FATAL:  ERROR: nothing"), QString(), TConnectFailure::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // In "FATAL:  3D000: database..." the code follows the severity word, whatever its
        // language. "FATAL:  ERROR: nothing" has a word of five capitals in the same place, which
        // fits the shape of a code but must give an empty state.
        EXPECT_EQ(SqlStateOfConnectMessage(c.message), c.state);
        // Takes the expected state, not the extracted one, so a fault in one function does not
        // hide the result of the other. An empty state and a code without a kind of its own, such
        // as 53300, both give Other.
        EXPECT_EQ(ConnectFailureOfSqlState(c.state), c.failure);
    }
}
