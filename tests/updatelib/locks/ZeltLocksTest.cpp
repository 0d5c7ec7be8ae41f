#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "core/data/SqlDataSet.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"

#include "../StepChain.h"
#include "../../core/LogTestSupport.h"
#include "TempDir.h"
#include "LockRace.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString Ivanov_ZeltLocksTest = QStringLiteral("Иванов И.И.");
const QString Petrov_ZeltLocksTest = QStringLiteral("Петров П.П.");
const QString Sidorov_ZeltLocksTest = QStringLiteral("Сидоров С.С.");

// One line of a refusal text: the holder's name and computer.
QString holder_ZeltLocksTest(const QString& user, const QString& pc)
{
    return QStringLiteral("\r \"") + user + QStringLiteral("\" на компьютере \"") + pc + QLatin1Char('"');
}

// A session of its own: a connection, its DU and the owner it takes locks as.
struct Workstation
{
    QSqlDatabase db;
    std::unique_ptr<TDU> du;
    TLockOwner owner;
};

// The locks run on a database at version 144, made by the real version steps:
// the lock tables and kinds of versions 69 and 79, the procedures and the engine
// switch of 101, the split exchange kinds and the folder column of 133 and the
// background sending of one document of 144.
class LockTest : public DatabaseTest
{
protected:
    QString templateName() const override { return ChainTemplate(server(), 144); }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_du = std::make_unique<TDU>(db());
        m_du->CreateDBObjects();
        DU = m_du.get();
        Exec(QStringLiteral("insert into s_users (user_id, user_code, user_name, user_status) values "
                            "(1, 'ivanov', 'Иванов И.И.', 'A'), (2, 'petrov', 'Петров П.П.', 'A'), "
                            "(3, 'sidorov', 'Сидоров С.С.', 'A'), (4, 'kozlov', 'Козлов К.К.', 'A'), "
                            "(5, 'orlov', 'Орлов О.О.', 'A')"));
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        GetLogFile()->SetBufferedLog(false);
        ResetLockEngineClass();

        m_ws1.owner = {1, QStringLiteral("PC-ONE"), QStringLiteral("/opt/zelt")};
        m_ws2.owner = {2, QStringLiteral("PC-TWO"), QStringLiteral("/opt/zelt")};
        m_ws3.owner = {3, QStringLiteral("PC-THREE"), QStringLiteral("/opt/zelt")};
        for (Workstation* ws : {&m_ws2, &m_ws3}) {
            ws->db = database().openAnother(ws == &m_ws2 ? QStringLiteral("ws2") : QStringLiteral("ws3"));
            ws->du = std::make_unique<TDU>(ws->db);
            ws->du->CreateDBObjects();
        }
        As(m_ws1);
    }

    void TearDown() override
    {
        SetThreadLockOwner(nullptr);
        DU = m_du.get();
        m_ws2.du.reset();
        m_ws3.du.reset();
        m_ws2.db = QSqlDatabase();
        m_ws3.db = QSqlDatabase();
        ResetLockEngineClass();
        FreeLogFile();
        FreeThreadTransaction();
        m_du.reset();
        m_observer = QSqlDatabase();
        DatabaseTest::TearDown();
    }

    // The first value of the first row, read on a connection of its own (another
    // session: it sees only what is committed).
    QVariant Committed(const QString& sql)
    {
        if (!m_observer.isValid())
            m_observer = database().openAnother(QStringLiteral("observer_") + database().name());
        return Scalar(m_observer, sql);
    }

    // Makes the thread work as the workstation (its DU and its owner).
    void As(Workstation& ws)
    {
        DU = ws.du ? ws.du.get() : m_du.get();
        SetThreadLockOwner(&ws.owner);
    }

    // Selects the engine as the program does: by the control variable, read afresh.
    void UseEngine(const QString& value)
    {
        Exec(QStringLiteral("update control set VarValue = '%1' where systemid = 'SYS' "
                            "and varname = 'USE_NEW_LOCK_ENGINE'")
                 .arg(value));
        ResetLockEngineClass();
    }

    // Takes the lock as the workstation; the handle is kept in held.
    bool Take(Workstation& ws, TLockTypes type, const QString& param, std::unique_ptr<TLock>& held)
    {
        As(ws);
        const bool ok = TLock::CreateLock(held, type, param);
        As(m_ws1);
        return ok;
    }

    // The text of the last box shown, or "" when none was shown.
    QString LastBox() const
    {
        return m_boxes.Messages().empty() ? QString() : m_boxes.Messages().back().text;
    }

    int CommittedLocks(const QString& condition = QStringLiteral("true"))
    {
        return Committed(QStringLiteral("select count(*) from locks where ") + condition).toInt();
    }

    QStringList LogLines() const
    {
        QStringList texts;
        for (const QString& line : logtest::readLines(m_dir.file(QStringLiteral("zelt.log"))))
            texts << line.section(QLatin1Char('\t'), 1);
        return texts;
    }

    std::unique_ptr<TDU> m_du;
    QSqlDatabase m_observer;
    TempDir m_dir;
    RecordingMessageService m_boxes;
    ScopedMessageService m_useBoxes{m_boxes};
    Workstation m_ws1;
    Workstation m_ws2;
    Workstation m_ws3;
};

