/*
 * Opens additional PostgreSQL sessions through a collection and checks how they are numbered,
 * given back, closed, refused and used from two threads. The fixture sends the global log to a
 * file in a temporary folder and freezes the clock, so the tests can compare the log's connection
 * lines as exact text. A collection is built either from the open main connection or from bare
 * parameters. Server process ids show whether two handles share a session.
 */
#include "LogTestSupport.h"
#include "TempDir.h"
#include "TestDatabase.h"

#include "core/Clock.h"
#include "core/data/ConnectionCollection.h"
#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/log/ZeltLogFile.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace logtest;

namespace {

// Two handles that give the same number share one server session. A query without a result
// converts to 0, so tests also compare with 0 before they rely on two ids being different.
int BackendPid(const QSqlDatabase& connection)
{
    return DatabaseTest::Scalar(connection, QStringLiteral("select pg_backend_pid()")).toInt();
}

class ConnectionCollectionTest : public DatabaseTest
{
protected:
    TempDir dir;
    // The order of these two members matters: useClock is built from clock, and being declared
    // later it is destroyed first.
    ManualClock clock{fixedMoment()};
    ScopedClock useClock{clock};

    void SetUp() override
    {
        DatabaseTest::SetUp();
        GetLogFile()->SetFileName(dir.file(QStringLiteral("zelt.log")));
    }
    void TearDown() override
    {
        // The log is freed while its folder still exists, since dir is destroyed only after
        // TearDown has returned.
        FreeLogFile();
        DatabaseTest::TearDown();
    }

    // The lines about additional connections, without their time stamps.
    QStringList ConnectionLines() const
    {
        // The search text leaves out the first letter so that it matches both "Additional" and
        // "additional". Lines that do not begin with the frozen time stamp are dropped, and the
        // stamp is cut off the rest, which leaves for example "Get additional connection ($0):
        // total 1".
        QStringList lines;
        for (const QString& line : readLines(dir.file(QStringLiteral("zelt.log"))))
            if (line.startsWith(stamp()) && line.contains(QStringLiteral("dditional connection")))
                lines << line.mid(stamp().size());
        return lines;
    }

