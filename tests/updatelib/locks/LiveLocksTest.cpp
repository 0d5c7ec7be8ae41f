// Locks that die with their holder and run locks that exclude every other run,
// on the database the whole update makes (its lock rows carry session keys),
// for both engines.
#include "core/data/DU.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/locks/LockSessions.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"

#include "ChainTemplates.h"
#include "../../core/LogTestSupport.h"
#include "TempDir.h"
#include "LockRace.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString Ivanov = QStringLiteral("Иванов И.И.");
const QString Petrov = QStringLiteral("Петров П.П.");
const QString Sidorov = QStringLiteral("Сидоров С.С.");

// One line of a refusal text: the holder's name and computer.
QString holder(const QString& user, const QString& pc)
{
    return QStringLiteral("\r \"") + user + QStringLiteral("\" на компьютере \"") + pc + QLatin1Char('"');
}

const TLockOwner Owner1{901, QStringLiteral("PC-ONE"), QStringLiteral("/opt/zelt")};
const TLockOwner Owner2{902, QStringLiteral("PC-TWO"), QStringLiteral("/opt/zelt")};
const TLockOwner Owner3{903, QStringLiteral("PC-THREE"), QStringLiteral("/opt/zelt")};

// A database session of its own (another process, or another thread of this
// one), taking locks as the owner.
struct Session
{
    QSqlDatabase db;
    std::unique_ptr<TDU> du;
    TLockOwner owner;
};

class LiveLocksTest : public ChainDatabaseTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) values "
                            "(901, 'ivanov', 'Иванов И.И.', 'A'), (902, 'petrov', 'Петров П.П.', 'A'), "
                            "(903, 'sidorov', 'Сидоров С.С.', 'A');"
                            "update control set VarValue = '%1' where systemid = 'SYS' "
                            "and varname = 'USE_NEW_LOCK_ENGINE'")
                 .arg(QLatin1String(GetParam())));
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        GetLogFile()->SetBufferedLog(false);
        ResetLockEngineClass();
        m_main.db = db();
        m_main.du = std::make_unique<TDU>(m_main.db);
        m_main.du->CreateDBObjects();
        m_main.owner = Owner1;
        As(m_main);
    }

    void TearDown() override
    {
        m_held.clear();
        As(m_main);
        for (auto& s : m_sessions) {
            s->du.reset();
            s->db = QSqlDatabase();
        }
        m_sessions.clear();
        SetThreadLockOwner(nullptr);
        ResetLockEngineClass();
        FreeLogFile();
        FreeThreadTransaction();
        m_main.du.reset();
        m_main.db = QSqlDatabase();
        m_observer = QSqlDatabase();
        ChainDatabaseTest::TearDown();
    }

    // A new session of the database taking locks as the owner.
    Session& Open(const TLockOwner& owner)
    {
        auto s = std::make_unique<Session>();
        s->db = database().openAnother(QStringLiteral("session%1").arg(m_sessions.size()));
        s->du = std::make_unique<TDU>(s->db);
        s->du->CreateDBObjects();
        s->owner = owner;
        m_sessions.push_back(std::move(s));
        return *m_sessions.back();
    }

    void As(Session& s)
    {
        DU = s.du.get();
        SetThreadLockOwner(&s.owner);
    }

    // Takes the lock in the session; a lock taken is held until the test ends.
    bool Take(Session& s, TLockTypes type, const QString& param = QString())
    {
        As(s);
        std::unique_ptr<TLock> lock;
        const bool taken = TLock::CreateLock(lock, type, param);
        As(m_main);
        if (taken)
            m_held.push_back(std::move(lock));
        return taken;
    }

    // Ends the session on the server as a killed process or a lost connection
    // ends it, without a word to its locks.
    void Kill(Session& s)
    {
        const int pid = Scalar(s.db, QStringLiteral("select pg_backend_pid()")).toInt();
        ASSERT_TRUE(Committed(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)).toBool());
    }

    QVariant Committed(const QString& sql)
    {
        if (!m_observer.isValid())
            m_observer = database().openAnother(QStringLiteral("observer"));
        return Scalar(m_observer, sql);
    }

    int Locks(const QString& condition = QStringLiteral("true"))
    {
        return Committed(QStringLiteral("select count(*) from locks where ") + condition).toInt();
    }

    QString LastBox() const
    {
        return m_boxes.Messages().empty() ? QString() : m_boxes.Messages().back().text;
    }

    QStringList LogLines() const
    {
        QStringList texts;
        for (const QString& line : logtest::readLines(m_dir.file(QStringLiteral("zelt.log"))))
            texts << line.section(QLatin1Char('\t'), 1);
        return texts;
    }

    Session m_main;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::vector<std::unique_ptr<TLock>> m_held;
    QSqlDatabase m_observer;
    TempDir m_dir;
    RecordingMessageService m_boxes;
    ScopedMessageService m_useBoxes{m_boxes};
};