// --- behaviour that both engines share -------------------------------------------

class LockEngineTest : public LockTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        LockTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseEngine(QString::fromLatin1(GetParam()));
    }
    bool ProcedureEngine() const { return QLatin1String(GetParam()) == QLatin1String("YES"); }
};

TEST_P(LockEngineTest, SecondWorkstationIsRefusedTheSameDocument)
{
    std::unique_ptr<TLock> first;
    std::unique_ptr<TLock> second;
    std::unique_ptr<TLock> elsewhere;
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("5"), first));
    EXPECT_TRUE(m_boxes.Messages().empty());
    EXPECT_EQ(first->LockRec().UserId, 1);
    // The holder of another document is not named in the refusal.
    ASSERT_TRUE(Take(m_ws3, ltDocEdit, QStringLiteral("8"), elsewhere));

    EXPECT_FALSE(Take(m_ws2, ltDocEdit, QStringLiteral("5"), second));
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(m_boxes.Messages().size(), 1u);
    EXPECT_EQ(m_boxes.Messages()[0].kind, TMessageKind::Info);
    EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователя ")
                             + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC-ONE")));
    // The refused attempt leaves no row behind.
    EXPECT_EQ(CommittedLocks(), 2);

    // Another document is free; once the first holder lets go, the document is too.
    std::unique_ptr<TLock> other;
    EXPECT_TRUE(Take(m_ws2, ltDocEdit, QStringLiteral("6"), other));
    first.reset();
    EXPECT_EQ(CommittedLocks(QStringLiteral("param = '5'")), 0);
    EXPECT_TRUE(Take(m_ws2, ltDocEdit, QStringLiteral("5"), second));
    EXPECT_EQ(CommittedLocks(QStringLiteral("user_id = 2")), 2);
    EXPECT_EQ(CommittedLocks(), 3);
}

TEST_P(LockEngineTest, AttemptWithoutParameterListsEveryBlockerOldestFirst)
{
    std::unique_ptr<TLock> doc5;
    std::unique_ptr<TLock> doc6;
    std::unique_ptr<TLock> any;
    ASSERT_TRUE(Take(m_ws3, ltDocEdit, QStringLiteral("5"), doc5));
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("6"), doc6));

    EXPECT_FALSE(Take(m_ws2, ltDocEdit, QString(), any));
    EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователей: ")
                             + holder_ZeltLocksTest(Sidorov_ZeltLocksTest, QStringLiteral("PC-THREE")) + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC-ONE")));
}

TEST_P(LockEngineTest, AttemptWithParameterLooksOnlyAtThatParameter)
{
    std::unique_ptr<TLock> whole;
    std::unique_ptr<TLock> doc;
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QString(), whole));
    EXPECT_TRUE(Take(m_ws2, ltDocEdit, QStringLiteral("7"), doc));
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from locks where param is null")).toInt(), 1);
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from locks where param = '7'")).toInt(), 1);
}

