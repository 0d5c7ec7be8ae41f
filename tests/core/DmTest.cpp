/*
 * Follows the data module TDm from reading the data-link file, through login, session set-up and
 * the schema check, to shutdown, and then checks the SQL trace and the user properties it stores.
 * Tests of connection strings and unreachable servers need no database; the DmDatabaseTest ones
 * run against a real PostgreSQL. There the session tables and usually a user row are prepared
 * first, since DataModuleCreate looks for both. Checks after m_dm is reset see what shutdown left
 * behind: released locks, written logout times and the log file.
 */
#include "DmTestSupport.h"
#include "ErrorOf.h"

#include "core/Clock.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/PgConnection.h"
#include "core/data/SqlDialect.h"
#include "core/settings/SystemFoldersLib.h"

#include <QRegularExpression>
#include <QSqlQuery>

using dmtest::Texts;

namespace {

// Integrated login uses this name, so the tests both register it as a user and expect it as the
// role.
QString osUser()
{
    return GetWindowsUserName();
}

} // namespace

// --- connection strings ---

TEST(DmConnectionString, SettingsForPostgreSQL)
{
    struct Case
    {
        const char* name;
        QString udl;
        // These are passed for integrated cases too, where they must be ignored.
        QString user, password; // typed in the login dialog
        QString host;
        // A string that names no Port is expected to give -1.
        int port;
        QString database, role, rolePassword;
        bool integrated;
    };
    // A typed name and password win over those in the string, as the first case shows with other
    // and x. Integrated login takes the role from User ID or, without one, from the operating
    // system, and carries no password. Only the value SSPI counts as integrated, so True is a
    // login by name. Quotes let the database name my;db contain the separator.
    const Case cases[] = {
        {"login by name: the typed name and password",
         QStringLiteral("Provider=PostgreSQL;Data Source=db.example;Port=5433;Initial Catalog=zelt;User ID=other;"
                        "Password=x"),
         QStringLiteral("ivanov"), QStringLiteral("секрет"), QStringLiteral("db.example"), 5433, QStringLiteral("zelt"),
         QStringLiteral("ivanov"), QStringLiteral("секрет"), false},
        {"integrated with a role named: that role, no password",
         QStringLiteral("Provider=PostgreSQL;Data Source=/run/pg;Initial Catalog=zelt;User ID=postgres;"
                        "Integrated Security=SSPI"),
         QStringLiteral("ignored"), QStringLiteral("ignored"), QStringLiteral("/run/pg"), -1, QStringLiteral("zelt"),
         QStringLiteral("postgres"), QString(), true},
        {"integrated without a role: the operating-system user",
         QStringLiteral("Provider=PostgreSQL;Data Source=/run/pg;Port=5432;Initial Catalog=\"my;db\";"
                        "Integrated Security=SSPI"),
         QString(), QString(), QStringLiteral("/run/pg"), 5432, QStringLiteral("my;db"), osUser(), QString(), true},
        {"Integrated Security other than SSPI is a login by name",
         QStringLiteral("Provider=PostgreSQL;Data Source=h;Initial Catalog=d;Integrated Security=True"),
         QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("h"), -1, QStringLiteral("d"), QStringLiteral("u"),
         QStringLiteral("p"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TConnectionParams p = ConnectionParamsFromUdl(c.udl, c.user, c.password);
        EXPECT_EQ(p.driver, QStringLiteral("QPSQL"));
        EXPECT_EQ(p.host, c.host);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.database, c.database);
        EXPECT_EQ(p.user, c.role);
        EXPECT_EQ(p.password, c.rolePassword);
        EXPECT_EQ(UdlStringUsesIntegratedLogin(c.udl), c.integrated);
    }
}

TEST(DmConnectionString, PasswordNeverReachesTheLog)
{
    EXPECT_EQ(UdlStringForLog(QStringLiteral("Provider=PostgreSQL;Data Source=h;User ID=u;Password=top secret")),
              QStringLiteral("Provider=PostgreSQL;Data Source=h;User ID=u;Password=***"));
    // With no password in the string there is nothing to mask, and the text comes back unchanged.
    const QString without = QStringLiteral("Provider=PostgreSQL;Data Source=h;Integrated Security=SSPI");
    EXPECT_EQ(UdlStringForLog(without), without);
}

TEST(DmConnectionString, GetUdlStringOfAVanishedFileNamesIt)
{
    // The folder is set up but no data-link file is written into it, so the exception has to name
    // the path where the file was expected.
    dmtest::ProgramFolder folder;
    TDm dm;
    try {
        dm.GetUdlString();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Отсутствует файл параметров подключения к БД: \"%1\"").arg(folder.udlFile()));
    }
}

