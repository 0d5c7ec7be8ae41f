/*
 * Checks the DU module: how it hands out numbered query and table slots, which thread it belongs
 * to, and how two threads work side by side. The pool tests build a TDU without a connection and
 * call CreateDBObjects before using its slots. The threaded test needs the database fixture; each
 * worker opens a connection, points its thread's DU at its own module, and lets the free functions
 * find the module there.
 */
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"

#include "DUTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

namespace {

// A request gets the lowest free slot from 11 upwards. Queries and tables are numbered separately,
// so the first table is 11 although that query slot is taken.
TEST(DUPool, SlotsFromElevenAreHandedOutAndGivenBack)
{
    TDU du;
    du.CreateDBObjects();
    EXPECT_EQ(du.GetFirstUnusedQuery(), 11);
    EXPECT_EQ(du.GetFirstUnusedQuery(), 12);
    EXPECT_EQ(du.GetFirstUnusedQuery(), 13);
    du.FreeQuery(11);
    EXPECT_EQ(du.GetFirstUnusedQuery(), 11) << "a given-back slot is the first candidate";
    EXPECT_EQ(du.GetFirstUnusedQuery(), 14);
    // Frees two slots in one call. The next request takes 12 and leaves 13 free, which is why
    // CreateQuery at the end lands in 13 although 14 is in use.
    du.FreeQuery({12, 13});
    EXPECT_EQ(du.GetFirstUnusedQuery(), 12);

    EXPECT_EQ(du.GetFirstUnusedTable(), 11);
    EXPECT_EQ(du.GetFirstUnusedTable(), 12);
    du.FreeTable(11);
    EXPECT_EQ(du.GetFirstUnusedTable(), 11);
    du.FreeTable(&du.TBLs(12));
    EXPECT_EQ(du.GetFirstUnusedTable(), 12);

    TKVBQuery& created = du.CreateQuery();
    EXPECT_EQ(&created, &du.SQLs(13));
}

// A kept query ties a key to a slot, so repeated calls with the key return the same index. If the
// slot has been given back, the key must get a new one, or two users would share one query.
TEST(DUPool, AKeptQueryStaysInItsSlotUntilItIsGivenBack)
{
    TDU du;
    du.CreateDBObjects();
    const int helper = du.KeptQueryIndex(QStringLiteral("helper"));
    const int other = du.KeptQueryIndex(QStringLiteral("other"));
    EXPECT_NE(helper, other);
    EXPECT_EQ(du.KeptQueryIndex(QStringLiteral("helper")), helper);
    EXPECT_NE(du.GetFirstUnusedQuery(), helper) << "a kept slot is not handed out";

    du.FreeQuery(helper);
    const int taker = du.GetFirstUnusedQuery();
    EXPECT_EQ(taker, helper) << "the given-back slot went to someone else";
    const int again = du.KeptQueryIndex(QStringLiteral("helper"));
    EXPECT_NE(again, taker) << "the key never shares the slot's new owner";
    EXPECT_EQ(du.KeptQueryIndex(QStringLiteral("other")), other);
}

// CreateDBObjects fills slots 0 to 10. Giving back slot 0 or 1 is silently ignored, because TmpSQL
// and TmpTbl and their second counterparts are reached through them.
TEST(DUPool, FixedSlotsExistAndTheFirstTwoAreNeverFreed)
{
    TDU du;
    du.CreateDBObjects();
    for (int i = 0; i <= 10; ++i) {
        EXPECT_NO_THROW(du.SQLs(i)) << "query slot " << i;
        EXPECT_NO_THROW(du.TBLs(i)) << "table slot " << i;
    }
    EXPECT_EQ(&du.TmpSQL(), &du.SQLs(0));
    EXPECT_EQ(&du.TmpSQL2(), &du.SQLs(1));
    EXPECT_EQ(&du.TmpTbl(), &du.TBLs(0));
    EXPECT_EQ(&du.TmpTbl2(), &du.TBLs(1));

    TKVBQuery* tmp = &du.TmpSQL();
    du.FreeQuery(tmp);
    du.FreeQuery(1);
    du.FreeTable(&du.TmpTbl());
    du.FreeQuery(nullptr);
    // A query the pool does not hold. Giving it back, like giving back null, must do nothing and
    // raise nothing.
    TKVBQuery stranger;
    du.FreeQuery(&stranger);
    EXPECT_EQ(&du.SQLs(0), tmp) << "slot 0 stays";
    EXPECT_NO_THROW(du.SQLs(1));
    EXPECT_NO_THROW(du.TBLs(0));

    // Slots 2 to 10 may be given back; they are then empty.
    du.FreeQuery(5);
    EXPECT_EQ(ErrorOf([&] { du.SQLs(5); }), QStringLiteral("Обращение к SQLs без предварительного FirstUnusedQuery"));
}

// The call receives the module as an argument, so one table entry can run several steps on a fresh
// pool.
struct PoolErrorCase
{
    const char* name;
    std::function<void(TDU&)> call;
    const char* text;
};

TEST(DUPool, WrongSlotsRaiseThePoolErrors)
{
    // A negative index has its own message, while an index that is too high, such as 100, reads
    // the same as an empty slot. The last case takes slot 11 and gives it back, after which access
    // must fail as if it had never been taken.
    const PoolErrorCase cases[] = {
        {"SQLs(11) before a request", [](TDU& du) { du.SQLs(11); },
         "Обращение к SQLs без предварительного FirstUnusedQuery"},
        {"SQLs(100)", [](TDU& du) { du.SQLs(100); }, "Обращение к SQLs без предварительного FirstUnusedQuery"},
        {"SQLs(-1)", [](TDU& du) { du.SQLs(-1); }, "Обращение к отрицательной TmpSQLs"},
        {"TBLs(11) before a request", [](TDU& du) { du.TBLs(11); },
         "Обращение к TBLs без предварительного FirstUnusedTbl"},
        {"TBLs(-1)", [](TDU& du) { du.TBLs(-1); }, "Обращение к отрицательной TmpTBLs"},
        {"InitQuery(3) of a taken slot", [](TDU& du) { du.InitQuery(3); },
         "Попытка повторной инициализации запроса DU.SQLs"},
        {"InitTable(3) of a taken slot", [](TDU& du) { du.InitTable(3); },
         "Попытка повторной инициализации запроса DU.SQLs"},
        {"FreeQuery(11) never taken", [](TDU& du) { du.FreeQuery(11); },
         "Обращение к SQLs без предварительного FirstUnusedQuery"},
        {"FreeTable(-2)", [](TDU& du) { du.FreeTable(-2); }, "Обращение к отрицательной TmpTBLs"},
        {"SQLs(11) after it was given back", [](TDU& du) { du.FreeQuery(du.GetFirstUnusedQuery()); du.SQLs(11); },
         "Обращение к SQLs без предварительного FirstUnusedQuery"},
    };
    for (const auto& c : cases) {
        // A new module for each case, so that slots taken by one do not change the next.
        TDU du;
        du.CreateDBObjects();
        EXPECT_EQ(ErrorOf([&] { c.call(du); }), QString::fromUtf8(c.text)) << c.name;
    }
    TDU bare;
    EXPECT_EQ(ErrorOf([&] { bare.TmpSQL(); }), QStringLiteral("Обращение к SQLs без предварительного FirstUnusedQuery"))
        << "before CreateDBObjects";
}

// ThreadDU turns a missing module into an exception. Clearing DU on destruction is what makes that
// work: a leftover pointer would lead to a destroyed object.
TEST(DUPool, AModuleBeingDestroyedClearsTheThreadVariable)
{
    auto du = std::make_unique<TDU>();
    DU = du.get();
    EXPECT_EQ(&ThreadDU(), du.get());
    du.reset();
    EXPECT_EQ(DU, nullptr);
    EXPECT_EQ(ErrorOf([] { ThreadDU(); }), QStringLiteral("DataModule(DU) не инициализирован!"));
}

TEST(DUPool, AConnectionOfAnotherThreadIsRefused)
{
    const QString name = QStringLiteral("du_foreign_connection");
    {
        // Made on this thread, never opened: only its owner matters.
        const QSqlDatabase mainConnection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        QString error;
        // The constructor itself must refuse, before any SQL is run. Joining before error is read
        // makes the access from this thread safe.
        std::thread worker([&] { error = ErrorOf([&] { TDU du(mainConnection); }); });
        worker.join();
        EXPECT_EQ(error, QStringLiteral("Соединение с базой данных принадлежит другому потоку"));
        EXPECT_NO_THROW(TDU own(mainConnection));
    }
    // The block above ends the QSqlDatabase copy first; Qt expects no copy to be in use when a
    // connection is removed.
    QSqlDatabase::removeDatabase(name);
}

using DUThreads = DUDatabaseTest;

// Each thread opens its own connection, keeps its own DU and its own transaction:
// the two work at the same time without seeing each other's uncommitted rows.
TEST_F(DUThreads, EachThreadWorksOnItsOwnConnection)
{
    Exec(QStringLiteral("create table work (thread_no integer, backend integer)"));
    const int mainBackend = GetValue(QStringLiteral("select pg_backend_pid()")).toInt();

    constexpr int kThreads = 2;
    // Two meeting points are used. The first holds both threads until each has inserted its row,
    // the second keeps either from committing before both have counted. Without the second, a fast
    // commit could make the other thread count 2.
    std::barrier sync(kThreads);
    int backends[kThreads] = {};
    int seenInside[kThreads] = {};
    QString errors[kThreads];

    auto worker = [&](int no) {
        // Connection names are shared by the whole process, so the thread number keeps them apart.
        const QString name = QStringLiteral("du_thread_%1_%2").arg(no).arg(database().name());
        int phases = 0; // barrier phases passed
        try {
            {
                // The inner block sets the teardown order: du goes before connection, and both are
                // gone before removeDatabase is called.
                QSqlDatabase connection = server().open(name, database().name());
                TDU du(connection);
                du.CreateDBObjects();
                // From here on GetValue, ExecuteSQLFmt and ThreadTransaction in this thread work
                // on this module.
                DU = &du;
                backends[no] = GetValue(QStringLiteral("select pg_backend_pid()")).toInt();
                ThreadTransaction().BeginTransaction();
                ExecuteSQLFmt(QStringLiteral("insert into work values (%d, pg_backend_pid())"), {no});
                // Both threads are inside their transactions now.
                sync.arrive_and_wait();
                ++phases;
                seenInside[no] = GetValue(QStringLiteral("select count(*) from work")).toInt();
                sync.arrive_and_wait();
                ++phases;
                ThreadTransaction().CommitTransaction();
                FreeThreadTransaction();
                connection.close();
            }
            EXPECT_EQ(DU, nullptr) << "the module cleared the thread variable";
            QSqlDatabase::removeDatabase(name);
        } catch (const std::exception& e) {
            errors[no] = QString::fromUtf8(e.what());
            // Dropping out also lowers the count for later phases, so a thread that fails before
            // the first meeting point lets the other pass both. After two phases nobody waits any
            // more, and no drop is needed.
            if (phases < 2)
                sync.arrive_and_drop(); // the other thread must not wait for this one
        }
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    first.join();
    second.join();

    // The workers are joined, so their arrays can be read here without a lock.
    for (int no = 0; no < kThreads; ++no) {
        EXPECT_TRUE(errors[no].isEmpty()) << "thread " << no << ": " << errors[no].toStdString();
        EXPECT_EQ(seenInside[no], 1) << "thread " << no << " sees only its own uncommitted row";
        EXPECT_NE(backends[no], mainBackend) << "thread " << no;
    }
    EXPECT_NE(backends[0], backends[1]);
    EXPECT_EQ(DU, m_du.get()) << "the main thread's module is untouched";
    // Counts committed rows: both transactions went through, each written by a different server
    // process.
    EXPECT_EQ(Committed(QStringLiteral("select count(distinct backend) from work")).toInt(), 2);
    EXPECT_EQ(GetValue(QStringLiteral("select pg_backend_pid()")).toInt(), mainBackend);
}

} // namespace
