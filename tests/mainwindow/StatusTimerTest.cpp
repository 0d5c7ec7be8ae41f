/*
 * Drives the status bar timer by hand, tick by tick, and checks what it shows and what it reads.
 * The timer works on a second database connection, a fake view takes its output, a manual clock
 * sets the time, and a recorder counts the statements run on that connection. Rows for the mode,
 * locks, messages and updates are prepared first, then a working tick is forced and the panels are
 * compared. Most ticks only move the dots, so a test that needs a reading has to go through
 * WorkingTick or rely on the first tick.
 */
#include "core/Clock.h"
#include "core/data/SqlTrace.h"
#include "mainwindow/messages/SystemMessageUtils.h"
#include "mainwindow/status/StatusTimer.h"

#include "MainWindowTestSupport.h"

#include <QMutex>
#include <QSqlQuery>

#include <functional>
#include <thread>

namespace {

// The main window as the timer sees it.
class FakeStatusView final : public IStatusView
{
public:
    bool WorkAllowed() override
    {
        // The hook runs inside the tick, which lets a test act in the middle of the timer's work.
        if (onWorkAllowed)
            onWorkAllowed();
        return allowed;
    }
    void SetPanelText(int panel, const QString& text) override { panels[panel] = text; }
    void SetNeedUpdate(bool waiting) override { needUpdate = waiting; }
    void SetTimerEnabled(bool enabled) override { timerEnabled = enabled; }

    bool allowed = true;
    std::function<void()> onWorkAllowed;
    // Indexed by the panel number without a range check, so the valid numbers are 0 to 3.
    QString panels[4];
    bool needUpdate = false;
    bool timerEnabled = true;
};

// Records the statements run on the timer's connection.
class StatementRecorder final : public ISqlTraceHandler
{
public:
    // Installs itself as the global trace handler. The destructor sets the handler to null instead
    // of restoring an earlier one, so two recorders must not overlap.
    explicit StatementRecorder(QSqlDatabase connection) : m_connection(std::move(connection)) { SetSqlTraceHandler(this); }
    ~StatementRecorder() override { SetSqlTraceHandler(nullptr); }

    void WillExecute(const QSqlDatabase&) override {}
    void ExecuteComplete(const QSqlDatabase& connection, const QString& command, const QSqlError&, QSqlQuery*) override
    {
        // Connections are told apart by name. Statements completed on any other connection are
        // left out, so they cannot change the counts.
        if (connection.connectionName() != m_connection.connectionName())
            return;
        // Count takes the same mutex, so the list stays consistent if a statement completes on
        // another thread.
        QMutexLocker lock(&m_mutex);
        m_statements << command;
    }
    void BeginTransComplete(const QSqlDatabase&) override {}
    void CommitTransComplete(const QSqlDatabase&) override {}
    void RollbackTransComplete(const QSqlDatabase&) override {}

    // How many statements so far contain the text.
    int Count(const QString& part)
    {
        QMutexLocker lock(&m_mutex);
        int n = 0;
        // Counts statements, not occurrences: one that holds the text twice still adds 1. The
        // comparison is case-sensitive.
        for (const QString& s : m_statements)
            n += s.contains(part) ? 1 : 0;
        return n;
    }

private:
    QSqlDatabase m_connection;
    QMutex m_mutex;
    QStringList m_statements;
};

class StatusTimerTest : public MainWindowDbTest
{
protected:
    void SetUp() override
    {
        // The base may skip the test or fail, and returning from it does not stop this method,
        // hence the check that follows.
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The clock is replaced before the timer is created, so the timer never sees the real
        // time. The recorder comes last, which keeps statements from the timer's construction out
        // of the counts.
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
        scopedClock = std::make_unique<ScopedClock>(*clock);
        timer = std::make_unique<TStatusTimer>(view, Other());
        recorder = std::make_unique<StatementRecorder>(Other());
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, before the base cleans up. If SetUp returned
        // early the pointers are null and reset does nothing.
        recorder.reset();
        timer.reset();
        scopedClock.reset();
        MainWindowDbTest::TearDown();
    }