TEST(DmConnectionString, LastNonBlankLineIsTheConnectionString)
{
    dmtest::ProgramFolder folder;
    // The file has a section line, a comment line, the connection string and then lines that are
    // blank or hold just spaces. Taking the very last line would give an empty string.
    folder.dir().write(QStringLiteral("bin/zelt.udl"),
                       "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                       "Provider=PostgreSQL;Data Source=h\r\n   \r\n\r\n");
    TDm dm;
    EXPECT_EQ(dm.GetUdlString(), QStringLiteral("Provider=PostgreSQL;Data Source=h"));
}

// --- opening the connection ---

TEST(DmOpen, MissingDataLinkFileWarnsAndLeavesPriorClosed)
{
    dmtest::ProgramFolder folder;
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    // DU is a global pointer to this local object. It is set before the module is created and du
    // outlives the module, which is destroyed at the end of the inner block.
    TDU du;
    DU = &du;
    {
        TDm dm;
        dm.SetCommandLine({});
        dm.DataModuleCreate();
        EXPECT_FALSE(dm.Connected());
        EXPECT_EQ(Texts(messages), QStringList{QStringLiteral("Неизвестны параметры подключения к SQL Server")});
        EXPECT_EQ(messages.Messages().at(0).kind, TMessageKind::Warning);
        // TryLogin stays true after a start without a data-link file; after a cancelled login
        // dialog it is false.
        EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("TryLogin")));
    }
    // Checked after the module is destroyed, so that neither start nor shutdown may have written
    // the file.
    EXPECT_FALSE(QFile::exists(folder.udlFile())) << "the module itself creates no data-link file";
}

TEST(DmOpen, UnreachableServerIsReportedWithTheNoAccessPrefix)
{
    dmtest::ProgramFolder folder;
    // The data source is a path inside the test's own folder where no server listens, so the
    // connection fails without depending on the network.
    folder.writeUdl(QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=1;Initial Catalog=zelt;"
                                   "Integrated Security=SSPI")
                        .arg(folder.dir().file(QStringLiteral("no-server"))));
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    dmtest::FakeLoginDialog dialog;
    TDU du;
    DU = &du;
    TDm dm;
    dm.SetCommandLine({});
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.Connected());
    EXPECT_EQ(dialog.calls, 0) << "the operating-system login asks nothing";
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].text.startsWith(
        QStringLiteral("Отсутствует доступ к источнику данных. Обратитесь к администратору\r")))
        << messages.Messages()[0].text.toStdString();
    // The fixed prefix with its line break is 67 characters long, so a text above 70 must carry
    // something of the driver's own message.
    EXPECT_GT(messages.Messages()[0].text.size(), 70) << "the driver's own message follows";
    // The user name and the kind of login are stored even though the connection failed.
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("UserName")), osUser());
    EXPECT_TRUE(ParamStore()->GetPBNB(QStringLiteral("NTAuthentication")));
}

TEST_F(DmDatabaseTest, CancelledLoginDialogShowsNothing)
{
    // With this connection string the dialog is asked for a name, as the call count below
    // confirms. Cancelling it is the user's choice, so no message is shown.
    m_folder->writeUdl(connectionString(false));
    m_dialog.ok = false;
    TDm& dm = CreateDm();
    EXPECT_FALSE(dm.Connected());
    EXPECT_EQ(m_dialog.calls, 1);
    EXPECT_TRUE(m_messages.Messages().empty());
    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("TryLogin")));
}

TEST_F(DmDatabaseTest, RefusedRoleGetsTheAccessRightsPrefix)
{
    m_folder->writeUdl(connectionString(false));
    // The server can be reached but does not know the role. That gets a different prefix from the
    // one for a server that does not answer.
    m_dialog.typedName = QStringLiteral("no_such_role_zelt");
    TDm& dm = CreateDm();
    EXPECT_FALSE(dm.Connected());
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_TRUE(m_messages.Messages()[0].text.startsWith(
        QStringLiteral("Отсутствуют права доступа к источнику данных. Обратитесь к администратору\r")))
        << m_messages.Messages()[0].text.toStdString();
}

// --- start-up as a whole ---

