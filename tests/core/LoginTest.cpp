/*
 * Tests the way from the login dialog to a recorded session, and the scrambling of passwords.
 * AskLogin puts the name and password into the settings store; LoginToDatabase takes the name from
 * there, looks up the active user, records the login in user_activity and then hands over to the
 * schema check. The store is the shared state: UserName and NTAuthentication go in, UserID,
 * UserCode and ActivityID come out. LoginTest works on the test database and gets a fresh store in
 * SetUp, while the LoginDialog tests that use the store make a fresh one themselves.
 */
#include "DmTestSupport.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/PgConnection.h"
#include "core/settings/SystemFoldersLib.h"

#include <QSqlQuery>

using dmtest::Texts;

namespace {

// The whole message for a login by name; an operating-system login adds a second line to it.
const QString kWrongUser = QStringLiteral("Неправильно указано имя пользователя или пароль.");

// The program's settings store over the test's profile, with the entries given.
TZELTParamStore& FreshStore()
{
    // Replaces the store as a whole, so entries left by an earlier test or case are gone. A
    // reference taken before this call must not be used after it.
    SetParamStore(std::make_unique<TZELTParamStore>());
    return *ParamStore();
}

// Automation start switched on for a scope.
struct ScopedAutomationStart
{
    // The destructor runs also when an ASSERT leaves the test early, so the tests that follow do
    // not run as automation starts. It sets false instead of the former value, so these scopes
    // must not be nested.
    ScopedAutomationStart() { SetAutomationStart(true); }
    ~ScopedAutomationStart() { SetAutomationStart(false); }
};

} // namespace

// --- the login's database part ---

class LoginTest : public DmDatabaseTest
{
protected:
    void SetUp() override
    {
        DmDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method only, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        FreshStore();
        GetLogFile()->SetFileName(GetLogFileName());
    }
};

TEST_F(LoginTest, LoginNameIsLookedUpInLowerCaseAmongActiveUsers)
{
    const int ivanov = AddUser(QStringLiteral("ivanov"), QStringLiteral("A"), QStringLiteral("Иванов И.И."));
    AddUser(QStringLiteral("petrov"), QStringLiteral("D"));
    struct Case
    {
        const char* login;
        bool found;
    };
    // petrov is in the table but has status D, so a matching name alone is not enough. The
    // apostrophe in o'brien has to reach the query as part of the name: the answer is false, not
    // an SQL error.
    const Case cases[] = {{"IVANOV", true}, {"Ivanov", true}, {"ivanov", true}, {"petrov", false}, {"o'brien", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        // Without this, the id found by the case before could pass for a result of this one.
        ParamStore()->SetPBNS(QStringLiteral("UserID"), QString());
        EXPECT_EQ(CheckUserInDB(QString::fromUtf8(c.login), QStringLiteral("any")), c.found);
        if (c.found) {
            EXPECT_EQ(ParamStore()->GetPBNI(QStringLiteral("UserID")), ivanov);
            // The code is the one in the user's row, however the name was typed.
            EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("UserCode")), QStringLiteral("ivanov"));
            EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("UserRealName")), QStringLiteral("Иванов И.И."));
        }
        EXPECT_FALSE(DU->TmpSQL().Active()) << "slot 0 is closed afterwards";
    }
}