struct RunCase
{
    TLockTypes run;
    const char* refusal;
};

const RunCase RunCases[] = {
    {ltReceiver, "Нельзя получить документы пока происходит получение документов у пользователя "},
    {ltSender, "Нельзя отправить документы пока происходит отправка документов у пользователя "},
    // Two processes of one workstation in the background send would hand the same documents over twice.
    {ltOnlineSend, "Нельзя запустить фоновую отправку пока работает фоновая отправка у пользователя "},
};

TEST_P(LiveLocksTest, ASecondRunOfTheSameOwnerIsRefusedWithTheHolderNamed)
{
    for (const RunCase& c : RunCases) {
        const QString code = LockTypeCode(c.run);
        Session& other = Open(Owner1);
        ASSERT_TRUE(Take(m_main, c.run)) << code.toStdString();
        EXPECT_FALSE(Take(other, c.run)) << code.toStdString();
        EXPECT_EQ(LastBox(), QString::fromUtf8(c.refusal) + holder(Ivanov, QStringLiteral("PC-ONE")));
        EXPECT_EQ(Locks(QStringLiteral("lock_type = '%1'").arg(code)), 1);
        // Even the same session runs once at a time.
        EXPECT_FALSE(Take(m_main, c.run)) << code.toStdString();
        // Another workstation is refused as before.
        EXPECT_FALSE(Take(Open(Owner2), c.run)) << code.toStdString();
        m_held.clear();
        EXPECT_TRUE(Take(other, c.run)) << code.toStdString();
        m_held.clear();
    }
    // Other locks of one owner still never block each other.
    Session& other = Open(Owner1);
    ASSERT_TRUE(Take(m_main, ltDocEdit, QStringLiteral("5")));
    EXPECT_TRUE(Take(other, ltDocEdit, QStringLiteral("5")));
    EXPECT_TRUE(Take(other, ltParam));
}

TEST_P(LiveLocksTest, ARunOfAnotherThreadOfTheProcessIsRefused)
{
    ASSERT_TRUE(Take(m_main, ltSender));
    QString raised;
    bool returned = false;
    std::thread background([&] {
        QSqlDatabase connection = server().open(QStringLiteral("background"), database().name());
        {
            TDU du(connection);
            du.CreateDBObjects();
            DU = &du;
            SetThreadLockOwner(&Owner1);
            std::unique_ptr<TLock> lock;
            try {
                returned = TLock::CreateLock(lock, ltSender, QString());
            } catch (const ELockException& e) {
                raised = e.message();
            }
            SetThreadLockOwner(nullptr);
            DU = nullptr;
        }
        connection.close();
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("background"));
    });
    background.join();
    EXPECT_FALSE(returned);
    EXPECT_EQ(raised, QStringLiteral("Нельзя отправить документы пока происходит отправка документов у пользователя ")
                          + holder(Ivanov, QStringLiteral("PC-ONE")));
    EXPECT_EQ(Locks(), 1);
}

// Threads of one owner, each with its connection, race for the receive run.
TEST_P(LiveLocksTest, RacingRunsOfOneOwnerNeverOverlap)
{
    const TLockRace race = RaceForLock([&](const QString& name) { return server().open(name, database().name()); },
                                       4, 30, [](int) { return &Owner1; }, ltReceiver, QString());
    EXPECT_TRUE(race.failures.isEmpty()) << race.failures.join(QLatin1Char('\n')).toStdString();
    for (size_t round = 0; round < race.winners.size(); ++round)
        EXPECT_EQ(race.winners[round], 1) << "round " << round;
    EXPECT_EQ(Locks(), 0);
}

struct DeadCase
{
    const char* name;
    TLockTypes type;
    const char* deadParam;    // the lock the killed session held
    const char* liveParam;    // nullptr, or a lock of the same kind a live session holds
    const char* attemptParam;
};