TEST_F(DmDatabaseTest, OperatingSystemLoginStartsWithoutDialog)
{
    // The user row and the session tables have to exist before CreateDm, which looks the user up
    // and takes the session lock during start-up.
    const int userId = AddUser(osUser());
    dmtest::LoadSessionTables(db());
    TDm& dm = CreateDm();
    ASSERT_TRUE(dm.Connected()) << Texts(m_messages).join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(m_dialog.calls, 0);
    EXPECT_EQ(m_check.calls, 1);
    EXPECT_TRUE(m_messages.Messages().empty());
    EXPECT_EQ(ParamStore()->GetPBNI(QStringLiteral("UserID")), userId);
    // Both objects must work on the same connection, because the session's user and its
    // transactions belong to a connection.
    EXPECT_EQ(DU->prior().connectionName(), dm.Prior().connectionName());

    // The session carries the user for views and procedures, on Prior and on every
    // connection opened later.
    QSqlQuery q(dm.Prior());
    ASSERT_TRUE(q.exec(QStringLiteral("select f_current_user_id(), f_current_user_code()::text")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), userId);
    EXPECT_EQ(q.value(1).toString(), osUser());
    // A connection opened after the login must know the user as well, though the session values
    // were first set on Prior.
    QSqlDatabase extra = dm.AdditionalConnection()->GetConnection(false);
    QSqlQuery q2(extra);
    ASSERT_TRUE(q2.exec(QStringLiteral("select f_current_user_id()")) && q2.next());
    EXPECT_EQ(q2.value(0).toInt(), userId);
    dm.AdditionalConnection()->FreeConnection(extra);

    // The session's lock is held.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks where lock_type = 'CONNECT'")).toInt(), 1);
    // Destroying the module ends the session. The queries that follow run on the test's own
    // connection, which stays open.
    m_dm.reset();
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0);
    EXPECT_FALSE(Scalar(QStringLiteral("select logout_time from user_activity")).isNull())
        << "the logout time is written at shutdown";
}

TEST_F(DmDatabaseTest, RefusedLoginOrCheckClosesPrior)
{
    // Each case refuses the start at a different stage: the user is unknown to the database, or
    // the user is known but the schema check says no. The second one is silent, so its list of
    // messages is empty.
    struct Case
    {
        const char* name;
        bool addUser;
        bool check;
        QStringList messages;
    };
    const Case cases[] = {
        {"no such user", false, true,
         {QStringLiteral("Неправильно указано имя пользователя или пароль.\rПользователь \"%1\" отсутствует в базе "
                         "данных Rirod.")
              .arg(osUser())}},
        {"schema check declined", true, false, {}},
    };
    dmtest::LoadSessionTables(db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so users left by an earlier case are removed first.
        Exec(QStringLiteral("delete from s_users"));
        if (c.addUser)
            AddUser(osUser());
        dmtest::ScopedSchemaCheck check(c.check);
        // A fresh service for each case hides the fixture's one, so messages from an earlier case
        // are not counted again.
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        TDm& dm = CreateDm();
        EXPECT_FALSE(dm.Connected());
        EXPECT_EQ(Texts(messages), c.messages);
        // The module goes before the tables are read, so the counts show what remains once a
        // refused start is completely over.
        m_dm.reset();
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from locks")).toInt(), 0);
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 0)
            << "a refused start leaves no session open";
        // The old folder is destroyed before the next one is built. A plain assignment would
        // create the new folder first and have both alive for a moment.
        m_folder.reset();
        m_folder = std::make_unique<dmtest::ProgramFolder>();
        m_folder->writeUdl(connectionString(true));
    }
}

TEST_F(DmDatabaseTest, FailureAfterTheLoginStillClosesPrior)
{
    // Without the lock tables the session lock cannot be taken: the error reaches the
    // caller, nobody may go on working on the connection, and the login ends.
    AddUser(osUser());
    // Built by hand, as in other tests that need their own set-up, so that the exception from
    // DataModuleCreate can be caught here while the module stays available for the checks after
    // it.
    m_dm = std::make_unique<TDm>();
    m_dm->SetCommandLine({});
    EXPECT_THROW(m_dm->DataModuleCreate(), std::exception);
    EXPECT_FALSE(m_dm->Connected());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where logout_time is null")).toInt(), 0);
}

