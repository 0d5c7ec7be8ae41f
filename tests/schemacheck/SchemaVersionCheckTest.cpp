// The schema-version check after login, driven as a class with the update
// libraries of the test build: KestrinChain (a step for every version up to the
// target 181.1) and KestrinFake (steps from 42 on, among them 181 and 181.1).
#include "SchemaCheckTestSupport.h"

#include "core/Clock.h"
#include "core/text/CodePages.h"
#include "core/Exceptions.h"
#include "core/startup/SchemaVersionCheck.h"
#include "core/locks/ZeltLockEngines.h"
#include "core/ProgressService.h"
#include "coreui/Progress.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// Runs the schema-version check against a real test database and real update libraries, and judges
// it by its traces: the return value, the rows of control, the messages shown, the pauses asked
// for and the log. A typical test seeds a stored version, queues answers, calls check(), which
// builds an environment and runs a new updater on it, and then reads the results back. The answers
// must be queued before check(), because the question is asked while it runs. The fixture's
// message recorder, manual clock, list of pauses and lock owner are shared by its helpers and
// tests. The tests of the switches and of the script file need no database.
const QString Product = QStringLiteral("ПО \"Талв\"");
// The closing warning of a run that was refused its lock or stopped at a step. It comes after the
// message that gives the cause. A missing library does not bring it up.
const QString UpdateFailed = QStringLiteral("Обновление прошло неудачно.\rЗакройте все запущенные экземпляры ПО "
                                            "\"Талв\"\rи перезапустите программу");
const QString UpdateDone = QStringLiteral("База данных успешно обновлена.");

QString question(const QString& from)
{
    return QStringLiteral("Для корректной работы необходимо обновить\rбазу данных с версии %1 до версии 181.1\rОбновить?")
        .arg(from);
}

// Has 42 milliseconds on purpose of comparison: the stored text is "05.03.2024 14:07:09", so they
// must not show up there.
QDateTime fixedMoment()
{
    return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
}

// Adds to the database session what the check takes from outside: the time, the pause and the
// identity of the lock owner. Clock and owner are handed over as pointers to members of this
// fixture, so TearDown has to withdraw both before the fixture is destroyed.
class SchemaVersionCheckTest : public SchemaCheckDatabaseTest
{
protected:
    void SetUp() override
    {
        SchemaCheckDatabaseTest::SetUp();
        // The base may have skipped or failed; googletest then leaves out the test body but still
        // calls TearDown, which therefore has to work without the clock having been installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::install(&m_clock);
    }
    void TearDown() override
    {
        Clock::install(nullptr);
        // Done for every test, also for those that set no owner, so that no pointer to this
        // fixture's m_owner is left to the next test.
        SetThreadLockOwner(nullptr);
        SchemaCheckDatabaseTest::TearDown();
    }

    // The check's environment with the library at the path as the program's
    // update library; the pause is recorded and runs onWait.
    TSchemaCheckEnvironment environment(const QString& libraryPath, const QStringList& arguments = {})
    {
        TSchemaCheckEnvironment e;
        e.Arguments = arguments;
        // The environment takes folder and file name apart. Splitting one path lets a test point
        // to a library that is absent, or change the name alone.
        e.LibraryFolder = QFileInfo(libraryPath).absolutePath();
        e.UpdateLibraryFileName = QFileInfo(libraryPath).fileName();
        e.KvbLibraryFileName = QStringLiteral("libupdateKVB.so");
        // Nothing sleeps here: the length is noted and the test goes on at once. onWait is looked
        // up when the pause comes, so a test may set it at any moment before check(). The lambda
        // holds this fixture's pointer, so the environment must not outlive the test.
        e.Wait = [this](int ms) {
            m_waits << ms;
            if (onWait)
                onWait();
        };
        // A new database gets, besides the initial database, the form rows that
        // the real steps would announce and the closing steps load into.
        e.CreateInitialDatabase = [](const QSqlDatabase& connection) {
            // Inside the lambda this is the free function from the update library's header, not
            // the environment's member of the same name that is being assigned.
            if (!CreateInitialDatabase(connection))
                return false;
            // The tables come first, as the second script fills them. Both run on the connection
            // the check passes in, not through the fixture's Exec.
            for (const char* name : {"print_form_tables.sql", "print_form_rows.sql"}) {
                QSqlQuery q(connection);
                // An EXPECT and not an ASSERT, because ASSERT macros return without a value and
                // this lambda returns bool. A failing script is reported and the run continues.
                EXPECT_TRUE(q.exec(fixture(QLatin1String(name)))) << name << ": " << q.lastError().text().toStdString();
            }
            return true;
        };
        e.AppVersionText = QStringLiteral("4.12 (сборка 1)");
        return e;
    }
    bool check(const QString& libraryPath, const QStringList& arguments = {})
    {
        // A new updater for each call, so a test that checks several times carries over just the
        // database, the messages and the clock.
        TBaseSchemaUpdater updater(environment(libraryPath, arguments));
        return updater.ExecuteUpdate();
    }