TEST_P(LockEngineTest, SameHolderTakesTheSameDocumentTwice)
{
    std::unique_ptr<TLock> first;
    std::unique_ptr<TLock> second;
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("5"), first));
    EXPECT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("5"), second));
    EXPECT_NE(first->LockRec().LockId, second->LockRec().LockId);
    EXPECT_EQ(CommittedLocks(), 2);
}

struct ConnectCase
{
    const char* name;
    TLockTypes held;
    TLockTypes attempted;
    const char* refusal; // nullptr: granted
};

TEST_P(LockEngineTest, ConnectAndSchemaUpdateExcludeEachOther)
{
    const ConnectCase cases[] = {
        {"connect while updating", ltZeltUpdate, ltConnect, "Нельзя запустить Талв пока обновляется база данных у пользователя "},
        {"update while connected", ltConnect, ltZeltUpdate, "Нельзя обновить базу данных пока запущен Талв у пользователя "},
        {"update while updating", ltZeltUpdate, ltZeltUpdate, "Нельзя обновить базу данных пока обновляется база данных у пользователя "},
        {"two connected", ltConnect, ltConnect, nullptr},
    };
    for (const ConnectCase& c : cases) {
        std::unique_ptr<TLock> held;
        std::unique_ptr<TLock> attempt;
        ASSERT_TRUE(Take(m_ws1, c.held, QString(), held)) << c.name;
        const size_t boxes = m_boxes.Messages().size();
        EXPECT_EQ(Take(m_ws2, c.attempted, QString(), attempt), c.refusal == nullptr) << c.name;
        if (c.refusal) {
            EXPECT_EQ(LastBox(), QString::fromUtf8(c.refusal) + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC-ONE"))) << c.name;
        } else {
            EXPECT_EQ(m_boxes.Messages().size(), boxes) << c.name;
        }
    }
    EXPECT_EQ(CommittedLocks(), 0);
}

TEST_P(LockEngineTest, ApostrophesInComputerNameAndParameter)
{
    m_ws1.owner.PCName = QStringLiteral("PC'O'NEIL");
    std::unique_ptr<TLock> first;
    std::unique_ptr<TLock> second;
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("doc'5"), first));
    EXPECT_EQ(Committed(QStringLiteral("select pc_name || '|' || param from locks")).toString(),
              QStringLiteral("PC'O'NEIL|doc'5"));
    EXPECT_FALSE(Take(m_ws2, ltDocEdit, QStringLiteral("doc'5"), second));
    EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователя ")
                             + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC'O'NEIL")));
    first.reset();
    EXPECT_EQ(CommittedLocks(), 0);
}

TEST_P(LockEngineTest, KindThatNothingBlocksIsGranted)
{
    Exec(QStringLiteral("delete from lock_rel where attempt_lock = 'VLEM'"));
    std::unique_ptr<TLock> first;
    std::unique_ptr<TLock> second;
    EXPECT_TRUE(Take(m_ws1, ltVLEM, QString(), first));
    EXPECT_TRUE(Take(m_ws2, ltVLEM, QString(), second));
    EXPECT_TRUE(m_boxes.Messages().empty());
    EXPECT_EQ(CommittedLocks(QStringLiteral("lock_type = 'VLEM'")), 2);
}

TEST_P(LockEngineTest, BlockersOfEqualAgeAreListedByLockId)
{
    // Rows of other programs written in the same millisecond, the higher id first.
    Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, param, path) values "
                        "('B0000000-0000-0000-0000-000000000000', 'DOC_EDIT', 2, 'PC-TWO', "
                        "  '2024-01-01 10:00:00', '9', '/opt/zelt'), "
                        "('A0000000-0000-0000-0000-000000000000', 'DOC_EDIT', 3, 'PC-THREE', "
                        "  '2024-01-01 10:00:00', '9', '/opt/zelt')"));
    std::unique_ptr<TLock> lock;
    EXPECT_FALSE(Take(m_ws1, ltDocEdit, QStringLiteral("9"), lock));
    EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователей: ")
                             + holder_ZeltLocksTest(Sidorov_ZeltLocksTest, QStringLiteral("PC-THREE")) + holder_ZeltLocksTest(Petrov_ZeltLocksTest, QStringLiteral("PC-TWO")));
}