TEST_F(DmDatabaseTest, NewDatabaseMakesItsCreatorTheFirstUser)
{
    // No AddUser here: the table of users is empty, and the start itself has to create the first
    // one.
    dmtest::LoadSessionTables(db());
    // The actions of a new database, in the first version's shape.
    Exec(QStringLiteral("create table s_permissions (permission_id citext primary key, permission_short_name "
                        "varchar(120), permission_descr varchar(254))"));
    Exec(QStringLiteral("create table s_perm_items (object_id integer not null, permission_id citext not null, "
                        "relation_kind integer default 1, primary key (object_id, permission_id))"));
    // Two actions are enough to show that the creator receives each of them; both are expected
    // below with relation kind 1.
    Exec(QStringLiteral("insert into s_permissions values ('CREATE', 'c', 'c'), ('SIGNING', 's', 's')"));
    // The groups the update makes, one of them holding every permission.
    Exec(QStringLiteral("create table s_groups (group_id integer primary key, group_name citext)"));
    Exec(QStringLiteral("create table s_group_members (user_id integer, group_id integer)"));
    // Two groups, so that joining the creator to just the one with every permission can be told
    // from joining every group.
    Exec(QStringLiteral("insert into s_groups values (1, 'Трейдеры'), (10, 'Все разрешения')"));
    m_dm = std::make_unique<TDm>();
    m_dm->SetCommandLine({});
    int prepared = 0;
    // The preparer gets a connection that must already be open. Returning true reports that the
    // database was made on this start, and the counter shows it is asked exactly once.
    m_dm->SetDatabasePreparer([&](const QSqlDatabase& connection) {
        ++prepared;
        return connection.isOpen();
    });
    m_dm->DataModuleCreate();
    EXPECT_EQ(prepared, 1);
    ASSERT_TRUE(m_dm->Connected()) << Texts(m_messages).join(QStringLiteral(" / ")).toStdString();
    // The code is stored in lower case whatever the case of the system name, and the new user is
    // active, with status A.
    EXPECT_EQ(Column(QStringLiteral("select user_code::text || '/' || user_status from s_users")),
              osUser().toLower() + QStringLiteral("/A"));
    // Nobody else could grant them: the creator holds every action.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(i.permission_id::text || ':' || i.relation_kind, ',' order by "
                                    "i.permission_id) from s_perm_items i join s_users u on u.user_id = i.object_id")),
              QStringLiteral("CREATE:1,SIGNING:1"));
    // ... and, once the database is updated, belongs to the group that has them all.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(g.group_name::text, ',') from s_group_members m join s_groups g "
                                    "using (group_id) join s_users u using (user_id)")),
              QStringLiteral("Все разрешения"));
}

// The creator may decline the update at the start that made the database (or the
// update may fail): the start that later brings it up from the version it was
// made in still makes them a member of the group that has every permission. A
// database past that version gives the user who logs in nothing new.
TEST_F(DmDatabaseTest, TheStartThatBringsADatabaseUpFromItsFirstVersionJoinsItsCreator)
{
    // A row is a stored version before the start and the groups the user should belong to
    // afterwards.
    struct Case
    {
        const char* name;
        const char* storedVersion; // nullptr: no control table
        const char* groups;
    };
    const Case cases[] = {
        {"declined at the start that made it", "1", "Все разрешения"},
        {"already brought up", "181.1", ""},
        {"not made by this program", nullptr, ""},
    };
    dmtest::LoadSessionTables(db());
    Exec(QStringLiteral("create table s_groups (group_id integer primary key, group_name citext)"));
    Exec(QStringLiteral("create table s_group_members (user_id integer, group_id integer)"));
    Exec(QStringLiteral("insert into s_groups values (1, 'Трейдеры'), (10, 'Все разрешения')"));
    const int userId = AddUser(osUser());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Membership and control table are rebuilt for each case, because all three run against
        // the same database and the same user.
        Exec(QStringLiteral("delete from s_group_members"));
        Exec(QStringLiteral("drop table if exists control"));
        // Without a stored version the control table is left out altogether, as in a database this
        // program did not make.
        if (c.storedVersion) {
            Exec(QStringLiteral("create table control (systemid varchar(10), varname varchar(40), VarValue varchar(250))"));
            Exec(QStringLiteral("insert into control values ('SYS', 'SCHEMA_VERSION', '%1')").arg(QLatin1String(c.storedVersion)));
        }
        // The check brings the database up, as the update does.
        const TSchemaVersionCheck previous = SetSchemaVersionCheck([this, &c] {
            // The update happens inside the check, so the version is 181.1 by the time the check
            // returns. Telling the first case from the second therefore needs the version from
            // before the check: 1 goes to 181.1 and joins the group, while 181.1 stays 181.1 and
            // joins nothing.
            if (c.storedVersion)
                Exec(QStringLiteral("update control set VarValue = '181.1' where varname = 'SCHEMA_VERSION'"));
            return true;
        });
        m_dm = std::make_unique<TDm>();
        m_dm->SetCommandLine({});
        // Returning false says that the database was not made on this start, so the membership can
        // come only from the change of version.
        m_dm->SetDatabasePreparer([](const QSqlDatabase&) { return false; });
        m_dm->DataModuleCreate();
        // Put back before the assertion, which may return from the test. The installed function
        // refers to this fixture and to the loop's case, and neither may be used after they are
        // gone.
        SetSchemaVersionCheck(previous);
        ASSERT_TRUE(m_dm->Connected()) << Texts(m_messages).join(QStringLiteral(" / ")).toStdString();
        // string_agg over no rows gives NULL; coalesce turns it into the empty text that the last
        // two cases expect.
        EXPECT_EQ(Column(QStringLiteral("select coalesce(string_agg(g.group_name::text, ','), '') from s_group_members m "
                                        "join s_groups g using (group_id) where m.user_id = %1")
                             .arg(userId)),
                  QString::fromUtf8(c.groups));
        m_dm.reset();
        m_folder.reset();
        m_folder = std::make_unique<dmtest::ProgramFolder>();
        m_folder->writeUdl(connectionString(true));
    }
}