    // The database at version 181 with the table that KestrinFake's steps record into.
    void databaseAt181()
    {
        initialDatabase();
        setStoredVersion(QStringLiteral("181"));
        // The serial id keeps the order in which the steps ran. From 181 one step is left, 181.1.
        Exec(QStringLiteral("create table fake_steps (id serial primary key, version text)"));
    }

    // Every row of control, for comparing before and after.
    QString controlDump() const
    {
        // In SQL a null operand turns the whole concatenation into null, which would hide the
        // row's other values; the coalesce prevents that, and '<null>' keeps a null apart from an
        // empty text. The sorting makes two dumps comparable even if rows were rewritten in
        // another physical order.
        return Column(QStringLiteral("select systemid || '=' || varname || '=' || coalesce(VarValue, '<null>') || '=' || "
                                     "coalesce(Description, '<null>') from control order by systemid, varname"));
    }
    QString controlVar(const QString& name) const
    {
        // A null value is read as an empty text, and Qt finds an empty string equal to QString(),
        // so tests compare with QString() to say that no value is kept.
        return Column(QStringLiteral("select coalesce(VarValue, '') from control where systemid = 'SYS' and varname = '%1'")
                          .arg(name));
    }

    // The lock tables (and the users, where the initial database has none yet), and
    // another workstation (user 2) in the system.
    void lockTablesWithAnotherSession()
    {
        Exec(fixture(QStringLiteral("s_users.sql")));
    Exec(fixture(QStringLiteral("lock_schema.sql")));
        // User 1 is the one in m_owner; user 2 owns the session inserted below, whose name and
        // computer the refusal message quotes.
        Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) values "
                            "(1, 'ivanov', 'Иванов И.И.', 'A'), (2, 'petrov', 'Петров П.П.', 'A')"));
        Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, param, path) values "
                            "('00000000-0000-0000-0000-000000000002', 'CONNECT', 2, 'PC-TWO', "
                            "timestamp '2024-03-05 09:00:00', null, '/opt/zelt')"));
        ResetLockEngineClass();
        SetThreadLockOwner(&m_owner);
    }
    int updateLocks() const
    {
        return Scalar(QStringLiteral("select count(*) from locks where lock_type = 'ZELT_UPDATE'")).toInt();
    }

    ManualClock m_clock{fixedMoment()};
    QList<int> m_waits;
    // Empty unless a test sets it. It runs in the middle of the check, which is the one moment
    // when a test can look at the state during the pause.
    std::function<void()> onWait;
    TLockOwner m_owner{1, QStringLiteral("PC-ONE"), QStringLiteral("/opt/zelt")};
};

} // namespace

TEST(SchemaUpdateSwitches, ReadFromTheCommandLine)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        bool lastUpdate;
        QString lastUpdateValue;
        bool lockIgnore;
        bool kvbUpdate;
        QString scriptFile;
    };
    // Each switch has a short and a long name, matched as a whole, so "lux" and "esx" are not
    // switches, while a name with no prefix at all is one. The two that take a value differ. In
    // "-lu -es /tmp/a.sql" lu sees another switch next and stays without a value, whereas es takes
    // the next argument unseen, even though it begins with a slash.
    const Case cases[] = {
        {"none", {}, false, {}, false, false, {}},
        {"short names, every prefix", {"-lu", "/li", "\\nu"}, true, {}, true, true, {}},
        {"long names, any case", {"LastUpdate", "-LOCKIGNORE", "/KvbUpdate"}, true, {}, true, true, {}},
        {"lu takes a following value", {"/lu", "175.2", "-li"}, true, "175.2", true, false, {}},
        {"lu followed by a switch has no value", {"-lu", "-es", "/tmp/a.sql"}, true, {}, false, false, "/tmp/a.sql"},
        {"es takes the next argument whatever it is", {"-executescript", "-odd.sql"}, false, {}, false, false,
         "-odd.sql"},
        {"other arguments are ignored", {"-log", "lux", "esx", "/tmp/b.sql"}, false, {}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSchemaUpdateSwitches s = ReadSchemaUpdateSwitches(c.arguments);
        EXPECT_EQ(s.LastUpdate, c.lastUpdate);
        EXPECT_EQ(s.LastUpdateValue, c.lastUpdateValue);
        EXPECT_EQ(s.LockIgnore, c.lockIgnore);
        EXPECT_EQ(s.KVBUpdate, c.kvbUpdate);
        EXPECT_EQ(s.ScriptFile, c.scriptFile);
    }
}