TEST_P(LockEngineTest, LogTellsTakingAndFreeing)
{
    {
        std::unique_ptr<TLock> lock;
        ASSERT_TRUE(Take(m_ws1, ltParam, QString(), lock));
        EXPECT_TRUE(LogLines().contains(QStringLiteral("Установлена блокировка PARAM")));
        EXPECT_FALSE(LogLines().contains(QStringLiteral("Снята блокировка PARAM")));
    }
    EXPECT_TRUE(LogLines().contains(QStringLiteral("Снята блокировка PARAM")));
}

TEST_P(LockEngineTest, RefusalOutsideTheMainThreadRaisesLockException)
{
    std::unique_ptr<TLock> held;
    ASSERT_TRUE(Take(m_ws1, ltOnline, QString(), held));
    QString raised;
    bool returned = false;
    std::thread background([&] {
        QSqlDatabase connection = server().open(QStringLiteral("background"), database().name());
        {
            TDU du(connection);
            du.CreateDBObjects();
            DU = &du;
            const TLockOwner owner{2, QStringLiteral("PC-TWO"), QStringLiteral("/opt/zelt")};
            SetThreadLockOwner(&owner);
            std::unique_ptr<TLock> lock;
            try {
                TLock::CreateLock(lock, ltAutoIE, QString());
                returned = true;
            } catch (const ELockException& e) {
                raised = e.message();
            }
            DU = nullptr;
        }
        connection.close();
        connection = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("background"));
    });
    background.join();
    EXPECT_FALSE(returned);
    EXPECT_EQ(raised, QStringLiteral("Нельзя запустить Авто экспорт/импорт пока работает фоновый режим у пользователя ")
                          + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC-ONE")));
    EXPECT_TRUE(m_boxes.Messages().empty());
    EXPECT_EQ(CommittedLocks(), 1);
}

TEST_P(LockEngineTest, DeleteAllUserLocksRemovesOnlyTheOwnersLocks)
{
    std::unique_ptr<TLock> a;
    std::unique_ptr<TLock> b;
    std::unique_ptr<TLock> c;
    ASSERT_TRUE(Take(m_ws1, ltConnect, QString(), a));
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("1"), b));
    ASSERT_TRUE(Take(m_ws2, ltConnect, QString(), c));
    TLock::DeleteAllUserLocks();
    EXPECT_EQ(CommittedLocks(), 1);
    EXPECT_EQ(CommittedLocks(QStringLiteral("user_id = 2")), 1);
}

// Sessions on threads of their own race for one exclusive lock, round after round.
TEST_P(LockEngineTest, RacingSessionsNeverShareAnExclusiveLock)
{
    constexpr int Sessions = 4;
    std::vector<TLockOwner> owners;
    for (int t = 0; t < Sessions; ++t)
        owners.push_back({t + 1, QStringLiteral("RACER-%1").arg(t), QStringLiteral("/opt/zelt")});
    const TLockRace race = RaceForLock([&](const QString& name) { return server().open(name, database().name()); },
                                       Sessions, 75, [&](int t) { return &owners[t]; }, ltDocEdit,
                                       QStringLiteral("42"));
    EXPECT_TRUE(race.failures.isEmpty()) << race.failures.join(QLatin1Char('\n')).toStdString();
    for (size_t round = 0; round < race.winners.size(); ++round)
        EXPECT_EQ(race.winners[round], 1) << "round " << round;
    EXPECT_EQ(CommittedLocks(), 0);
}