    TConnectionParams Params(const QString& database) const
    {
        TConnectionParams p;
        p.host = server().host;
        // A port of zero or less is passed on as -1, the value Qt uses for a port that is not set.
        p.port = server().port > 0 ? server().port : -1;
        p.user = server().user;
        p.database = database;
        return p;
    }
};

TEST_F(ConnectionCollectionTest, NumbersCountUpFromZeroAndAreNeverReused)
{
    TConnectionCollection connections(db());
    QSqlDatabase first = connections.GetConnection(false);
    QSqlDatabase second = connections.GetConnection(true);
    EXPECT_EQ(connections.GetID(first), 0);
    EXPECT_EQ(connections.GetID(second), 1);
    EXPECT_FALSE(connections.IsTraced(first));
    EXPECT_TRUE(connections.IsTraced(second));

    const int mainPid = BackendPid(db());
    const int firstPid = BackendPid(first);
    // A pid of 0 would mean that the query gave nothing, and the comparisons below would then pass
    // without proving anything.
    ASSERT_NE(firstPid, 0);
    EXPECT_NE(firstPid, mainPid) << "a session of its own";
    EXPECT_NE(BackendPid(second), firstPid);
    EXPECT_EQ(Scalar(second, QStringLiteral("select current_database()")).toString(), database().name());

    // The name has to be read before the connection is given back, because FreeConnection clears
    // the handle and Qt can only be asked by name.
    const QString firstName = first.connectionName();
    connections.FreeConnection(first);
    EXPECT_FALSE(first.isValid()) << "the caller's handle is cleared";
    EXPECT_FALSE(QSqlDatabase::contains(firstName));
    QSqlDatabase third = connections.GetConnection(false);
    EXPECT_EQ(connections.GetID(third), 2);
    EXPECT_EQ(connections.Count(), 2);
    // Positions close up while numbers stay. With number 0 gone, position 0 holds number 1 and
    // position 1 holds number 2, so an index must not be used as a number.
    EXPECT_EQ(connections.GetItemID(0), 1);
    EXPECT_EQ(connections.GetItemID(1), 2);
    EXPECT_EQ(connections.GetItem(1).connectionName(), third.connectionName());

    // The total in each line is the count after the step, so freeing $0 out of two connections
    // logs "total 1".
    EXPECT_EQ(ConnectionLines(), (QStringList{
                                     QStringLiteral("Get additional connection ($0): total 1"),
                                     QStringLiteral("Get additional connection ($1): total 2"),
                                     QStringLiteral("Free additional connection ($0): total 1"),
                                     QStringLiteral("Get additional connection ($2): total 2"),
                                 }));
}

TEST_F(ConnectionCollectionTest, GivingBackTheMainOrAFreedConnectionDoesNothing)
{
    TConnectionCollection connections(db());
    QSqlDatabase main = db();
    connections.FreeConnection(main);
    EXPECT_TRUE(main.isOpen());
    // The main connection is not part of the collection, and -1 is the answer for a connection it
    // does not hold.
    EXPECT_EQ(connections.GetID(db()), -1);

    QSqlDatabase kept = connections.GetConnection(true);
    QSqlDatabase other = connections.GetConnection(true);
    // Copies of a QSqlDatabase refer to the same connection, so clearing given leaves other still
    // naming it. The second FreeConnection must find no entry: the count stays at 1 and the log
    // gets no second Free line.
    QSqlDatabase given = other;
    connections.FreeConnection(given);
    connections.FreeConnection(other); // a stale copy of the one given back
    connections.FreeConnection(main);
    EXPECT_EQ(connections.Count(), 1);
    EXPECT_EQ(connections.GetID(kept), 0);
    EXPECT_TRUE(kept.isOpen());
    // The same pid on both sides shows that the main handle still reaches the session behind db()
    // after being offered back twice.
    EXPECT_EQ(BackendPid(db()), BackendPid(main));
    EXPECT_EQ(ConnectionLines(), (QStringList{
                                     QStringLiteral("Get additional connection ($0): total 1"),
                                     QStringLiteral("Get additional connection ($1): total 2"),
                                     QStringLiteral("Free additional connection ($1): total 1"),
                                 }));
}

TEST_F(ConnectionCollectionTest, ClosingKeepsTheConnectionsAndFreeingTheCollectionRemovesThem)
{
    QStringList names;
    {
        // The inner block ends the collection's life before the names are checked. The handles a
        // and b are declared after it and so go first; Qt warns when a connection is removed while
        // handles to it remain.
        TConnectionCollection connections(Params(database().name()));
        QSqlDatabase a = connections.GetConnection(false);
        QSqlDatabase b = connections.GetConnection(false);
        EXPECT_EQ(Scalar(a, QStringLiteral("select current_database()")).toString(), database().name());
        names << a.connectionName() << b.connectionName();
        connections.CloseConnections();
        EXPECT_FALSE(a.isOpen());
        EXPECT_FALSE(b.isOpen());
        // Closing ends the sessions but keeps the entries, so count and numbers are unchanged.
        EXPECT_EQ(connections.Count(), 2);
        EXPECT_EQ(connections.GetID(b), 1);
    }
    for (const QString& name : names)
        EXPECT_FALSE(QSqlDatabase::contains(name)) << name.toStdString();
    // The list covers both the closing and the destruction of the collection; no Free line is
    // logged for either connection.
    EXPECT_EQ(ConnectionLines(), (QStringList{
                                     QStringLiteral("Get additional connection ($0): total 1"),
                                     QStringLiteral("Get additional connection ($1): total 2"),
                                     QStringLiteral("Close additional connection ($0)"),
                                     QStringLiteral("Close additional connection ($1)"),
                                     QStringLiteral("Close additional connections: total 2"),
                                 }));
}

TEST_F(ConnectionCollectionTest, AFailedOpeningWarnsRaisesAndTakesNoNumber)
{
    RecordingMessageService service;
    ScopedMessageService use(service);
    // Taken before the failing attempt, so that a connection left registered with Qt would show as
    // one name too many.
    const QStringList before = QSqlDatabase::connectionNames();

    TConnectionCollection wrong(Params(QStringLiteral("no_such_database")));
    try {
        wrong.GetConnection(true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не удалось создать дополнительный connection"));
    }
    // This has to be an ASSERT, because the lines below index the first message.
    ASSERT_EQ(service.Messages().size(), 1u);
    EXPECT_EQ(service.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_TRUE(service.Messages()[0].text.contains(QStringLiteral("no_such_database")))
        << service.Messages()[0].text.toStdString();
    EXPECT_EQ(wrong.Count(), 0);
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before.size()) << "the failed connection is not left behind";

    // The opener of the main connection decides; a refusal takes no number either.
    TConnectionCollection connections(db());
    // The opener refuses once. On the first call attempts becomes 1, the comparison fails and
    // open() is not reached; on the second it is 2 and the connection opens. That one gets number
    // 0, and its line is the only one in the log, so neither failed attempt was logged as a
    // connection.
    int attempts = 0;
    connections.SetOpener([&](QSqlDatabase& c) { return ++attempts > 1 && c.open(); });
    EXPECT_THROW(connections.GetConnection(false), Exception);
    QSqlDatabase opened = connections.GetConnection(false);
    EXPECT_EQ(connections.GetID(opened), 0);
    EXPECT_EQ(ConnectionLines(), QStringList{QStringLiteral("Get additional connection ($0): total 1")});
}

TEST_F(ConnectionCollectionTest, EachThreadOpensAndUsesItsOwnConnection)
{
    TConnectionCollection connections(db());
    struct Seen
    {
        int id = -1;
        int pid = 0;
        bool ownThread = false;
    };
    // Each thread writes only its own element, and the test reads them after both joins, so no
    // lock is needed.
    Seen seen[2];
    // Counts the two workers and the test thread. Nobody passes until both workers hold a
    // connection, which makes the count of 2 below certain.
    std::latch allHaveOne(3);
    // Keeps the workers from giving their connections back until the test thread has counted them.
    std::latch checked(1);
    auto work = [&](Seen& mine) {
        QSqlDatabase c = connections.GetConnection(true);
        mine.id = connections.GetID(c);
        // Qt allows a connection to be used only in the thread that created it. The driver
        // object's thread shows where the opening really happened.
        mine.ownThread = c.driver()->thread() == QThread::currentThread();
        mine.pid = BackendPid(c);
        allHaveOne.count_down();
        checked.wait();
        connections.FreeConnection(c);
    };
    std::thread one(work, std::ref(seen[0]));
    std::thread two(work, std::ref(seen[1]));
    allHaveOne.arrive_and_wait();
    EXPECT_EQ(connections.Count(), 2);
    checked.count_down();
    one.join();
    two.join();

    // Which thread comes first is open, so only the sum is fixed. An id left at its initial -1
    // could not give 1 together with 0 or 1.
    EXPECT_EQ(seen[0].id + seen[1].id, 1) << "numbers 0 and 1";
    EXPECT_TRUE(seen[0].ownThread);
    EXPECT_TRUE(seen[1].ownThread);
    EXPECT_NE(seen[0].pid, 0);
    EXPECT_NE(seen[0].pid, seen[1].pid);
    EXPECT_EQ(connections.Count(), 0);
    const QStringList lines = ConnectionLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 2), (QStringList{QStringLiteral("Get additional connection ($0): total 1"),
                                            QStringLiteral("Get additional connection ($1): total 2")}));
    // The order of giving back depends on the threads too, so the number is left out and only the
    // falling totals are compared.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Free additional connection ($")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("): total 1")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("): total 0")));
}

} // namespace