TEST(SchemaUpdateSwitches, ScriptSwitchWithoutFileWarns)
{
    TempDir dir;
    GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
    RecordingMessageService messages;
    // Declared after the recorder so that it is destroyed first, while the recorder still exists.
    ScopedMessageService scoped(messages);
    // The switch stands last, so there is no argument left for it to take. The file name stays
    // empty and reading the switches still returns normally.
    const TSchemaUpdateSwitches s = ReadSchemaUpdateSwitches({QStringLiteral("-li"), QStringLiteral("-es")});
    EXPECT_TRUE(s.ScriptFile.isEmpty());
    // An ASSERT, since the next lines index the list.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Не указан файл, содержащий исполняемый скрипт"));
}

TEST(ScriptFile, StatementsAreSeparatedByDashLines)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        QStringList statements;
    };
    // A line that is exactly "-" separates only when the current statement already has a line. In
    // "insert 1, -, -, select 2" the first dash closes "insert 1", and the second one opens the
    // next statement and stays in it, giving "-\rselect 2\r". Every line of a statement ends in a
    // single CR, whether the file has LF, CR LF or no line end at its end.
    const Case cases[] = {
        {"dash lines separate", "insert 1\n-\nupdate 2\nwhere 3\n-\nselect 4\n",
         {"insert 1\r", "update 2\rwhere 3\r", "select 4\r"}},
        {"CR LF lines", "insert 1\r\n-\r\nselect 2\r\n", {"insert 1\r", "select 2\r"}},
        {"a first dash line belongs to the first statement", "-\ninsert 1\n-\nselect 2",
         {"-\rinsert 1\r", "select 2\r"}},
        {"a dash after a dash starts the next statement with it", "insert 1\n-\n-\nselect 2\n",
         {"insert 1\r", "-\rselect 2\r"}},
        {"a trailing dash adds no empty statement", "insert 1\n-\n", {"insert 1\r"}},
        {"a dash with blanks is a line of the statement", "insert 1\n - \nselect 2\n", {"insert 1\r - \rselect 2\r"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptFile script;
        script.LoadFromFile(dir.write(QStringLiteral("script.sql"), c.file));
        EXPECT_EQ(script.Statements(), c.statements);
    }
}

TEST(ScriptFile, Windows1251FileIsReadAsSuch)
{
    TempDir dir;
    // The Cyrillic word is what makes the test meaningful: plain ASCII has the same bytes in both
    // encodings.
    const QString text = QStringLiteral("insert into t values ('Проверка')");
    TScriptFile script;
    script.LoadFromFile(dir.write(QStringLiteral("cp1251.sql"), UnicodeToAnsi(text)));
    EXPECT_EQ(script.Statements(), QStringList{text + QLatin1Char('\r')});
    // The same object loads a second file. The expected list again has one statement, so loading
    // replaces the earlier statements and does not append to them.
    script.LoadFromFile(dir.write(QStringLiteral("utf8.sql"), text.toUtf8()));
    EXPECT_EQ(script.Statements(), QStringList{text + QLatin1Char('\r')});
}

TEST_F(SchemaVersionCheckTest, QuestionNamesTheVersionToUpdateFrom)
{
    struct Case
    {
        const char* name;
        const char* stored;
        QStringList arguments;
        const char* from; // nullptr: no question
    };
    // Without a value, lu goes back to one below the major number and drops the minor part: 181.1
    // gives 181 - 1 = 180. With a value it starts from that version. A following switch is not a
    // value, so "\lu -li" gives 180 as well.
    const Case cases[] = {
        {"older database", "181", {}, "181"},
        {"new database", "1", {}, "1"},
        {"lu without value: one major below", "181.1", {"-lu"}, "180"},
        {"lu with a value", "181.1", {"/LastUpdate", "175"}, "175"},
        {"lu followed by a switch", "181.1", {"\\lu", "-li"}, "180"},
        {"current database", "181.1", {}, nullptr},
    };
    // One database serves all the cases, since none of them runs an update; each case just sets
    // the stored version anew.
    initialDatabase();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStoredVersion(QString::fromLatin1(c.stored));
        // Assigning into the member empties the recorder but keeps its address, so the service
        // installed by the fixture's SetUp goes on pointing to it.
        m_messages = RecordingMessageService();
        // No answer is queued here, and the recorder's reply then counts as No: the check returns
        // false wherever it asks.
        const bool result = check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH), c.arguments);
        if (!c.from) {
            // With the database at the target there is nothing to ask, and the check lets the
            // program start.
            EXPECT_TRUE(result);
            EXPECT_TRUE(m_messages.Messages().empty());
            continue;
        }
        EXPECT_FALSE(result) << "answered No";
        ASSERT_EQ(m_messages.Messages().size(), 1u);
        const auto& m = m_messages.Messages()[0];
        EXPECT_EQ(m.kind, TMessageKind::YesNo);
        EXPECT_EQ(m.flags, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(m.text, question(QString::fromLatin1(c.from)));
        EXPECT_EQ(storedVersion(), QString::fromLatin1(c.stored));
    }
}