// An automation start asks no dialog, but it works as the user its connection
// was opened for, exactly as a normal start: never as the table's first user,
// and not at all without an active row of its own.
TEST_F(LoginTest, AnAutomationStartLogsInAsItsOwnUserOrIsRefused)
{
    ScopedAutomationStart automation;
    // admin gets the lower id, which the ASSERT_LT below makes sure of. Falling back to the
    // table's first user would therefore show as a wrong UserID.
    const int first = AddUser(QStringLiteral("admin"));
    const int ivanov = AddUser(QStringLiteral("ivanov"), QStringLiteral("A"), QStringLiteral("Иванов И.И."));
    AddUser(QStringLiteral("petrov"), QStringLiteral("D"));
    ASSERT_LT(first, ivanov);
    struct Case
    {
        const char* login;
        int userId; // 0: refused
    };
    const Case cases[] = {{"Ivanov", ivanov}, {"petrov", 0}, {"nikto", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        // A recorder for each case, so the texts compared below come from this case alone.
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        ParamStore()->SetPBNS(QStringLiteral("UserID"), QString());
        ParamStore()->SetPBNS(QStringLiteral("UserName"), QString::fromUtf8(c.login));
        ParamStore()->SetPBNB(QStringLiteral("NTAuthentication"), false);
        ASSERT_TRUE(AskLogin()) << "no dialog in an automation start";
        EXPECT_EQ(LoginToDatabase(), c.userId != 0);
        if (c.userId) {
            EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join('/').toStdString();
            EXPECT_EQ(ParamStore()->GetPBNI(QStringLiteral("UserID")), c.userId);
            EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("UserCode")), QStringLiteral("ivanov"));
            // Asks the database session, not the store, whom it takes for the current user.
            EXPECT_EQ(Scalar(QStringLiteral("select f_current_user_code()::text")).toString(), QStringLiteral("ivanov"));
        } else {
            EXPECT_EQ(Texts(messages), QStringList{kWrongUser});
            // A refused login must leave UserID as it was cleared above.
            EXPECT_TRUE(ParamStore()->GetPBNS(QStringLiteral("UserID")).isEmpty());
        }
    }
    // The refused names left no login record behind, and none was written under admin.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity where user_id <> %1").arg(ivanov)).toInt(), 0);
    // No user of the table may be made for it either.
    Exec(QStringLiteral("delete from user_activity; delete from s_users"));
    // Even the name admin with an empty table must not lead to a new user: the login is refused
    // and s_users stays empty.
    ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("admin"));
    EXPECT_FALSE(LoginToDatabase());
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_users")).toInt(), 0);
}

TEST_F(LoginTest, RecordUserActivityKeepsItsOwnRowAndClosesTheCrashedOne)
{
    const int userId = AddUser(QStringLiteral("ivanov"));
    ParamStore()->SetPBNI(QStringLiteral("UserID"), userId);
    const QString computer = GetMachineName();
    // A login of this user on this computer that never ended, and another
    // workstation's open login whose row happens to have the highest id.
    Exec(QStringLiteral("insert into user_activity (user_id, mashine_name, login_time) "
                        "values (%1, '%2', now() - interval '1 day')")
             .arg(userId)
             .arg(computer));
    // The id 1000 lies above that of the row recorded next. Code that took the highest id for its
    // own would come back with 1000.
    Exec(QStringLiteral("insert into user_activity (activity_id, user_id, mashine_name, login_time) "
                        "values (1000, %1, 'other-pc', now())")
             .arg(userId));

    RecordUserActivity();
    const int own = ParamStore()->GetPBNI(QStringLiteral("ActivityID"));
    EXPECT_NE(own, 1000);
    // The id belongs to this run of the program and must not be kept for the next.
    EXPECT_FALSE(ParamStore()->IsPersistent(QStringLiteral("ActivityID")));
    EXPECT_EQ(ParamStore()->GetPBNS(QStringLiteral("ComputerName")), computer);
    EXPECT_EQ(Scalar(QStringLiteral("select user_id from user_activity where activity_id = %1").arg(own)).toInt(), userId);
    // Sorted by id, so the own row comes before 1000. The crashed row, of the same user on the
    // same computer, is missing because it now has a logout time.
    EXPECT_EQ(Column(QStringLiteral("select activity_id from user_activity where logout_time is null order by 1")),
              QStringLiteral("%1,1000").arg(own))
        << "the crashed login is closed; the own one and the other workstation's stay open";
    // The join pairs the own row with each row whose logout time equals its login time; only the
    // crashed login may match. The own row cannot match itself, as its logout time is still null.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity a, user_activity b where a.activity_id = %1 "
                                    "and b.logout_time = a.login_time")
                         .arg(own))
                  .toInt(),
              1)
        << "closed with the time of the new login";
    // Recording must leave no transaction open on the connection.
    EXPECT_FALSE(PgInTransaction(db()));
}