// --- the SQL trace ---

// Apostrophes are doubled in text literals, which is safe only while the server
// reads a backslash as an ordinary character. A database whose default turns
// that off must not let a value out of its literal on any connection the
// program opens.
TEST_F(DmDatabaseTest, AValueStaysInsideItsLiteralWhenTheDatabaseTurnsBackslashEscapesOn)
{
    // Two users, so that a condition matching every row gives 2 and cannot be mistaken for one
    // ordinary match.
    AddUser(osUser());
    AddUser(QStringLiteral("other"));
    dmtest::LoadSessionTables(db());
    // A setting stored with the database takes effect for sessions started later, so it is in
    // place before the connections below are opened.
    Exec(QStringLiteral("alter database \"%1\" set standard_conforming_strings = off").arg(database().name()));
    // Doubling the apostrophe gives 'nobody\'' or 1=1 --'. With the setting off, \' is an escaped
    // apostrophe, the next one closes the literal and the rest runs as SQL. With it on, the
    // backslash is plain text, '' is one apostrophe and the whole value stays inside the literal,
    // matching no user.
    const QString injected = QStringLiteral("select count(*) from s_users where user_code = %1")
                                 .arg(TextToSQL(QStringLiteral("nobody\\' or 1=1 --")));

    // What a connection left as the database sets it would do: every user is selected.
    QSqlDatabase raw = database().openAnother(QStringLiteral("raw_") + database().name());
    // Proves that the database default really applies to a new connection. Without it the zeros
    // further down would show nothing.
    ASSERT_EQ(Scalar(raw, QStringLiteral("show standard_conforming_strings")).toString(), QStringLiteral("off"));
    ASSERT_EQ(Scalar(raw, injected).toInt(), 2);

    TDm& dm = CreateDm();
    ASSERT_TRUE(dm.Connected()) << Texts(m_messages).join(QStringLiteral(" / ")).toStdString();
    QSqlDatabase extra = dm.AdditionalConnection()->GetConnection(false);
    // Both the main connection and an additional one are checked, since the setting belongs to a
    // session and has to be made on each.
    for (const QSqlDatabase& connection : {dm.Prior(), extra}) {
        SCOPED_TRACE(connection.connectionName().toStdString());
        EXPECT_EQ(Scalar(connection, QStringLiteral("show standard_conforming_strings")).toString(), QStringLiteral("on"));
        EXPECT_EQ(Scalar(connection, injected).toInt(), 0);
    }
    dm.AdditionalConnection()->FreeConnection(extra);
}