TEST_F(SchemaVersionCheckTest, AnsweringNoLeavesTheDatabaseUntouched)
{
    initialDatabase();
    setStoredVersion(QStringLiteral("170"));
    // The check reads the version (creating nothing more) before it asks.
    GetControlVar(QStringLiteral("SYS"), QStringLiteral("SCHEMA_VERSION"));
    // Taken after the read above, so that a row made by reading would stand in both dumps and not
    // be counted as a change.
    const QString before = controlDump();

    EXPECT_FALSE(check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH)));

    EXPECT_EQ(controlDump(), before);
    EXPECT_EQ(messageTexts(), QStringList{question(QStringLiteral("170"))});
    EXPECT_TRUE(m_waits.isEmpty());
}

TEST_F(SchemaVersionCheckTest, MissingLibraryIsReportedAndNothingIsWritten)
{
    initialDatabase();
    setStoredVersion(QStringLiteral("181"));
    const QString before = controlDump();
    answerYes();

    // A path in the test's own temporary folder, where no such file was written.
    TSchemaCheckEnvironment e = environment(m_dir.file(QStringLiteral("libKestrin.so")));
    EXPECT_FALSE(TBaseSchemaUpdater(e).ExecuteUpdate());

    // The question comes before the library is looked for, so the user has already agreed when the
    // warning appears. The general failure message does not follow, as no update began.
    ASSERT_EQ(m_messages.Messages().size(), 2u);
    EXPECT_EQ(m_messages.Messages()[1].kind, TMessageKind::Warning);
    // Compared character for character, so a change of the wording in the program has to be copied
    // here exactly.
    EXPECT_EQ(m_messages.Messages()[1].text,
              QStringLiteral("Не нaйден файл \"libKestrin.so\", необходимый для обновления базы данных.\rПовторите "
                             "процедуру обновления ПО \"Талв\" и запустите программу снова."));
    EXPECT_EQ(controlDump(), before);
}

TEST_F(SchemaVersionCheckTest, LibraryOutsideTheProgramFolderIsNeverLoaded)
{
    initialDatabase();
    setStoredVersion(QStringLiteral("181"));
    answerYes();
    TSchemaCheckEnvironment e = environment(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH));
    // Where the libraries' folder is called tests, this path leads back to the existing library.
    // The refusal is then due to the path inside the name and not to a missing file, which would
    // bring a warning and no exception.
    e.UpdateLibraryFileName = QStringLiteral("../tests/") + e.UpdateLibraryFileName;
    EXPECT_THROW(TBaseSchemaUpdater(e).ExecuteUpdate(), EAssertionFailed);
    EXPECT_EQ(storedVersion(), QStringLiteral("181"));
}

