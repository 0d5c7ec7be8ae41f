// The errors of the dataset layer always say what happened: a closed
// connection, a session the server ended, a statement the server refused and
// a commit that failed each raise an exception with a text of its own, and a
// run that finds its session gone opens it anew.

#include "core/data/ConnectionCheck.h"
#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"

#include "LoggedDUTest.h"

#include <QSqlQuery>

#include <functional>

namespace {

// Adds a way to end a database session from outside and a helper that turns whatever a call raises
// into text the tests can compare.
class DataSetErrorTexts : public LoggedDUTest
{
protected:
    void TearDown() override
    {
        // A QSqlDatabase is a shared handle, so this one is released before the base class takes
        // the test database down.
        m_killer = QSqlDatabase();
        LoggedDUTest::TearDown();
    }

    // Ends the test connection's session from another one, as a server restart does.
    void TerminateSession() { Terminate(Scalar(QStringLiteral("select pg_backend_pid()")).toInt()); }
    // Ends the server session with the given process id. The statement runs on a connection of its
    // own, opened at first use and kept for later calls, so the session being ended is not the one
    // that has to return the result.
    void Terminate(int pid)
    {
        if (!m_killer.isValid())
            m_killer = database().openAnother(QStringLiteral("killer_") + database().name());
        Scalar(m_killer, QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    }

    // The exception's class and message of the call; "(no error)" when it raises none.
    static QString MessageOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Exception& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        // The callers compare with this exact text to tell "nothing was raised" from a real
        // message.
        return QStringLiteral("(no error)");
    }

    QSqlDatabase m_killer;
};

// One row of the table below: the state to put the connection in, the call to make in that state,
// and the texts of which one has to appear in the message.
struct ErrorPathCase
{
    const char* name;
    // What is done to the connection first.
    enum { Nothing, Closed, Terminated } before;
    std::function<void()> call;
    // A piece of the message that says what happened (any of them).
    QStringList said;
};

TEST_F(DataSetErrorTexts, EveryErrorPathSaysWhatHappened)
{
    // The loss of a session may be reported in any of these three wordings, so the cases with an
    // ended session share the list.
    const QStringList lost = {QStringLiteral("Соединение с сервером базы данных потеряно"),
                              QStringLiteral("terminating connection"), QStringLiteral("Нет соединения")};
    const ErrorPathCase cases[] = {
        {"a statement on a closed connection", ErrorPathCase::Closed,
         [] { ExecuteSQL(QStringLiteral("select 1")); }, {QStringLiteral("Нет соединения с базой данных")}},
        {"a query with parameters on a closed connection", ErrorPathCase::Closed,
         [] { OpenParamQuery(QStringLiteral("select :P0::int"), {1}); },
         {QStringLiteral("Нет соединения с базой данных")}},
        {"a statement after the server ended the session", ErrorPathCase::Terminated,
         [] { ExecuteSQL(QStringLiteral("select 1")); }, lost},
        {"a value read after the server ended the session", ErrorPathCase::Terminated,
         [] { GetValue(QStringLiteral("select 1")); }, lost},
        {"a query with parameters after the server ended the session", ErrorPathCase::Terminated,
         [] { OpenParamQuery(QStringLiteral("select :P0::int"), {1}); }, lost},
        {"a second statement after the session's end was noticed", ErrorPathCase::Terminated,
         [] {
             // The first statement only makes the loss noticed and its exception is dropped. The
             // message under test is that of the second statement, which already meets a
             // connection known to be broken.
             try {
                 ExecuteSQL(QStringLiteral("select 1"));
             } catch (const Exception&) {
             }
             ExecuteSQL(QStringLiteral("select 2"));
         },
         lost},
        {"a query with parameters after the session's end was noticed", ErrorPathCase::Terminated,
         [] {
             // The same in two different ways of reading: a plain value read notices the loss,
             // then the query with parameters has to report it.
             try {
                 GetValue(QStringLiteral("select 1"));
             } catch (const Exception&) {
             }
             OpenParamQuery(QStringLiteral("select :P0::int"), {1});
         },
         lost},
        {"a transaction begun after the session's end was noticed", ErrorPathCase::Terminated,
         [] {
             // Here the loss is already known when the transaction begins; a later case begins one
             // while the loss is still unnoticed.
             try {
                 GetValue(QStringLiteral("select 1"));
             } catch (const Exception&) {
             }
             ThreadTransaction().BeginTransaction();
         },
         lost},
        {"a transaction begun after the server ended the session", ErrorPathCase::Terminated,
         [] { ThreadTransaction().BeginTransaction(); }, lost},
        {"the control table read after the server ended the session", ErrorPathCase::Terminated,
         [] { ThreadDU().SeekControl(QStringLiteral("A"), QStringLiteral("B")); }, lost},
        {"a statement the server cannot parse", ErrorPathCase::Nothing,
         [] { ExecuteSQL(QStringLiteral("selec 1")); }, {QStringLiteral("selec")}},
        {"a table that does not exist", ErrorPathCase::Nothing,
         [] { GetValue(QStringLiteral("select x from no_such_table")); }, {QStringLiteral("no_such_table")}},
        {"a commit that a deferred constraint refuses", ErrorPathCase::Nothing,
         [] {
             // "initially deferred" moves the uniqueness check from the insert to the commit.
             // Inserting 1 twice therefore succeeds, and CommitTransaction() is the call that
             // raises. PostgreSQL builds the constraint's name from the table's name, so
             // "deferred_once" appears in the message.
             ExecuteSQL(QStringLiteral("create table deferred_once (a int unique deferrable initially deferred)"));
             TZeltTransaction& t = ThreadTransaction();
             t.BeginTransaction();
             ExecuteSQL(QStringLiteral("insert into deferred_once values (1), (1)"));
             t.CommitTransaction();
         },
         {QStringLiteral("deferred_once")}},
    };
    for (const ErrorPathCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before == ErrorPathCase::Closed) {
            // The copy refers to the same underlying connection, so closing it closes the one the
            // DU works on.
            QSqlDatabase connection = m_du->prior();
            connection.close();
        }
        else if (c.before == ErrorPathCase::Terminated)
            TerminateSession();
        const QString message = MessageOf(c.call);
        // Three things are asked of each message: that something was raised, that its text is not
        // blank, and that it contains one of the expected pieces in upper or lower case.
        EXPECT_NE(message, QStringLiteral("(no error)"));
        EXPECT_FALSE(message.trimmed().isEmpty());
        bool says = false;
        for (const QString& piece : c.said)
            says = says || message.contains(piece, Qt::CaseInsensitive);
        EXPECT_TRUE(says) << message.toStdString();
        // Each case starts on a working session.
        FreeThreadTransaction();
        // The transaction is freed first because a case may leave it open or tied to an ended
        // session. ASSERT stops the loop if the connection cannot be restored, since the remaining
        // cases would then fail for a reason that is not theirs.
        ASSERT_NO_THROW(ReopenLostConnection());
    }
}