TEST_F(LoginTest, LoginToDatabaseRefusesInactiveUsersWithTheExactText)
{
    AddUser(QStringLiteral("petrov"), QStringLiteral("D"));
    struct Case
    {
        const char* name;
        bool nt;
        QString expected;
    };
    // Both cases fail on the same inactive row. With NTAuthentication set, a second line follows
    // after \r and names the user as UserName has it, capital letter included.
    const Case cases[] = {
        {"login by name", false, kWrongUser},
        {"operating-system login", true,
         kWrongUser + QStringLiteral("\rПользователь \"Petrov\" отсутствует в базе данных Rirod.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("Petrov"));
        ParamStore()->SetPBNB(QStringLiteral("NTAuthentication"), c.nt);
        EXPECT_FALSE(LoginToDatabase());
        EXPECT_EQ(Texts(messages), QStringList{c.expected});
        EXPECT_EQ(messages.Messages().at(0).kind, TMessageKind::Warning);
        // The schema check comes after the user check, so a refused user does not reach it.
        EXPECT_EQ(m_check.calls, 0);
    }
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from user_activity")).toInt(), 0);
}

TEST_F(LoginTest, LoginToDatabaseReportsFailuresOnTheWay)
{
    AddUser(QStringLiteral("ivanov"));
    ParamStore()->SetPBNS(QStringLiteral("UserName"), QStringLiteral("ivanov"));
    {
        // The login record fails: the check does not run, the record is rolled back.
        Exec(QStringLiteral("alter table user_activity rename to user_activity_gone"));
        // The user is found, so the failure comes from writing the login record to the table that
        // was renamed away.
        EXPECT_FALSE(LoginToDatabase());
        ASSERT_EQ(m_messages.Messages().size(), 1u);
        // The fixed text is followed by details of the error in brackets. These can vary, so only
        // the beginning and the closing bracket are compared.
        EXPECT_TRUE(m_messages.Messages()[0].text.startsWith(
            QStringLiteral("Не удалось открыть базу данных.\rВозможно файл поврежден или недоступен.\r"
                           "Укажите другую базу данных.\r(")))
            << m_messages.Messages()[0].text.toStdString();
        EXPECT_TRUE(m_messages.Messages()[0].text.endsWith(QLatin1Char(')')));
        EXPECT_EQ(m_check.calls, 0);
        EXPECT_FALSE(PgInTransaction(db()));
        Exec(QStringLiteral("alter table user_activity_gone rename to user_activity"));
    }
    {
        // The connection is gone before the user check.
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        // A default-constructed QSqlDatabase is not a valid connection, so this time the lookup of
        // the user already fails.
        QSqlDatabase closed;
        DU->SetPrior(closed);
        EXPECT_FALSE(LoginToDatabase());
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_TRUE(messages.Messages()[0].text.startsWith(QStringLiteral("Не удалось открыть базу данных.")));
        // The next block needs the working connection again.
        DU->SetPrior(db());
    }
    {
        // A successful login hands over to the schema check and answers what it says.
        dmtest::ScopedSchemaCheck declined(false);
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        EXPECT_FALSE(LoginToDatabase());
        EXPECT_EQ(declined.calls, 1);
        EXPECT_TRUE(messages.Messages().empty());
    }
}

TEST_F(LoginTest, CloseUserActivityWritesTheLogoutTimeOfThisLoginOnly)
{
    const int userId = AddUser(QStringLiteral("ivanov"));
    ParamStore()->SetPBNI(QStringLiteral("UserID"), userId);
    TDm dm;
    dm.CloseUserActivity(); // nothing recorded yet: nothing happens
    RecordUserActivity();
    // The same user on another computer, inserted after the own login: closing by user alone, or
    // closing the latest row, would hit this one.
    Exec(QStringLiteral("insert into user_activity (user_id, mashine_name, login_time) values (%1, 'other-pc', now())")
             .arg(userId));
    dm.CloseUserActivity();
    EXPECT_EQ(Column(QStringLiteral("select mashine_name from user_activity where logout_time is null")),
              QStringLiteral("other-pc"));
}

// --- asking for the credentials ---

TEST(LoginDialog, AskLoginProposesTheStoredNameAndRemembersAsTicked)
{
    dmtest::ProgramFolder folder;
    struct Case
    {
        const char* name;
        QString stored;       // empty: no entry
        bool storedPersistent;
        bool expectedRemember; // what the dialog is given
    };
    // In these rows the tick follows whether the stored name is persistent, which is why admin
    // appears both ways.
    const Case cases[] = {
        {"a stored name other than admin", QStringLiteral("ivanov"), true, true},
        {"admin kept in the INI file", QStringLiteral("admin"), true, true},
        {"admin not kept (the default)", QStringLiteral("admin"), false, false},
        {"no entry", QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZELTParamStore& store = FreshStore();
        store.SetPBNS(QStringLiteral("UserName"), c.stored);
        store.SetPersistent(QStringLiteral("UserName"), c.storedPersistent);
        // The dialog is not passed to AskLogin; making it is enough to have it asked. Its proposed
        // fields show what it was given, its typed fields what it answers.
        dmtest::FakeLoginDialog dialog;
        dialog.typedName = QStringLiteral("sidorov");
        dialog.typedPassword = QStringLiteral("пароль");
        dialog.typedRemember = false;
        EXPECT_TRUE(AskLogin());
        EXPECT_EQ(dialog.proposedName, c.stored);
        EXPECT_EQ(dialog.proposedRemember, c.expectedRemember);
        EXPECT_EQ(store.GetPBNS(QStringLiteral("UserName")), QStringLiteral("sidorov"));
        // Unticked, the typed name is still stored but not persistent, even in the cases where the
        // name before it was.
        EXPECT_FALSE(store.IsPersistent(QStringLiteral("UserName")));
        EXPECT_EQ(store.GetPBNS(QStringLiteral("Password")), QStringLiteral("пароль"));
        EXPECT_FALSE(store.IsPersistent(QStringLiteral("Password")));

        // Asked again with the box ticked, starting from the non-persistent name the first answer
        // left.
        dialog.typedRemember = true;
        EXPECT_TRUE(AskLogin());
        EXPECT_TRUE(store.IsPersistent(QStringLiteral("UserName")));
    }
}

TEST(LoginDialog, CancelStoresNothingAndKeepsTheRememberedName)
{
    dmtest::ProgramFolder folder;
    TZELTParamStore& store = FreshStore();
    store.SetPBNS(QStringLiteral("UserName"), QStringLiteral("ivanov"));
    store.SetPersistent(QStringLiteral("UserName"), true);
    dmtest::FakeLoginDialog dialog;
    dialog.ok = false;
    EXPECT_FALSE(AskLogin());
    EXPECT_EQ(store.GetPBNS(QStringLiteral("UserName")), QStringLiteral("ivanov"));
    EXPECT_TRUE(store.IsPersistent(QStringLiteral("UserName")))
        << "a cancelled dialog must not make the program forget the remembered name";
    // -1 means there is no Password entry at all, not merely an empty one.
    EXPECT_EQ(store.IndexOfName(QStringLiteral("Password")), -1);
}

TEST(LoginDialog, AutomationStartAsksNothing)
{
    dmtest::ProgramFolder folder;
    FreshStore();
    ScopedAutomationStart automation;
    // The dialog is here only to count: AskLogin must return true without calling it.
    dmtest::FakeLoginDialog dialog;
    EXPECT_TRUE(AskLogin());
    EXPECT_EQ(dialog.calls, 0);
}

TEST(LoginDialog, AutomationStartArguments)
{
    struct Case
    {
        QStringList arguments;
        bool automation;
    };
    // The word counts behind a single -, / or \, in upper or lower case, and also after other
    // arguments. A doubled dash does not count.
    const Case cases[] = {
        {{QStringLiteral("-Automation")}, true},
        {{QStringLiteral("log"), QStringLiteral("/embedding")}, true},
        {{QStringLiteral("\\AUTOMATION")}, true},
        {{QStringLiteral("--automation")}, false},
        {{QStringLiteral("log")}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAutomationStartArgument(c.arguments), c.automation) << c.arguments.join(' ').toStdString();
}

// --- scrambled passwords ---

TEST(Scramble, TwoCharactersPerByteAndBackAgain)
{
    // The second text has 9 characters and must give 18. Its UTF-8 form of 17 bytes would give 34,
    // so each character counts as one byte here, Cyrillic letters and № included.
    const QString texts[] = {QStringLiteral("abc"), QStringLiteral("Пароль №1"), QString(),
                             QStringLiteral("a long password that runs past the key twice over")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString scrambled = ScrambleStr(text);
        EXPECT_EQ(scrambled.size(), 2 * text.size());
        for (const QChar ch : scrambled)
            EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() < 0x7F) << "plain printable ASCII";
        EXPECT_EQ(UnscrambleStr(scrambled), text);
    }
    EXPECT_NE(ScrambleStr(QStringLiteral("abc")), QStringLiteral("abc"));
    // Unscrambling goes pair by pair: 7 characters hold three pairs and a rest, 5 hold two, so the
    // text comes back as far as there are whole pairs.
    const QString six = ScrambleStr(QStringLiteral("abc"));
    EXPECT_EQ(UnscrambleStr(six + QLatin1Char('x')), QStringLiteral("abc")) << "a trailing odd character is ignored";
    EXPECT_EQ(UnscrambleStr(six.left(5)), QStringLiteral("ab"));
}