// A release inside a transaction that is rolled back stays a release: the row
// does not come back to block others with a lock that nobody holds.
TEST_P(LockEngineTest, ALockReleasedInsideARolledBackTransactionStaysReleased)
{
    std::unique_ptr<TLock> held;
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("42"), held));
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    held.reset();
    TLock::DeleteAllUserLocks();
    transaction.RollbackTransaction();
    EXPECT_EQ(CommittedLocks(), 0);
    std::unique_ptr<TLock> other;
    EXPECT_TRUE(Take(m_ws2, ltDocEdit, QStringLiteral("42"), other));
}

INSTANTIATE_TEST_SUITE_P(Engines, LockEngineTest, ::testing::Values("NO", "YES"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(QLatin1String(info.param) == QLatin1String("YES") ? "StoredProcedure"
                                                                                                  : "PlainSql");
                         });

// --- plain-SQL engine ------------------------------------------------------------

TEST_F(LockTest, OwnBackgroundSendBlocksEditingOnThePlainEngine)
{
    std::unique_ptr<TLock> sending;
    std::unique_ptr<TLock> editing;
    ASSERT_TRUE(Take(m_ws1, ltOnlineSendDoc, QStringLiteral("5"), sending));
    EXPECT_FALSE(Take(m_ws1, ltDocEdit, QStringLiteral("5"), editing));
    EXPECT_EQ(LastBox(),
              QStringLiteral("Нельзя редактировать документ пока работает фоновая отправка документа у пользователя ")
                  + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC-ONE")));
    // Nor can the same document be queued for a second background send.
    EXPECT_FALSE(Take(m_ws1, ltOnlineSendDoc, QStringLiteral("5"), editing));
    EXPECT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("6"), editing));
}

TEST_F(LockTest, AnotherProgramFolderIsAnotherHolderOnThePlainEngine)
{
    std::unique_ptr<TLock> first;
    std::unique_ptr<TLock> second;
    ASSERT_TRUE(Take(m_ws1, ltZeltUpdate, QString(), first));
    m_ws2.owner = m_ws1.owner;
    m_ws2.owner.Path = QStringLiteral("/opt/zelt-copy");
    EXPECT_FALSE(Take(m_ws2, ltZeltUpdate, QString(), second));
    // Removing "all own locks" leaves the other folder's lock alone.
    Exec(QStringLiteral("update locks set path = '/opt/zelt-copy' where lock_id = '%1'").arg(first->LockRec().LockId));
    TLock::DeleteAllUserLocks();
    EXPECT_EQ(CommittedLocks(), 1);
}

TEST_F(LockTest, PlainEngineInsideATransactionDecidesUnderASavepoint)
{
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    Exec(QStringLiteral("insert into s_users (user_id, user_name) values (9, 'Новый')"));
    std::unique_ptr<TLock> held;
    std::unique_ptr<TLock> refused;
    EXPECT_TRUE(TLock::CreateLock(held, ltSender, QString()));
    // The holder's own ONL_SEND_DOC refuses; the caller's transaction goes on.
    Exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date, param, path) "
                        "values ('X', 'ONL_SEND_DOC', 1, 'PC-ONE', '2024-01-01', '3', '/opt/zelt')"));
    EXPECT_FALSE(TLock::CreateLock(refused, ltDocEdit, QStringLiteral("3")));
    transaction.CommitTransaction();
    EXPECT_EQ(CommittedLocks(QStringLiteral("lock_type = 'SENDER'")), 1);
    EXPECT_EQ(CommittedLocks(QStringLiteral("lock_type = 'DOC_EDIT'")), 0);
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from s_users where user_id = 9")).toInt(), 1);
}