TEST_F(DataSetErrorTexts, TheNextRunAfterTheSessionWasEndedWorksInTheSameProcess)
{
    // An ordinary table is needed here: a temporary one would disappear together with the ended
    // session.
    Exec(QStringLiteral("create table probe_rows (a int)"));
    TerminateSession();
    // This insert meets the ended session and its row is lost. The later result "2", not "1,2",
    // shows that reopening does not repeat the failed statement.
    EXPECT_FALSE(MessageOf([] { ExecuteSQL(QStringLiteral("insert into probe_rows values (1)")); }).isEmpty());

    ReopenLostConnection();

    InThreadTransaction([] { ExecuteSQL(QStringLiteral("insert into probe_rows values (2)")); });
    EXPECT_EQ(GetValue(QStringLiteral("select string_agg(a::text, ',') from probe_rows")).toString(),
              QStringLiteral("2"));
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from probe_rows")).toInt(), 1)
        << "the row of the reopened session is committed";
    // There is no entry A/B in the control table, so false is the normal answer. The point is that
    // the read does not raise, as it does on an ended session.
    ThreadDU().Control();
    EXPECT_FALSE(ThreadDU().SeekControl(QStringLiteral("A"), QStringLiteral("B")))
        << "the module's own datasets work on the reopened connection";
}

TEST_F(DataSetErrorTexts, ALiveConnectionIsLeftAsItIs)
{
    // The backend's process id identifies the server session. The same number before and after
    // proves that a working connection was not closed and opened again.
    const QVariant pid = Scalar(QStringLiteral("select pg_backend_pid()"));
    ReopenLostConnection();
    EXPECT_EQ(GetValue(QStringLiteral("select pg_backend_pid()")), pid);
}

TEST_F(DataSetErrorTexts, TheSecondConnectionOfTheThreadIsReopenedToo)
{
    const QVariant pid = GetValue(QStringLiteral("select pg_backend_pid()"));
    // GetValue() runs on the connection of the current DU, so DU is pointed at the autonomous one
    // for a single read and set back right after it.
    DU = &m_du->AutonomousDU();
    const QVariant second = GetValue(QStringLiteral("select pg_backend_pid()"));
    DU = m_du.get();
    // Only the second session is ended; the thread's main connection stays alive.
    Terminate(second.toInt());

    ReopenLostConnection();

    DU = &m_du->AutonomousDU();
    QVariant reopened;
    EXPECT_NO_THROW(reopened = GetValue(QStringLiteral("select pg_backend_pid()")));
    DU = m_du.get();
    // A different process id means the second connection has a new session, while the unchanged
    // first id shows that the healthy one was not touched.
    EXPECT_NE(reopened, second);
    EXPECT_EQ(GetValue(QStringLiteral("select pg_backend_pid()")), pid) << "the thread's own connection worked";
}

TEST_F(DataSetErrorTexts, AServerThatCannotBeReachedIsNamedInRussian)
{
    // The connection's settings point at a port nothing listens on.
    QSqlDatabase connection = m_du->prior();
    // Qt applies connection settings only when a connection is opened, so it is closed before the
    // port is changed. The reopening below then uses the new port and fails.
    connection.close();
    connection.setPort(1);
    const QString message = MessageOf([] { ReopenLostConnection(); });
    // Only the beginning is compared, so further details may follow it. The message joins two
    // parts with a carriage return: what was lost, then why it could not be restored.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Соединение с сервером базы данных потеряно, восстановить его не "
                                                  "удалось.\rОтсутствует доступ к источнику данных")))
        << message.toStdString();
}

} // namespace