TEST_F(SchemaVersionCheckTest, NewDatabaseStopsAtTheMissingStepWithTheLibraryMessage)
{
    // No table control: the initial database is made first (version 1); the fake
    // library's steps begin at 42, so step 2 is missing.
    answerYes();
    EXPECT_FALSE(check(QStringLiteral(KESTRIN_FAKE_LIBRARY_PATH)));

    // Three messages in a fixed order: the question, the library's own error, and the program's
    // warning that the update failed.
    EXPECT_EQ(messageTexts(),
              (QStringList{question(QStringLiteral("1")), QStringLiteral("Некорректный состав обновления."), UpdateFailed}));
    EXPECT_EQ(m_messages.Messages()[1].kind, TMessageKind::Error);
    EXPECT_EQ(m_messages.Messages()[2].kind, TMessageKind::Warning);
    EXPECT_EQ(storedVersion(), QStringLiteral("1"));
    // The update ran, so it is recorded.
    EXPECT_EQ(controlVar(QStringLiteral("LAST_UPDATE_DATETIME")), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(controlVar(QStringLiteral("PREV_SCHEMA_VERSION")), QStringLiteral("1"));
    // The pause is made even though the run failed, unlike after a refused lock, where neither the
    // pause nor the record is made.
    EXPECT_EQ(m_waits, QList<int>{5000});
}

TEST_F(SchemaVersionCheckTest, LibraryWhoseLastStepIsTheTargetBringsANewDatabaseToIt)
{
    // The fixture sets the ordinary log type, so without this change the check below, that the log
    // is ordinary after the run, would prove nothing.
    GetLogFile()->SetLogType(ltExtended);
    answerYes();
    EXPECT_TRUE(check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH)));

    EXPECT_EQ(storedVersion(), QStringLiteral("181.1"));
    // The update crossed version 109, but the rights of a database that held
    // nothing yet need no checking.
    ASSERT_EQ(m_messages.Messages().size(), 2u) << messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m_messages.Messages()[0].text, question(QStringLiteral("1")));
    EXPECT_EQ(m_messages.Messages()[1].text, UpdateDone);
    EXPECT_EQ(m_messages.Messages()[1].kind, TMessageKind::Info);
    EXPECT_EQ(m_waits, QList<int>{5000});
    EXPECT_EQ(GetLogFile()->LogType(), ltOrdinary);

    EXPECT_EQ(controlVar(QStringLiteral("LAST_UPDATE_DATETIME")), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(controlVar(QStringLiteral("PREV_SCHEMA_VERSION")), QStringLiteral("1"));
    EXPECT_EQ(controlVar(QStringLiteral("LAST_VERSION")), QStringLiteral("4.12 (сборка 1)"));
    // No build had been recorded before this first update, so there is no previous one to keep.
    EXPECT_EQ(controlVar(QStringLiteral("PREV_VERSION")), QString());
    EXPECT_EQ(Column(QStringLiteral("select Description from control where varname = 'LAST_VERSION'")),
              QStringLiteral("Версия и номер сборки ПО 'Талв' при последнем обновлении"));

    // Run again from 180 by a newer build: the previous build is kept.
    m_messages = RecordingMessageService();
    // After the new recorder is assigned, not before: the assignment would drop the queued answer.
    answerYes();
    TSchemaCheckEnvironment e = environment(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH), {QStringLiteral("-lu")});
    e.AppVersionText = QStringLiteral("4.13 (сборка 2)");
    // The clock stands still unless moved; one day later makes the second record differ from the
    // first, 06.03 against 05.03.
    m_clock.set(fixedMoment().addDays(1));
    EXPECT_TRUE(TBaseSchemaUpdater(e).ExecuteUpdate());
    EXPECT_EQ(messageTexts(), (QStringList{question(QStringLiteral("180")), UpdateDone}));
    EXPECT_EQ(controlVar(QStringLiteral("LAST_UPDATE_DATETIME")), QStringLiteral("06.03.2024 14:07:09"));
    // The version that was stored, not the 180 the run was told to start from.
    EXPECT_EQ(controlVar(QStringLiteral("PREV_SCHEMA_VERSION")), QStringLiteral("181.1"));
    EXPECT_EQ(controlVar(QStringLiteral("LAST_VERSION")), QStringLiteral("4.13 (сборка 2)"));
    EXPECT_EQ(controlVar(QStringLiteral("PREV_VERSION")), QStringLiteral("4.12 (сборка 1)"));
}