TEST_P(LiveLocksTest, ARowWhoseSessionIsGoneBlocksNobodyAndIsRemoved)
{
    const DeadCase cases[] = {
        {"document", ltDocEdit, "5", nullptr, "5"},
        {"receive run", ltReceiver, "", nullptr, ""},
        // Refused by the live holder, and the dead one is not named.
        {"every document, one held by a live session", ltDocEdit, "6", "7", ""},
    };
    for (const DeadCase& c : cases) {
        const QString code = LockTypeCode(c.type);
        Session& killed = Open(Owner2);
        ASSERT_TRUE(Take(killed, c.type, QString::fromUtf8(c.deadParam))) << c.name;
        if (c.liveParam) {
            ASSERT_TRUE(Take(Open(Owner3), c.type, QString::fromUtf8(c.liveParam))) << c.name;
        }
        EXPECT_TRUE(LockTypeInUse(c.type)) << c.name;
        Kill(killed);
        EXPECT_EQ(Locks(QStringLiteral("user_id = 902")), 1) << c.name << ": the row is left behind";
        EXPECT_EQ(LockTypeInUse(c.type), c.liveParam != nullptr) << c.name << ": but nobody holds it";
        const QString logged = QStringLiteral("Удалена блокировка %1 пользователя \"Петров П.П.\" на компьютере "
                                              "\"PC-TWO\": сеанс её владельца завершён")
                                   .arg(code);
        const qsizetype loggedBefore = LogLines().count(logged);

        EXPECT_EQ(Take(m_main, c.type, QString::fromUtf8(c.attemptParam)), c.liveParam == nullptr) << c.name;
        if (c.liveParam) {
            EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователя ")
                                     + holder(Sidorov, QStringLiteral("PC-THREE")))
                << c.name;
        }
        // Refused or not, the dead row is gone, and the log names it once.
        EXPECT_EQ(Locks(QStringLiteral("user_id = 902")), 0) << c.name;
        EXPECT_EQ(LogLines().count(logged), loggedBefore + 1) << c.name;
        m_held.clear();
        Exec(QStringLiteral("delete from locks"));
    }
}

TEST_P(LiveLocksTest, ARowWithoutAKeyStillBlocks)
{
    // Written by an older program, which knew nothing of session keys.
    Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, param, path) values "
                        "('OLD', 'DOC_EDIT', 902, 'PC-TWO', '2024-01-01', '9', '/opt/zelt')"));
    EXPECT_FALSE(Take(m_main, ltDocEdit, QStringLiteral("9")));
    EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователя ")
                             + holder(Petrov, QStringLiteral("PC-TWO")));
    EXPECT_EQ(Locks(), 1);
}

TEST_P(LiveLocksTest, RemovingTheOwnersLocksAtStartKeepsThoseOfLiveProcesses)
{
    Session& running = Open(Owner1);
    Session& crashed = Open(Owner1);
    ASSERT_TRUE(Take(running, ltReceiver));
    ASSERT_TRUE(Take(crashed, ltDocEdit, QStringLiteral("1")));
    ASSERT_TRUE(Take(Open(Owner2), ltConnect));
    Kill(crashed);
    Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, path) values "
                        "('OLD', 'CONNECT', 901, 'PC-ONE', '2024-01-01', '/opt/zelt')"));

    TLock::DeleteAllUserLocks();
    EXPECT_EQ(Committed(QStringLiteral("select string_agg(lock_type || '/' || user_id, ',' order by lock_type) "
                                       "from locks"))
                  .toString(),
              QStringLiteral("CONNECT/902,RECEIVER/901"));
    // The start goes on and is refused the run that the other process holds.
    EXPECT_FALSE(Take(m_main, ltReceiver));
}

TEST_P(LiveLocksTest, TheHolderKeepsItsKeyUntilItLetsGo)
{
    ASSERT_TRUE(Take(m_main, ltDocEdit, QStringLiteral("3")));
    const QString held = QStringLiteral("session_key is not null and %1").arg(LockSessionAlive(QStringLiteral("locks")));
    EXPECT_EQ(Locks(held), 1);
    // Released inside a transaction of the caller (on the thread's second
    // connection): the key goes with the row all the same.
    ThreadTransaction().BeginTransaction();
    m_held.clear();
    ThreadTransaction().RollbackTransaction();
    EXPECT_EQ(Locks(), 0);
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and classid = %1 "
                                       "and database = (select oid from pg_database where datname = current_database())")
                            .arg(LockSessionClassKey))
                  .toInt(),
              0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LiveLocksTest, ::testing::Values("NO", "YES"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(QLatin1String(info.param) == QLatin1String("YES") ? "StoredProcedure"
                                                                                                  : "PlainSql");
                         });

} // namespace