// A workstation takes an exclusive lock inside its own transaction, which then
// rolls back: it still holds the lock, and a second workstation is refused until
// the first one lets it go. Never two holders of one exclusive lock.
TEST_F(LockTest, PlainEngineLockTakenInARolledBackTransactionIsStillHeld)
{
    std::unique_ptr<TLock> first;
    std::unique_ptr<TLock> second;
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    Exec(QStringLiteral("insert into s_users (user_id, user_name) values (9, 'Новый')"));
    ASSERT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("42"), first));
    EXPECT_EQ(CommittedLocks(QStringLiteral("lock_type = 'DOC_EDIT'")), 1) << "the row is committed at once";
    transaction.RollbackTransaction();
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from s_users where user_id = 9")).toInt(), 0)
        << "the caller's own work is rolled back";

    EXPECT_FALSE(Take(m_ws2, ltDocEdit, QStringLiteral("42"), second));
    EXPECT_EQ(LastBox(), QStringLiteral("Нельзя редактировать документ пока редактируется документ у пользователя ")
                             + holder_ZeltLocksTest(Ivanov_ZeltLocksTest, QStringLiteral("PC-ONE")));
    EXPECT_EQ(second, nullptr);

    first.reset();
    EXPECT_EQ(CommittedLocks(), 0);
    EXPECT_TRUE(Take(m_ws2, ltDocEdit, QStringLiteral("42"), second));
}

TEST_F(LockTest, PlainEngineErrorIsRaisedAndLeavesNoRow)
{
    m_ws1.owner.UserId = 99; // no such user: the row cannot be written
    As(m_ws1);
    std::unique_ptr<TLock> lock;
    EXPECT_THROW(TLock::CreateLock(lock, ltDocEdit, QStringLiteral("1")), ESqlError);
    EXPECT_EQ(lock, nullptr);
    EXPECT_EQ(CommittedLocks(), 0);
}

// --- stored-procedure engine ----------------------------------------------------

TEST_F(LockTest, ProcedureEngineRefusesInsideATransactionAndWritesNothing)
{
    UseEngine(QStringLiteral("YES"));
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    std::unique_ptr<TLock> lock;
    EXPECT_FALSE(TLock::CreateLock(lock, ltDocEdit, QStringLiteral("1")));
    EXPECT_EQ(LastBox(), QStringLiteral("Запрещается накладывать блокировки при открытой транзакции"));
    transaction.RollbackTransaction();
    EXPECT_EQ(CommittedLocks(), 0);
}

TEST_F(LockTest, ProcedureEngineReportsItsOtherErrorsAsTheyAre)
{
    UseEngine(QStringLiteral("YES"));
    m_ws1.owner.UserId = 99;
    As(m_ws1);
    std::unique_ptr<TLock> lock;
    EXPECT_FALSE(TLock::CreateLock(lock, ltDocEdit, QStringLiteral("1")));
    EXPECT_EQ(LastBox(), QStringLiteral("Неизвестный идентификатор польователя 99."));
    EXPECT_EQ(CommittedLocks(), 0);
}

TEST_F(LockTest, ProcedureEngineCountsNoOwnLockAsBlocker)
{
    UseEngine(QStringLiteral("YES"));
    std::unique_ptr<TLock> sending;
    std::unique_ptr<TLock> editing;
    ASSERT_TRUE(Take(m_ws1, ltOnlineSendDoc, QStringLiteral("5"), sending));
    EXPECT_TRUE(Take(m_ws1, ltDocEdit, QStringLiteral("5"), editing));
    EXPECT_EQ(editing->LockRec().LockId.size(), 36);
}

TEST_F(LockTest, ProcedureRefusalTextAndState)
{
    std::unique_ptr<TLock> held;
    ASSERT_TRUE(Take(m_ws1, ltVLEM, QString(), held));
    QSqlQuery q(m_ws2.db);
    EXPECT_FALSE(q.exec(QStringLiteral("call p_lck_add(null, 'VLEM', 2, 'PC-TWO')")));
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("55P03"));
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("Невозможно установить блокировку с типом VLEM.")))
        << q.lastError().databaseText().toStdString();
    EXPECT_FALSE(q.exec(QStringLiteral("call p_lck_add(null, 'NOTHING', 2, 'PC-TWO')")));
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("Тип блокировки не найден в справочнике NOTHING.")));
    // Same user on the same computer: granted, with a new id.
    ASSERT_TRUE(q.exec(QStringLiteral("call p_lck_add(null, 'VLEM', 1, 'PC-ONE', '')")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().size(), 36);
    EXPECT_EQ(CommittedLocks(QStringLiteral("param is null")), 2);
}