// The notice about the changed rights system follows an update that crossed
// version 109 on a database that may hold users and their rights.
TEST_F(SchemaVersionCheckTest, ChangedRightsAreNoticedOnlyWhereThereWereRights)
{
    // Just the beginning of the notice. The list of removed permissions that follows is not
    // checked, so it may change without touching this test.
    const QString notice =
        QStringLiteral("Внимание! Изменилась система разграничения прав пользователей! \r\nУдалены следующие разрешения: ");
    struct Case
    {
        const char* stored;
        bool noticed;
    };
    initialDatabase();
    // The two sides of the border: from 108 the run includes step 109, from 109 it starts after
    // it.
    for (const Case& c : {Case{"108", true}, Case{"109", false}}) {
        SCOPED_TRACE(c.stored);
        setStoredVersion(QString::fromLatin1(c.stored));
        m_messages = RecordingMessageService();
        answerYes();
        EXPECT_TRUE(check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH)));
        const QStringList texts = messageTexts();
        // The lines below read the second message, and would run past the end of the list if the
        // update had not got that far.
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[1], UpdateDone);
        // The size is tested first, so the third text is read when there is one. Comparing with
        // c.noticed checks both directions: the notice must be there for 108 and must be missing
        // for 109.
        EXPECT_EQ(texts.size() > 2 && texts[2].startsWith(notice), c.noticed) << texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(SchemaVersionCheckTest, RefusedUpdateLockStopsTheUpdate)
{
    databaseAt181();
    lockTablesWithAnotherSession();
    answerYes();

    EXPECT_FALSE(check(QStringLiteral(KESTRIN_FAKE_LIBRARY_PATH)));

    // The lock is asked for after the user has agreed, and the refusal names who is in the way,
    // taken from the row of user 2.
    EXPECT_EQ(messageTexts(),
              (QStringList{question(QStringLiteral("181")),
                           QStringLiteral("Нельзя обновить базу данных пока запущен Талв у пользователя \r "
                                          "\"Петров П.П.\" на компьютере \"PC-TWO\""),
                           UpdateFailed}));
    EXPECT_EQ(storedVersion(), QStringLiteral("181"));
    // The refusal comes before the run is recorded and before the pause, so the database looks as
    // though no update had been tried.
    EXPECT_EQ(controlVar(QStringLiteral("LAST_UPDATE_DATETIME")), QString());
    EXPECT_TRUE(m_waits.isEmpty());
    EXPECT_EQ(updateLocks(), 0);
}

TEST_F(SchemaVersionCheckTest, UpdateLockIsHeldThroughThePause)
{
    databaseAt181();
    Exec(fixture(QStringLiteral("s_users.sql")));
    Exec(fixture(QStringLiteral("lock_schema.sql")));
    // The same lock tables as in lockTablesWithAnotherSession(), but with no other session, so the
    // lock can be granted.
    Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) values "
                        "(1, 'ivanov', 'Иванов И.И.', 'A')"));
    ResetLockEngineClass();
    SetThreadLockOwner(&m_owner);
    // Neither 0 nor 1, so a pause that never came is not mistaken for a pause without a lock.
    int during = -1;
    onWait = [&] { during = updateLocks(); };
    answerYes();

    EXPECT_TRUE(check(QStringLiteral(KESTRIN_FAKE_LIBRARY_PATH)));

    EXPECT_EQ(during, 1);
    EXPECT_EQ(updateLocks(), 0) << "freed after the pause";
    EXPECT_EQ(storedVersion(), QStringLiteral("181.1"));
    EXPECT_EQ(Column(QStringLiteral("select version from fake_steps order by id")), QStringLiteral("181.1"));
}

TEST_F(SchemaVersionCheckTest, LockIgnoreTakesNoLock)
{
    databaseAt181();
    // The same foreign session that makes the update fail without -li. Here it must not matter.
    lockTablesWithAnotherSession();
    int during = -1;
    onWait = [&] { during = updateLocks(); };
    answerYes();

    EXPECT_TRUE(check(QStringLiteral(KESTRIN_FAKE_LIBRARY_PATH), {QStringLiteral("-li")}));

    // Zero and not -1: the pause took place, and no update lock was held during it.
    EXPECT_EQ(during, 0);
    EXPECT_EQ(messageTexts(), (QStringList{question(QStringLiteral("181")), UpdateDone}));
    EXPECT_EQ(storedVersion(), QStringLiteral("181.1"));
}