    void SetMode(const QString& mode)
    {
        // Deleting first leaves a single OPERMODE row, so the mode can be changed several times
        // within a test.
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname = 'OPERMODE'"));
        Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'OPERMODE', '%1')").arg(mode));
    }

    // A lock of the type held by another workstation, written on the timer's own session.
    void HoldLock(const QString& type)
    {
        QSqlQuery q(Other());
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(q.exec(QStringLiteral("insert into locks (lock_id, lock_type, user_id, pc_name, create_date) values "
                                          "(gen_random_uuid()::text, '%1', %2, 'OTHER-PC', localtimestamp)")
                               .arg(type)
                               .arg(userId)));
    }

    // Ticks until the next tick that does the work (every fourth).
    void WorkingTick()
    {
        // A working tick leaves Tag at -1. The next three ticks bring it to 2 and the fourth
        // works, so four passes are enough.
        for (int i = 0; i < 4; ++i) {
            // Read before Tick, because the working tick itself resets Tag.
            const bool works = timer->Tag >= 2;
            timer->Tick();
            if (works)
                return;
        }
    }

    FakeStatusView view;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ScopedClock> scopedClock;
    std::unique_ptr<TStatusTimer> timer;
    std::unique_ptr<StatementRecorder> recorder;
};

TEST_F(StatusTimerTest, TheFirstTickWorksAndUserModeReadsNoLockNorMessages)
{
    SetMode(QStringLiteral("USER"));
    timer->Tick();
    EXPECT_EQ(view.panels[0], QStringLiteral(". . . "));
    EXPECT_EQ(view.panels[1], QStringLiteral("Режим обмена: Пользовательский "));
    EXPECT_EQ(timer->Tag, -1);
    EXPECT_TRUE(view.timerEnabled);
    EXPECT_EQ(recorder->Count(QStringLiteral("OPERMODE")), 1);
    // In user mode there is no background exchange to watch, so neither the locks nor the messages
    // may be queried.
    EXPECT_EQ(recorder->Count(QStringLiteral("locks")), 0);
    EXPECT_EQ(recorder->Count(QStringLiteral("system_messages")), 0);

    // The next three ticks only add dots; the fourth works again.
    for (int i = 0; i < 3; ++i)
        timer->Tick();
    // Two dots after three more ticks, fewer than the three seen before: the row of dots starts
    // over instead of growing without end.
    EXPECT_EQ(view.panels[0], QStringLiteral(". . "));
    EXPECT_EQ(recorder->Count(QStringLiteral("OPERMODE")), 1);
    timer->Tick();
    EXPECT_EQ(recorder->Count(QStringLiteral("OPERMODE")), 2);
}

TEST_F(StatusTimerTest, AutoExportImportIsActiveWhileItsLockIsHeld)
{
    SetMode(QStringLiteral("AUTOIE"));
    WorkingTick();
    EXPECT_EQ(view.panels[1], QStringLiteral("Режим обмена: Авто экспорт-импорт (Неактивен)"));
    // The mode is spelled AUTOIE but its lock type is AUTO_IE.
    HoldLock(QStringLiteral("AUTO_IE"));
    WorkingTick();
    EXPECT_EQ(view.panels[1], QStringLiteral("Режим обмена: Авто экспорт-импорт (Активен)"));

    // The AUTO_IE lock is still held here. The background mode stays inactive because it looks for
    // a lock of its own type.
    SetMode(QStringLiteral("ONLINE"));
    WorkingTick();
    EXPECT_EQ(view.panels[1], QStringLiteral("Режим обмена: Фоновый (Неактивен)"));
}