// --- engine choice, availability, helpers ----------------------------------------

struct EngineCase
{
    const char* value; // nullptr: no row
    const char* engine;
};

TEST_F(LockTest, EngineIsChosenByTheControlVariable)
{
    const EngineCase cases[] = {
        {nullptr, "TAccessLock"}, {"NO", "TAccessLock"}, {"N", "TAccessLock"},
        {"yes", "TMSSQLLock"},    {"YES", "TMSSQLLock"}, {"Yes", "TMSSQLLock"},
    };
    for (const EngineCase& c : cases) {
        if (c.value)
            UseEngine(QString::fromLatin1(c.value));
        else
            Exec(QStringLiteral("delete from control where varname = 'USE_NEW_LOCK_ENGINE'"));
        ResetLockEngineClass();
        EXPECT_STREQ(GetLockEngineClass().Name, c.engine) << (c.value ? c.value : "no row");
    }
    Exec(QStringLiteral("delete from control where varname = 'USE_NEW_LOCK_ENGINE'"));
    ResetLockEngineClass();
    GetLockEngineClass();
    EXPECT_EQ(Committed(QStringLiteral("select VarValue || '|' || Description from control "
                                       "where systemid = 'SYS' and varname = 'USE_NEW_LOCK_ENGINE'"))
                  .toString(),
              QStringLiteral("NO|Использовать новый механизм блокировок"));
    // Kept for the process: a changed variable is not read again.
    UseEngine(QStringLiteral("YES"));
    EXPECT_STREQ(GetLockEngineClass().Name, "TMSSQLLock");
    Exec(QStringLiteral("update control set VarValue = 'NO' where varname = 'USE_NEW_LOCK_ENGINE'"));
    EXPECT_STREQ(GetLockEngineClass().Name, "TMSSQLLock");
}

TEST_F(LockTest, AvailableTellsWhetherTheLockTablesCanBeUsed)
{
    EXPECT_TRUE(TLock::Available());
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    Exec(QStringLiteral("alter table locks drop column path"));
    EXPECT_FALSE(TLock::Available());
    // The failed probe did not spoil the open transaction.
    Exec(QStringLiteral("select 1"));
    transaction.RollbackTransaction();
    EXPECT_TRUE(TLock::Available());
    Exec(QStringLiteral("drop table locks cascade"));
    EXPECT_FALSE(TLock::Available());
}

TEST_F(LockTest, OwnerComesFromTheProgramSettings)
{
    TempDir settings;
    auto store = std::make_unique<TZELTParamStore>(settings.file(QStringLiteral("zelt.ini")), QStringLiteral("Params"));
    store->SetPBNI(QStringLiteral("UserID"), 2);
    store->SetPBNS(QStringLiteral("ComputerName"), QStringLiteral("PC-INI"));
    SetParamStore(std::move(store));
    SetThreadLockOwner(nullptr);
    std::unique_ptr<TLock> lock;
    const bool taken = TLock::CreateLock(lock, ltDictEdit, QString());
    SetParamStore(nullptr);
    ASSERT_TRUE(taken);
    EXPECT_EQ(lock->LockRec().UserId, 2);
    EXPECT_EQ(lock->LockRec().PCName, QStringLiteral("PC-INI"));
    EXPECT_EQ(lock->LockRec().Path, QFileInfo(GetExeFileName()).absolutePath());
    EXPECT_FALSE(lock->LockRec().Path.endsWith(QLatin1Char('/')));
    EXPECT_EQ(Committed(QStringLiteral("select path from locks")).toString(), lock->LockRec().Path);
}