TEST_F(SchemaVersionCheckTest, MissingSecondLibraryIsReported)
{
    databaseAt181();
    answerYes();
    // The second library is looked for after the first has finished. The check therefore returns
    // false on a database that is already at 181.1, and shows neither the message of success nor
    // that of failure.
    EXPECT_FALSE(check(QStringLiteral(KESTRIN_FAKE_LIBRARY_PATH), {QStringLiteral("-nu")}));
    EXPECT_EQ(messageTexts(), (QStringList{question(QStringLiteral("181")),
                                           QStringLiteral("Не нaйден файл \"libupdateKVB.so\", необходимый для "
                                                          "обновления базы данных.")}));
    EXPECT_EQ(storedVersion(), QStringLiteral("181.1")) << "the first library ran";
}

TEST_F(SchemaVersionCheckTest, ScriptFileRunsEveryStatementAndReportsTheFailures)
{
    initialDatabase();
    // The database is at the target, so no question is asked and what remains to be done is the
    // script.
    setStoredVersion(QStringLiteral("181.1"));
    Exec(QStringLiteral("create table script_log (n integer, note text)"));
    // Six statements, of which the third and the fifth fail or succeed independently of the rest:
    // the missing table and the text given for an integer are the two failures. The spread-out
    // SELECT shows that a statement may have several lines.
    const QString file = m_dir.write(QStringLiteral("fix.sql"),
                                     "insert into script_log (n, note) values (1, 'первая')\n"
                                     "-\n"
                                     "insert into no_such_table values (1)\n"
                                     "-\n"
                                     "SELECT count(*)\n"
                                     "  from script_log\n"
                                     "-\n"
                                     "update script_log set n = n + 1\n"
                                     "-\n"
                                     "insert into script_log (n) values ('not a number')\n"
                                     "-\n"
                                     "insert into script_log (n, note) values (10, 'последняя')\n");

    EXPECT_TRUE(check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH), {QStringLiteral("-es"), file}));

    // Row 1 became 2 by the update, and row 10 was inserted after it and kept its number.
    // Statements thus run in file order, and a failing one neither stops the later ones nor undoes
    // the earlier ones.
    EXPECT_EQ(Column(QStringLiteral("select n || ':' || note from script_log order by n")),
              QStringLiteral("2:первая,10:последняя"));
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_EQ(m_messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(m_messages.Messages()[0].text,
              QStringLiteral("При исполнении файла sql-скрипта %1 не выполнено команд: 2 из 6.\rОшибки записаны в журнал "
                             "программы.")
                  .arg(file));
    QFile logFile(m_dir.file(QStringLiteral("zelt.log")));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    EXPECT_EQ(log.count(QStringLiteral("Ошибка исполнения команды sql-скрипта:")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("insert into no_such_table values (1)")));
    EXPECT_TRUE(log.contains(QStringLiteral("not a number")));
}

TEST_F(SchemaVersionCheckTest, MissingScriptFileIsAWarningOnly)
{
    initialDatabase();
    setStoredVersion(QStringLiteral("181.1"));
    const QString file = m_dir.file(QStringLiteral("absent.sql"));
    // A script that cannot be found does not keep the program from starting; the check still
    // returns true.
    EXPECT_TRUE(check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH), {QStringLiteral("/executescript"), file}));
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Не найден файл <%1> исполняемого скрипта").arg(file)});
}

TEST_F(SchemaVersionCheckTest, StoredVersionThatIsNoVersionRaises)
{
    initialDatabase();
    // An empty text and one without digits are both refused before any question is asked, so no
    // guess is made about the version. The messages need no reset between the two, as neither case
    // shows one.
    for (const char* stored : {"", "abc"}) {
        SCOPED_TRACE(stored);
        setStoredVersion(QString::fromLatin1(stored));
        EXPECT_THROW(check(QStringLiteral(KESTRIN_CHAIN_LIBRARY_PATH)), EConvertError);
        EXPECT_TRUE(m_messages.Messages().empty());
    }
}

namespace {

// Passes every message on to the fixture's recorder and notes whether the
// progress window was on screen while the message was shown.
class MessagesOverProgress : public IMessageService
{
public:
    explicit MessagesOverProgress(IMessageService& next) : m_next(next) {}
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags, QObject* control) override
    {
        // There may be no window at all, or one that exists but is hidden; a message counts as
        // shown over the progress when the window is visible.
        const TfrmGauge* window = ProgressWindow();
        if (window && window->isVisible())
            shownOverProgress << text;
        // The queued answers are in the fixture's recorder, so the reply has to come from there.
        return m_next.ShowMessage(kind, caption, text, flags, control);
    }
    QStringList shownOverProgress;

private:
    IMessageService& m_next;
};

} // namespace