TEST_F(StatusTimerTest, NewErrorMessagesAreMarkedOnlyWhileTheModesLockIsActive)
{
    const QString mark = QStringLiteral("Обновлены cистемные сообщения");
    ASSERT_EQ(mark.at(10), QLatin1Char('c')); // the second word begins with a Latin "c"
    SetMode(QStringLiteral("AUTOIE"));
    AddSystemMessage(QStringLiteral("старая ошибка"), smtError);
    HoldLock(QStringLiteral("AUTO_IE"));
    WorkingTick();
    EXPECT_EQ(view.panels[2], QString()); // the first reading is taken as seen
    // The id taken as seen is kept for this run and not saved with the persistent parameters.
    EXPECT_FALSE(ParamStore()->IsPersistent(LastShowedSystemMessageIdParam()));

    AddSystemMessage(QStringLiteral("новая ошибка"), smtError);
    WorkingTick();
    EXPECT_EQ(view.panels[2], mark);

    // Without the lock the mark goes away, although the new error has still not been seen.
    Exec(QStringLiteral("delete from locks"));
    WorkingTick();
    EXPECT_EQ(view.panels[2], QString());

    HoldLock(QStringLiteral("AUTO_IE"));
    // The lock is back, so an empty panel can now only come from the newest error being marked as
    // seen.
    SetLastShowedSystemMessageId(LastSystemMessageId());
    WorkingTick();
    EXPECT_EQ(view.panels[2], QString());
}

TEST_F(StatusTimerTest, DirectoryUpdatesAreLookedForAtMostEveryTwoMinutes)
{
    SetMode(QStringLiteral("USER"));
    Exec(QStringLiteral("insert into s_update_log (update_number, applied) values ('7', 'N')"));
    WorkingTick();
    EXPECT_TRUE(view.needUpdate);
    EXPECT_EQ(recorder->Count(QStringLiteral("s_update_log")), 1);

    Exec(QStringLiteral("update s_update_log set applied = 'Y'"));
    // At 119 seconds the old answer is kept: no query is made and the flag stays set, although the
    // row already says applied.
    clock->advanceMs(119 * 1000);
    WorkingTick();
    EXPECT_EQ(recorder->Count(QStringLiteral("s_update_log")), 1);
    EXPECT_TRUE(view.needUpdate);
    // Exactly 120 seconds after the first query the table is read again. The tick at 119 seconds
    // did not restart the interval.
    clock->advanceMs(1000);
    WorkingTick();
    EXPECT_EQ(recorder->Count(QStringLiteral("s_update_log")), 2);
    EXPECT_FALSE(view.needUpdate);
}

TEST_F(StatusTimerTest, NothingIsReadWhileTheListWindowIsNotTheActiveForm)
{
    SetMode(QStringLiteral("USER"));
    view.allowed = false;
    // The tick that would normally read the mode is reached, but the view refuses the work. The
    // timer must stay on so that a later tick can succeed.
    WorkingTick();
    EXPECT_EQ(recorder->Count(QStringLiteral("OPERMODE")), 0);
    EXPECT_EQ(view.panels[1], QString());
    EXPECT_TRUE(view.timerEnabled);
}

TEST_F(StatusTimerTest, AFailingStepGivesItsNameBeforeTheError)
{
    // A mode with a lock is needed, since user mode would never touch the dropped table.
    SetMode(QStringLiteral("AUTOIE"));
    QSqlQuery drop(Other());
    ASSERT_TRUE(drop.exec(QStringLiteral("drop table locks cascade")));
    // Caught by hand instead of with EXPECT_THROW, because the text of the error is what matters:
    // the step's name first, then the database's own words.
    try {
        timer->Tick();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Beg lock_type"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("locks"))) << e.message().toStdString();
    }
    // Both must be undone on the failing path too; otherwise the status bar would stop for good
    // and the log would stay silent.
    EXPECT_TRUE(view.timerEnabled);
    EXPECT_FALSE(GetLogFile()->Paused());
}

TEST_F(StatusTimerTest, LinesOfOtherThreadsDuringATickStayInTheLog)
{
    SetMode(QStringLiteral("USER"));
    int calls = 0;
    view.onWorkAllowed = [&] {
        // By the second call the tick has already paused the log for its own thread. The other
        // thread is joined inside the hook, so its line is surely written while the pause lasts.
        if (++calls == 2) {
            LogMsg(QStringLiteral("main thread during the tick"));
            std::thread other([] { LogMsg(QStringLiteral("another thread during the tick")); });
            other.join();
        }
    };
    timer->Tick();
    LogMsg(QStringLiteral("after the tick"));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("another thread during the tick")));
    EXPECT_TRUE(log.contains(QStringLiteral("after the tick")));
    EXPECT_FALSE(log.contains(QStringLiteral("main thread during the tick")));
}

} // namespace