TEST_F(LockTest, MultiLockCountsItsLevels)
{
    {
        TMultiLock multi;
        EXPECT_TRUE(multi.Lock(ltDictUpdate, QString(), true));
        EXPECT_TRUE(multi.Lock(ltDictUpdate, QString(), true));
        EXPECT_EQ(multi.Level(), 2);
        multi.UnLock(true);
        EXPECT_EQ(CommittedLocks(), 1);
        multi.UnLock(true);
        EXPECT_EQ(CommittedLocks(), 0);
        EXPECT_EQ(multi.HeldLock(), nullptr);
        EXPECT_THROW(multi.UnLock(true), EAssertionFailed);

        // Not really locking: neither counted nor written.
        EXPECT_TRUE(multi.Lock(ltDictUpdate, QString(), false));
        multi.UnLock(false);
        EXPECT_EQ(multi.Level(), 0);
        EXPECT_EQ(CommittedLocks(), 0);

        EXPECT_TRUE(multi.Lock(ltDocEdit, QStringLiteral("1"), true));
        EXPECT_THROW(multi.Lock(ltDocEdit, QStringLiteral("2"), true), EAssertionFailed);
        EXPECT_THROW(multi.Lock(ltDictEdit, QStringLiteral("1"), true), EAssertionFailed);
        EXPECT_EQ(multi.Level(), 1);
        EXPECT_TRUE(multi.Lock(ltDocEdit, QStringLiteral("1"), true));
        EXPECT_EQ(CommittedLocks(), 1);
    }
    // Freed at level 2: released all the same.
    EXPECT_EQ(CommittedLocks(), 0);
}

TEST_F(LockTest, MultiLockRefusedStaysEmpty)
{
    std::unique_ptr<TLock> held;
    ASSERT_TRUE(Take(m_ws2, ltParam, QString(), held));
    TMultiLock multi;
    EXPECT_FALSE(multi.Lock(ltParam, QString(), true));
    EXPECT_EQ(multi.Level(), 0);
    EXPECT_EQ(multi.HeldLock(), nullptr);
}

TEST_F(LockTest, LockTypeCodesAndQueries)
{
    for (int i = ltDictEdit; i <= ltOnlineSendDoc; ++i)
        EXPECT_EQ(LockTypeByCode(LockTypeCode(TLockTypes(i))), TLockTypes(i)) << i;
    EXPECT_EQ(LockTypeCode(ltOnlineReceive), QStringLiteral("ONLINE_RCV"));
    EXPECT_EQ(LockTypeByCode(QStringLiteral("doc_edit")), ltDictEdit);
    EXPECT_EQ(LockTypeByCode(QStringLiteral("NONE")), ltDictEdit);

    EXPECT_EQ(GetLockAttemptName(ltOnlineSendDoc), QStringLiteral("запустить фоновую отправку документа"));
    EXPECT_EQ(GetLockBlockName(ltReceiver), QStringLiteral("происходит получение документов"));
    EXPECT_EQ(GetLockTypeField(ltVLEM, QStringLiteral("name")), QStringLiteral("Запуск ВЛЕМа"));
    Exec(QStringLiteral("delete from lock_rel where attempt_lock = 'VLEM' or block_lock = 'VLEM';"
                        "delete from lock_types where lock_type = 'VLEM'"));
    EXPECT_EQ(GetLockTypeField(ltVLEM, QStringLiteral("name")), QString());

    EXPECT_EQ(GetUserNameByID(3), Sidorov_ZeltLocksTest);
    EXPECT_EQ(GetUserNameByID(77), QStringLiteral("-1"));

    EXPECT_FALSE(LockTypeInUse(ltConnect));
    std::unique_ptr<TLock> other;
    ASSERT_TRUE(Take(m_ws2, ltConnect, QString(), other));
    EXPECT_TRUE(LockTypeInUse(ltConnect));
}

TEST_F(LockTest, BlockListOfAKind)
{
    EXPECT_EQ(TAccessLock::GetBlockLockList(ltDocEdit), QStringLiteral("'DOC_EDIT', 'ONL_SEND_DOC'"));
    Exec(QStringLiteral("delete from lock_rel where attempt_lock = 'VLEM'"));
    EXPECT_EQ(TAccessLock::GetBlockLockList(ltVLEM), QString());
}

} // namespace