// The progress window during the run (the real window, drawn off screen): one
// advance per step, naming the version it stamps and how far the run is; never
// over a message; gone however the check ends. The program log times each step.
TEST_F(SchemaVersionCheckTest, ProgressWindowFollowsTheStepsAndIsGoneAfterwards)
{
    struct Case
    {
        const char* name;
        const char* library;
        const char* stored;
        bool yes;
        QStringList versions; // the steps the window names, in order
        bool result;
    };
    // From 178 the chain library has four steps to go. The fake library fails in step 50, which
    // the window has already named by then, so 50 is in the list although it was not completed.
    // With the answer No the window is not shown.
    const Case cases[] = {
        {"success", KESTRIN_CHAIN_LIBRARY_PATH, "178", true, {"179", "180", "181", "181.1"}, true},
        {"a failed step", KESTRIN_FAKE_LIBRARY_PATH, "48", true, {"49", "50"}, false},
        {"the answer No", KESTRIN_CHAIN_LIBRARY_PATH, "178", false, {}, false},
    };
    initialDatabase();
    Exec(QStringLiteral("create table fake_steps (id serial primary key, version text)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStoredVersion(QString::fromLatin1(c.stored));
        m_messages = RecordingMessageService();
        if (c.yes)
            answerYes();
        TWidgetProgressService window;
        // Records each event and passes it to the real window, so the order of events and the
        // window itself are both tested.
        RecordingProgressService progress(&window);
        IProgressService* previous = SetProgressService(&progress);
        MessagesOverProgress messages(m_messages);
        bool result = false;
        {
            // Confined to this block so that the fixture's own service is back before the results
            // are examined.
            ScopedMessageService scoped(messages);
            result = check(QString::fromLatin1(c.library));
        }
        // The progress services are locals of this turn of the loop, so the earlier one must be
        // back in place before they are destroyed.
        SetProgressService(previous);

        EXPECT_EQ(result, c.result);
        QStringList shown;
        // Below zero, so that a first step reported at 0 percent passes the strict comparison.
        int lastPercent = -1;
        const int count = int(c.versions.size());
        for (const RecordingProgressService::Event& e : progress.Events()) {
            // Events without a visible window tell of its closing and are not steps.
            if (!e.shown)
                continue;
            // Taken before the text is added, so the first shown event is step 1.
            const int step = int(shown.size()) + 1;
            shown << e.text;
            EXPECT_GT(e.percent, lastPercent) << e.text.toStdString();
            lastPercent = e.percent;
            EXPECT_TRUE(e.text.contains(QStringLiteral("Шаг %1 из").arg(step))) << e.text.toStdString();
        }
        // Stops here if the count is wrong, because the lines below index the list.
        ASSERT_EQ(shown.size(), count);
        // The line break after the version is part of the pattern: without it "181" would be found
        // in "181.1" too.
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(shown.at(i).contains(QStringLiteral("до версии %1\n").arg(c.versions.at(i))))
                << shown.at(i).toStdString();
        if (c.result) {
            EXPECT_EQ(shown.first(), QStringLiteral("Обновление базы данных до версии 179\nШаг 1 из 4"));
        }
        EXPECT_TRUE(messages.shownOverProgress.isEmpty()) << messages.shownOverProgress.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ProgressWindow(), nullptr);
        // In the No case nothing may have been recorded, and back() on an empty list is undefined.
        if (!progress.Events().empty()) {
            EXPECT_FALSE(progress.Events().back().shown);
        }
    }

    // Each step that was done is in the program log with its time.
    QFile logFile(m_dir.file(QStringLiteral("zelt.log")));
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    // The duration is matched but not captured, since it differs from run to run.
    static const QRegularExpression stepLine(QStringLiteral("Шаг обновления (\\d+) из (\\d+) \\(версия ([0-9.]+)\\) выполнен за \\d+ мс"));
    QStringList logged;
    for (auto it = stepLine.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        logged << m.captured(1) + QLatin1Char('/') + m.captured(2) + QLatin1Char(' ') + m.captured(3);
    }
    // One log holds all three runs. The first gives four lines; the second gives just "1/3 49",
    // because step 50 was begun but not completed; the third adds none.
    EXPECT_EQ(logged, (QStringList{"1/4 179", "2/4 180", "3/4 181", "4/4 181.1", "1/3 49"}));
}