// A server that does not switch the setting on is not worked with: here the
// server refuses the statement because the session's transaction has failed.
TEST_F(DmDatabaseTest, AConnectionWhoseServerRefusesStandardStringsIsRefused)
{
    QSqlDatabase connection = database().openAnother(QStringLiteral("refusing_") + database().name());
    QSqlQuery q(connection);
    // After an error inside an open transaction PostgreSQL refuses further statements until the
    // transaction ends. The division by zero brings the connection into that state, so the
    // statement that switches the setting on fails too.
    ASSERT_TRUE(q.exec(QStringLiteral("begin")));
    ASSERT_FALSE(q.exec(QStringLiteral("select 1 / 0")));
    const QString error = ErrorOf<Exception>([&] { RequireStandardConformingStrings(connection); });
    // The start and the end of the text are compared separately because the server's own reason
    // stands between the brackets.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Сервер базы данных не включил standard_conforming_strings (")))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("): без этой настройки значения в запросах экранируются ненадёжно, "
                                              "соединение не используется.")))
        << error.toStdString();
    // An object with no connection behind it is refused with the same sentence and a fixed reason
    // in the brackets.
    EXPECT_EQ(ErrorOf<Exception>([] { RequireStandardConformingStrings(QSqlDatabase()); }),
              QStringLiteral("Сервер базы данных не включил standard_conforming_strings (нет соединения с PostgreSQL): "
                             "без этой настройки значения в запросах экранируются ненадёжно, соединение не используется."));
}

TEST_F(DmDatabaseTest, TraceLinesOnPriorAndOnAnAdditionalConnection)
{
    AddUser(osUser());
    dmtest::LoadSessionTables(db());
    // The log option turns on the plain trace: statements, durations and errors, without results.
    TDm& dm = CreateDm({QStringLiteral("log")});
    ASSERT_TRUE(dm.Connected());
    // The argument decides whether the connection is traced. The two are otherwise used alike, so
    // what the log contains depends on it alone.
    QSqlDatabase traced = dm.AdditionalConnection()->GetConnection(true);
    QSqlDatabase silent = dm.AdditionalConnection()->GetConnection(false);
    const int tracedId = dm.AdditionalConnection()->GetID(traced);
    ASSERT_GE(tracedId, 0);
    // Lines from an additional connection carry its number after a dollar sign, while lines from
    // Prior carry no mark.
    const QString mark = QStringLiteral("$%1").arg(tracedId);

    {
        // A clock moved by hand makes the durations exact. It is replaced inside this block alone,
        // so the real statements below are timed by the ordinary clock.
        ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        ScopedClock scoped(clock);
        // WillExecute notes the start and ExecuteComplete writes the line. With 12 ms between them
        // the first entry reads 12 and has no X.
        dm.WillExecute(dm.Prior());
        clock.advanceMs(12);
        dm.ExecuteComplete(dm.Prior(), QStringLiteral("select 12"), QSqlError(), nullptr);
        dm.WillExecute(traced);
        clock.advanceMs(7);
        // A valid error puts an X before the duration of 7 ms and adds the server's message on the
        // line after it.
        dm.ExecuteComplete(traced, QStringLiteral("select bad"),
                           QSqlError(QStringLiteral("driver"), QStringLiteral("column \"bad\" does not exist"),
                                     QSqlError::StatementError, QStringLiteral("42703")),
                           nullptr);
        dm.WillExecute(silent);
        dm.ExecuteComplete(silent, QStringLiteral("select silent"), QSqlError(), nullptr);
    }
    // Real statements and transaction steps on Prior and on the traced connection.
    ExecuteSQL(QStringLiteral("select 'on prior'"));
    ThreadTransaction().BeginTransaction();
    ThreadTransaction().CommitTransaction();
    ThreadTransaction().BeginTransaction();
    ThreadTransaction().RollbackTransaction();
    {
        // The queries are destroyed at the end of this block, before the connections they use are
        // given back.
        TKVBQuery q(traced);
        q.SetSQLText(QStringLiteral("select 'on extra'"));
        q.Open();
        TKVBQuery s(silent);
        s.SetSQLText(QStringLiteral("select 'not traced'"));
        s.Open();
    }
    dm.AdditionalConnection()->FreeConnection(traced);
    dm.AdditionalConnection()->FreeConnection(silent);
    // The module is destroyed before the log is read, so the entries checked are those of a
    // finished session.
    m_dm.reset();

    const QStringList log = m_folder->logTexts();
    auto has = [&](const QString& line) { return log.contains(line); };
    EXPECT_TRUE(has(QStringLiteral("|  12\t| select 12"))) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(has(QStringLiteral("|X 7\t|%1 select bad").arg(mark)));
    const int bad = log.indexOf(QStringLiteral("|X 7\t|%1 select bad").arg(mark));
    ASSERT_GE(bad, 0);
    // value() gives an empty string past the end of the list, so a missing line fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(log.value(bad + 1), QStringLiteral("ERROR: column \"bad\" does not exist"))
        << "the continuation line follows its statement";
    EXPECT_TRUE(has(QStringLiteral("| Begin transaction")));
    EXPECT_TRUE(has(QStringLiteral("| Commit transaction")));
    EXPECT_TRUE(has(QStringLiteral("| Rollback transaction")));
    // How long a real statement takes is not known in advance, so its duration is matched as some
    // digits.
    const QRegularExpression onPrior(QStringLiteral("^\\|  \\d+\\t\\| select 'on prior'$"));
    const QRegularExpression onExtra(QStringLiteral("^\\|  \\d+\\t\\|\\$%1 select 'on extra'$").arg(tracedId));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return onPrior.match(l).hasMatch(); }));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return onExtra.match(l).hasMatch(); }));
    for (const QString& l : log) {
        EXPECT_FALSE(l.contains(QStringLiteral("silent"))) << l.toStdString();
        EXPECT_FALSE(l.contains(QStringLiteral("not traced"))) << l.toStdString();
        EXPECT_FALSE(l.startsWith(QStringLiteral("RESULT: "))) << "results only at the extended level";
    }
}

// A statement the server refuses: its line, then one continuation line with the
// server's message once (no second "ERROR:"), the SQLSTATE at its end, and the
// message's own line breaks kept inside the entry.
TEST_F(DmDatabaseTest, RefusedStatementsLeaveOneContinuationLineEach)
{
    AddUser(osUser());
    dmtest::LoadSessionTables(db());
    TDm& dm = CreateDm({QStringLiteral("log")});
    ASSERT_TRUE(dm.Connected());
    // The data module keeps connection 0 for itself.
    QSqlDatabase extra = dm.AdditionalConnection()->GetConnection(true);
    // The number is fixed here because the expected line for this connection contains a literal
    // $1.
    ASSERT_EQ(dm.AdditionalConnection()->GetID(extra), 1);

    const QString onPrior = QStringLiteral("select * from no_such_table");
    // Inside the E'' literal the \n becomes a real line break, so the server's message has two
    // lines before its context.
    const QString onExtra = QStringLiteral("do $$ begin raise exception E'первая строка\\nвторая строка'; end $$");
    EXPECT_THROW(ExecuteSQL(onPrior), std::exception);
    {
        TKVBQuery q(extra);
        q.SetSQLText(onExtra);
        EXPECT_THROW(q.Open(), std::exception);
    }
    dm.AdditionalConnection()->FreeConnection(extra);
    m_dm.reset();

    // The raw file is read this time, because the time stamps and the indent of the continuation
    // line are part of what is checked.
    QFile file(m_folder->logFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Entries end with CR LF. Splitting at that pair leaves a single line feed inside a message
    // within its own entry.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // A continuation line starts with 19 spaces and a tab where an entry of its own has a time
    // stamp.
    const QString continuation = QString(19, QLatin1Char(' ')) + QLatin1Char('\t');
    const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\t"));
    struct Case
    {
        const char* name;
        // Used as a regular expression, which is why the statements are escaped: they contain *
        // and $.
        QString statementLine; // after the time stamp
        QString errorLine;     // after the continuation indent
    };
    const Case cases[] = {
        {"main connection", QStringLiteral("\\|X \\d+\\t\\| ") + QRegularExpression::escape(onPrior),
         QStringLiteral("ERROR: relation \"no_such_table\" does not exist LINE 1: select * from no_such_table ^ (42P01)")},
        {"additional connection 1", QStringLiteral("\\|X \\d+\\t\\|\\$1 ") + QRegularExpression::escape(onExtra),
         QStringLiteral("ERROR: первая строка вторая строка CONTEXT:  PL/pgSQL function inline_code_block line 1 at RAISE "
                        "(P0001)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stamp's pattern already starts with ^, so adding $ makes the expression cover the
        // whole line.
        const QRegularExpression statement(stamp.pattern() + c.statementLine + QLatin1Char('$'));
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [&](const QString& l) { return statement.match(l).hasMatch(); });
        ASSERT_NE(at, lines.end()) << lines.join(QLatin1Char('\n')).toStdString();
        // Each step forward is checked against the end before the iterator is read.
        ASSERT_NE(at + 1, lines.end());
        EXPECT_EQ(*(at + 1), continuation + c.errorLine);
        // The next line is an entry of its own again.
        ASSERT_NE(at + 2, lines.end());
        // After the final CR LF the split yields one empty string, so an empty line is accepted
        // here as the end of the file.
        EXPECT_TRUE((at + 2)->isEmpty() || stamp.match(*(at + 2)).hasMatch()) << (at + 2)->toStdString();
    }
}

TEST_F(DmDatabaseTest, ExtendedTraceWritesResultsAndNothingAtLevelNone)
{
    AddUser(osUser());
    dmtest::LoadSessionTables(db());
    // The logext option adds the results of statements to the trace.
    TDm& dm = CreateDm({QStringLiteral("logext")});
    ASSERT_TRUE(dm.Connected());
    // A temporary table is visible only to the session that made it, so these statements all have
    // to run on the same connection.
    ExecuteSQL(QStringLiteral("create temporary table t (a int, b text)"));
    ExecuteSQL(QStringLiteral("insert into t values (1, 'x'), (2, null)"));
    OpenSQL(QStringLiteral("select a, b from t order by a"));
    // Writing the result to the log means reading through its rows, yet the caller must still find
    // both of them afterwards.
    EXPECT_EQ(DU->TmpSQL().RecordCount(), 2) << "rendering the result leaves its rows to the reader";
    OpenSQL(QStringLiteral("select a from t where a > 5"));
    // The level is changed while the module is running, and the statement after it must leave no
    // trace.
    GetLogFile()->SetLogType(ltNone);
    ExecuteSQL(QStringLiteral("select 'at level none'"));
    m_dm.reset();

    const QStringList log = m_folder->logTexts();
    const QString joined = log.join(QLatin1Char('\n'));
    // Columns are joined with a bar, rows stand on lines of their own, and a NULL is written as
    // <NULL>. A query without rows gives <EMPTY> instead.
    EXPECT_TRUE(joined.contains(QStringLiteral("\nRESULT: 1 | x\n2 | <NULL>\n"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("\nRESULT: <EMPTY>\n")));
    EXPECT_TRUE(joined.contains(QStringLiteral("\nRESULT: <NOT ASSIGNED>\n")));
    EXPECT_FALSE(joined.contains(QStringLiteral("at level none")));
}

// --- user properties ---

TEST_F(DmDatabaseTest, UserPropertyIsOneRowWhateverTheCaseOfItsName)
{
    AddUser(osUser());
    dmtest::LoadSessionTables(db());
    TDm& dm = CreateDm();
    ASSERT_TRUE(dm.Connected());
    const int other = AddUser(QStringLiteral("other"));
    // Another user already has the same property with the value NO, stored directly. Lookups for
    // the current user must not find it, and the writes below must not touch it.
    Exec(QStringLiteral("insert into user_props (user_id, prop_name, prop_value) values (%1, 'AUTOSAVEGRIDLAYOUT', 'NO')")
             .arg(other));

    struct Case
    {
        const char* first;
        const char* second;
        // The name is expected in upper case whichever spelling was used first, for Cyrillic
        // letters as well as Latin ones.
        const char* stored;
    };
    const Case cases[] = {
        {"AutoSaveGridLayout", "autosavegridlayout", "AUTOSAVEGRIDLAYOUT"},
        {"Цвет строк", "ЦВЕТ СТРОК", "ЦВЕТ СТРОК"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const QString first = QString::fromUtf8(c.first);
        const QString second = QString::fromUtf8(c.second);
        // False although the other user has a property of that name, so existence is judged for
        // the current user. Reading a property that does not exist gives an empty string.
        EXPECT_FALSE(dm.UPropExists(first));
        EXPECT_EQ(dm.GetUserProp(first), QString());
        dm.SetUserProp(first, QStringLiteral("YES"));
        // The second spelling must update the row made by the first. If it added a row of its own,
        // the query further down would find two.
        dm.SetUserProp(second, QStringLiteral("NO"));
        // A third spelling, all in lower case, has to find the same property.
        EXPECT_TRUE(dm.UPropExists(second.toLower()));
        EXPECT_EQ(dm.GetUserProp(first), QStringLiteral("NO"));
        // Written at once: another session sees it.
        EXPECT_EQ(Column(QStringLiteral("select prop_name::text || '=' || prop_value from user_props "
                                        "where user_id = %1 and lower(prop_name) = lower('%2')")
                             .arg(ParamStore()->GetPBNI(QStringLiteral("UserID")))
                             .arg(first)),
                  QString::fromUtf8(c.stored) + QStringLiteral("=NO"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("select prop_value from user_props where user_id = %1").arg(other)).toString(),
              QStringLiteral("NO"))
        << "another user's property is left alone";
}
