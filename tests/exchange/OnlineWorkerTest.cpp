// The background mode's worker thread on its own connection with its locks,
// its stop, its waits and timed requests by the clock, the judgement of
// exchanger errors, the start functions and the unhandled-exception texts.
#include "OnlineTestSupport.h"
#include "ErrorOf.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/locks/ZeltLocks.h"
#include "core/settings/ParamStores.h"
#include "crypto/VCertErrors.h"
#include "exchange/OperModeUtils.h"
#include "exchange/background/ErrorReportTexts.h"
#include "exchange/background/OnlineParams.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimeZone>

// An exception class of a name of its own, for the report's last line.
class EReportProbe : public Exception
{
public:
    using Exception::Exception;
};

namespace {

// The protocol window as the mode keeps it quiet: each setting, in order.
class TQuietRecordingLog final : public IActionLog
{
public:
    void AddToActionLog(const QString&, bool) override {}
    void ClearActionLog() override {}
    void CloseActionLog() override {}
    QStringList GetActionLogLines() override { return {}; }
    int ShowExtMessage(const QString&, const QString&, int, bool, bool) override { return 1; }
    // Keeps the whole sequence rather than the last value, so a test can tell "silenced, then
    // released" from "never silenced".
    void SetActionLogQuiet(bool quiet) override { settings << quiet; }
    QList<bool> settings;
};

// ---------------- the worker ----------------

class OnlineWorker : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        monitor = std::make_unique<TProbeMonitor>(probe);
        // Errors are recorded here; their judgement is tested on its own.
        monitor->Events().OnError = [this](TExchangeReporter*, const QString& text) { errors << text; };
    }
    void TearDown() override
    {
        // The monitor goes before the base fixture takes away the connections, sleeper and request
        // sender that its worker uses.
        monitor.reset();
        OnlineTest::TearDown();
    }

    std::unique_ptr<TProbeMonitor> monitor;
    QStringList errors;
};

TEST_F(OnlineWorker, RunsOnItsOwnConnectionHoldingItsLocksUntilStopped)
{
    // Read through the test's own connection, to be compared with the pid the probe reads on the
    // worker's connection.
    const int mainPid = Scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    TQuietRecordingLog log;
    IActionLog* previous = SetActionLog(&log);

    monitor->StartOnlineMode();
    EXPECT_EQ(log.settings, QList<bool>({true}));
    // A finished receive turn and a begun wait step together mean the worker has passed through
    // its exchangers and is pausing, so the pid, the turn counts and the locks can be checked.
    ASSERT_TRUE(WaitUntil([&] { return probe.receiveTurns > 0 && waits > 0; }));

    EXPECT_TRUE(monitor->Active());
    EXPECT_NE(probe.backendPid, 0);
    EXPECT_NE(probe.backendPid, mainPid);
    // One row each for ONLINE, ONLINE_RCV and ONLINE_SEND, as both sides are active here.
    EXPECT_EQ(WorkerLocks(), 3);
    EXPECT_GT(probe.sendTurns, 0);

    monitor->StopOnlineMode();
    // The recording log lives on this function's stack, so the former log has to be back before
    // the test returns.
    SetActionLog(previous);

    EXPECT_EQ(log.settings, QList<bool>({true, false}));
    EXPECT_FALSE(monitor->Active());
    EXPECT_EQ(WorkerLocks(), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(systemMessages.texts, QStringList({QStringLiteral("Режим \"Фоновый\" запущен"),
                                                 QStringLiteral("Режим \"Фоновый\" остановлен")}));
}

TEST_F(OnlineWorker, AnInactiveSideTakesNoLockOfItsOwn)
{
    monitor->SetReceiverActive(false);

    monitor->StartOnlineMode();
    ASSERT_TRUE(WaitUntil([&] { return probe.sendTurns > 0 && waits > 0; }));

    // With the receiver off, ONLINE_RCV is missing: the lock of the mode itself and that of the
    // sending side remain.
    EXPECT_EQ(Column(QStringLiteral("select lock_type from locks where lock_type like 'ONLINE%' order by lock_type")),
              QStringLiteral("ONLINE,ONLINE_SEND"));
    EXPECT_EQ(probe.receiveTurns, 0);
    monitor->StopOnlineMode();
    EXPECT_EQ(WorkerLocks(), 0);
}

TEST_F(OnlineWorker, AModeLockOfAnotherWorkstationEndsTheWorkerWithTheRefusal)
{
    // The lock is taken under another computer's name and the name is set back before the start,
    // so the worker running as PC-ONE meets a mode lock that belongs to PC-OTHER.
    ParamStore()->SetPBNS(QStringLiteral("ComputerName"), QStringLiteral("PC-OTHER"));
    std::unique_ptr<TLock> other;
    ASSERT_TRUE(TLock::CreateLock(other, ltOnline));
    ParamStore()->SetPBNS(QStringLiteral("ComputerName"), QStringLiteral("PC-ONE"));

    monitor->StartOnlineMode();
    // Nobody calls StopOnlineMode here: the refused lock alone has to make the monitor inactive.
    ASSERT_TRUE(WaitUntil([&] { return !monitor->Active(); }));
    // One more pass over the main thread's events, so that reports still queued when the monitor
    // became inactive are in before they are counted.
    QCoreApplication::processEvents();

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Нельзя "))) << errors[0].toStdString();
    EXPECT_EQ(systemMessages.texts.last(), QStringLiteral("Режим \"Фоновый\" остановлен"));
    EXPECT_EQ(probe.receiveTurns, 0);
    // WorkerLocks counts rows by lock type and not by owner, so the other workstation's lock must
    // be released before zero can be expected.
    other.reset();
    EXPECT_EQ(WorkerLocks(), 0);
}

TEST_F(OnlineWorker, AStopDuringTheWaitReturnsAndGivesEverythingBack)
{
    // 86,399,999 ms, one millisecond short of a day: the wait cannot run out during the test, so
    // only the stop can end it.
    monitor->SetInterval(24 * 60 * 60 * 1000 - 1);
    monitor->StartOnlineMode();
    ASSERT_TRUE(WaitUntil([&] { return waits > 0; }));

    monitor->StopOnlineMode();

    EXPECT_FALSE(monitor->Active());
    EXPECT_EQ(monitor->OnlineThread(), nullptr);
    EXPECT_EQ(WorkerLocks(), 0);
    // Still the single turn from before the wait: the stop broke the wait off and did not let
    // another round begin.
    EXPECT_EQ(probe.receiveTurns, 1);
}

TEST_F(OnlineWorker, AStopWhileTheMainThreadOwesASentReportStillReturns)
{
    int slowLogs = 0;
    // The 200 ms pause keeps the handling of a log line slow, so that the stop overlaps with a
    // report not yet dealt with. A worker waiting for the main thread while the main thread waits
    // for the worker would hang the test here.
    monitor->Events().OnLog = [&](TExchangeReporter*, const QString&) {
        ++slowLogs;
        QThread::msleep(200);
    };
    probe.receiveWork = [](TCustomExchanger& exchanger) {
        exchanger.Events().DoLog(&exchanger, QStringLiteral("a slow line"));
    };
    monitor->StartOnlineMode();
    // The probe sets inReceive before it calls receiveWork, so the stop may begin before the slow
    // line has been handled. Waiting for receiveTurns instead would let the turn, and with it the
    // report, finish first.
    ASSERT_TRUE(WaitUntil([&] { return probe.inReceive.load(); }));

    monitor->StopOnlineMode();

    EXPECT_FALSE(monitor->Active());
    EXPECT_GE(slowLogs, 1);
    EXPECT_EQ(WorkerLocks(), 0);
}

TEST_F(OnlineWorker, AReceivedDirectoryUpdateIsAnnouncedOnce)
{
    // Without a pause between rounds, three turns come quickly and give the announcement a chance
    // to repeat.
    monitor->SetInterval(0);
    ParamStore()->SetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER"), true);

    monitor->StartOnlineMode();
    ASSERT_TRUE(WaitUntil([&] { return probe.receiveTurns >= 3; }));
    monitor->StopOnlineMode();

    // The flag was set once before the start and is cleared by the time the mode has stopped, so
    // the later turns find nothing to announce and the text appears exactly once.
    EXPECT_EQ(systemMessages.texts.filter(QStringLiteral("Получено обновление справочников.")).size(), 1);
    EXPECT_FALSE(ParamStore()->GetPBNB(QStringLiteral("RECEIVE_DICT_UPDATER")));
}

TEST_F(OnlineWorker, AFailingActivationStartsNothingAndLeavesTheProtocolSpeaking)
{
    probe.failActivate = true;
    TQuietRecordingLog log;
    IActionLog* previous = SetActionLog(&log);

    // The exception from the probe's Activate reaches the caller of StartOnlineMode itself; it is
    // not turned into a report through OnError.
    EXPECT_EQ(ErrorOf([&] { monitor->StartOnlineMode(); }), QStringLiteral("Ключи депозитария не найдены"));
    SetActionLog(previous);

    // The protocol is silenced before the exchangers are activated, so a failed start has to
    // release it again; a lone true would mean the window stayed quiet with no mode running.
    EXPECT_EQ(log.settings, QList<bool>({true, false}));
    EXPECT_FALSE(monitor->Active());
    EXPECT_EQ(monitor->OnlineThread(), nullptr);
    EXPECT_TRUE(systemMessages.texts.isEmpty());
}

// ---------------- the clock of the worker ----------------

// The worker's steps run on the test's thread on a clock of Moscow time.
class OnlineTimedRequests : public OnlineTest
{
protected:
    // Gives a Moscow time counted in days from 14 December 2026: At(1, "09:05:00") is 09:05 on 15
    // December.
    QDateTime At(int day, const QString& time) const
    {
        return QDateTime(QDate(2026, 12, 14).addDays(day), QTime::fromString(time, QStringLiteral("HH:mm:ss")), zone);
    }
    // A last-request time as Moscow's clock shows it.
    static QString Moscow(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
    int Sent(TTimedRequest kind)
    {
        // The same mutex guards the append in the fixture's request sender, so the list is not
        // read while it is being changed.
        QMutexLocker lock(&requestsMutex);
        return int(requests.count(kind));
    }

    // The order of these members matters, as they are built from top to bottom: the zone is needed
    // by the two below it, the clock must exist before it is installed, and the thread object
    // comes last so that it is created under the test's clock and destroyed before that clock is
    // taken away.
    QTimeZone zone{QByteArrayLiteral("Europe/Moscow")};
    ScopedTimeZone moscow{zone};
    TSharedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0), zone)};
    ScopedClock installed{clock};
    TOnlineThread thread;
};

TEST_F(OnlineTimedRequests, TheWindowIsStrictlyBetweenNineAndEleven)
{
    // Both ends are excluded to the second: 09:00:00 and 23:00:00 are refused, while 09:00:01 and
    // 22:59:59 are accepted.
    const struct {
        const char* time;
        bool sent;
    } cases[] = {{"08:59:59", false}, {"09:00:00", false}, {"09:00:01", true},
                 {"22:59:59", true},  {"23:00:00", false}, {"23:30:00", false}};
    for (const auto& c : cases) {
        // A new object for each case, because an accepted request leaves a last-request time
        // behind that would influence the next answer.
        TOnlineThread fresh;
        clock.set(At(0, QString::fromLatin1(c.time)));
        EXPECT_EQ(fresh.IsRequestTime(0), c.sent) << c.time;
    }
}

TEST_F(OnlineTimedRequests, TurnsFourteenMinutesApartSendOneOrderStateRequest)
{
    // The gap is 15 minutes from the last request sent, not from the last turn. After 10:00:00 the
    // turn at 10:14:00 is too early and 10:15:00 sends the second; 10:29:59 is then 14:59 later
    // and sends nothing, and 10:30:00 sends the third.
    const struct {
        const char* time;
        int sent; // order-state requests so far
    } turns[] = {{"10:00:00", 1}, {"10:14:00", 1}, {"10:15:00", 2}, {"10:29:59", 2}, {"10:30:00", 3}};
    for (const auto& t : turns) {
        clock.set(At(0, QString::fromLatin1(t.time)));
        thread.SendTimedRequests();
        EXPECT_EQ(Sent(TTimedRequest::trOrderState), t.sent) << t.time;
    }
    // CRDDL_AUTO_PROCESS is not switched on in this test, so the same turns send no ping.
    EXPECT_EQ(Sent(TTimedRequest::trPing), 0);
}

TEST_F(OnlineTimedRequests, PingsGoOutAtMostEveryTwentyFiveMinutesWhenEnabled)
{
    ParamStore()->SetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS"), true);
    // A gap of exactly 25 minutes is enough: 10:24:59 is one second short, 10:25:00 sends the
    // second ping, 10:49:00 is only 24 minutes after that one and 10:50:00 sends the third. The
    // order-state requests of the same turns do not shift this count.
    const struct {
        const char* time;
        int pings;
    } turns[] = {{"10:00:00", 1}, {"10:15:00", 1}, {"10:24:59", 1}, {"10:25:00", 2}, {"10:49:00", 2}, {"10:50:00", 3}};
    for (const auto& t : turns) {
        clock.set(At(0, QString::fromLatin1(t.time)));
        thread.SendTimedRequests();
        EXPECT_EQ(Sent(TTimedRequest::trPing), t.pings) << t.time;
    }
}

TEST_F(OnlineTimedRequests, TheLastRequestTimeStartsAgainAfterMidnight)
{
    clock.set(At(0, QStringLiteral("09:10:00")));
    EXPECT_TRUE(thread.IsRequestTime(0));

    // Five minutes of the clock earlier, but a day later.
    clock.set(At(1, QStringLiteral("09:05:00")));
    // Compared by time of day alone, 09:05 would lie before the last request at 09:10 and be
    // refused; the new date makes it acceptable.
    EXPECT_TRUE(thread.IsRequestTime(0));
    EXPECT_EQ(Moscow(thread.LastRequestTime(0)), QStringLiteral("2026-12-15 09:05:00"));

    clock.set(At(2, QStringLiteral("00:00:30")));
    // Half a minute past midnight is outside the request window, so the answer is no, yet the call
    // still moves the last-request time to the start of the new day, as the next check shows.
    EXPECT_FALSE(thread.IsRequestTime(0));
    EXPECT_EQ(Moscow(thread.LastRequestTime(0)), QStringLiteral("2026-12-16 00:00:00"));
}

// The worker's wait, its 500 ms steps moving the clock.
TEST_F(OnlineTimedRequests, AWaitEndsWhenItsTimeHasComeAlsoAcrossMidnight)
{
    // Replaces the fixture's sleeper, so each step moves the clock by its full length without any
    // real pause. The fixture's TearDown puts back the sleeper it saved, so this one needs no
    // undoing.
    SetOnlineSleeper([this](int ms) { clock.advanceMs(ms); });
    const struct {
        const char* start;
        int interval;
        int endDay;
        // The interval is in milliseconds: 23:58:00 plus 300000 ms is 00:03:00 on the next day,
        // hence endDay 1, and 23:59:59 plus 2000 ms is 00:00:01.
        const char* end;
    } cases[] = {{"10:00:00", 300000, 0, "10:05:00"}, {"23:58:00", 300000, 1, "00:03:00"},
                 {"23:59:59", 2000, 1, "00:00:01"}};
    for (const auto& c : cases) {
        clock.set(At(0, QString::fromLatin1(c.start)));
        thread.WaitInterval(c.interval);
        const QDateTime ended = clock.now();
        const QDateTime expected = At(c.endDay, QString::fromLatin1(c.end));
        EXPECT_GE(ended, expected) << c.start;
        // The time is checked between steps of 500 ms, so a wait may overrun by up to one step but
        // must not end early.
        EXPECT_LE(ended, expected.addMSecs(500)) << c.start;
    }
}

TEST_F(OnlineTimedRequests, LeftOverWorkSkipsTheWait)
{
    int steps = 0;
    SetOnlineSleeper([&](int) { ++steps; });
    // A document queue that is not empty means there is work left, so the wait has to return
    // before its first step, even with five minutes asked for.
    thread.SetEmptyDocQueue(false);

    thread.WaitInterval(300000);

    EXPECT_EQ(steps, 0);
}

// ---------------- exchanger errors ----------------

class OnlineExchangerErrors : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        monitor = std::make_unique<TProbeMonitor>(probe);
        // Ten minutes; the limit for "not found" errors in the tests below is one and a half times
        // this, 900000 ms.
        monitor->SetInterval(600000);
    }
    void TearDown() override
    {
        monitor.reset();
        OnlineTest::TearDown();
    }

    // Stands still unless a test advances it, so the time since the start is exact and does not
    // depend on how fast the test runs.
    TSharedClock clock{QDateTime(QDate(2026, 12, 14), QTime(12, 0))};
    ScopedClock installed{clock};
    std::unique_ptr<TProbeMonitor> monitor;
};

TEST_F(OnlineExchangerErrors, OnlyWholeCodesThirteenAndFourHundredFiveAreWarningsTheRestStopsTheMode)
{
    // The number must stand as a code of its own. "13:" followed by a space and "(405)" qualify;
    // 2013 and 4051 only contain the digits, while 13.12.2026 and 10:13 hold a 13 that is part of
    // a date or a time.
    const struct {
        const char* text;
        bool goesOn;
    } cases[] = {
        {"Ошибка 13: нет ответа", true},
        {"Сервер ответил (405)", true},
        {"Сбой канала в 2013 году", false},
        {"Пакет от 13.12.2026 не расшифрован", false},
        {"Сбой в 10:13", false},
        {"Ошибка 4051", false},
        {"Сбой канала", false},
    };
    for (const auto& c : cases) {
        // Texts and types are parallel lists, and the type is looked up by the index of the text,
        // so leftovers of an earlier case must not be found.
        systemMessages.texts.clear();
        systemMessages.types.clear();
        monitor->StartOnlineMode();
        const QString text = QString::fromUtf8(c.text);
        if (c.goesOn) {
            monitor->HandleExchangerError(nullptr, text);
            EXPECT_TRUE(monitor->Active()) << c.text;
            ASSERT_TRUE(systemMessages.texts.contains(text)) << c.text;
            EXPECT_EQ(systemMessages.types[systemMessages.texts.indexOf(text)], smtWarning) << c.text;
            // A warning leaves the worker running, so this branch stops it itself; in the other
            // branch the error has already done so. Either way the next case starts from a stopped
            // mode.
            monitor->StopOnlineMode();
        } else {
            // Caught by hand because the message matters too: the stop notice comes first and the
            // original text follows on a new line.
            try {
                monitor->HandleExchangerError(nullptr, text);
                ADD_FAILURE() << "goes on after " << c.text;
            } catch (const EOnlineException& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Режим \"Фоновый\" остановлен:\n") + text);
            }
            EXPECT_FALSE(monitor->Active()) << c.text;
            // The list is searched for an entry equal to the bare text, so the notice that the
            // mode has stopped may be there without failing this check. The error itself travels
            // in the exception and is not announced as a warning.
            EXPECT_FALSE(systemMessages.texts.contains(text)) << c.text;
        }
        EXPECT_EQ(WorkerLocks(), 0) << c.text;
    }
}

TEST_F(OnlineExchangerErrors, NotFoundStopsTheModeOnlyWithinOneAndAHalfIntervals)
{
    const QString text = QStringLiteral("Ошибка веб-сервиса -404");
    monitor->StartOnlineMode();
    // Exactly 1.5 × 600000 ms after the start still counts as within the limit, so the error stops
    // the mode.
    clock.advanceMs(900000);
    EXPECT_THROW(monitor->HandleExchangerError(nullptr, text), EOnlineException);
    EXPECT_FALSE(monitor->Active());

    monitor->StartOnlineMode();
    // One millisecond more after the second start is past the limit, and the same text is now only
    // a warning.
    clock.advanceMs(900001);
    monitor->HandleExchangerError(nullptr, text);
    EXPECT_TRUE(monitor->Active());
    EXPECT_EQ(systemMessages.types[systemMessages.texts.indexOf(text)], smtWarning);
    monitor->StopOnlineMode();
}

TEST_F(OnlineExchangerErrors, ErrorsOfAStoppingOrStoppedModeAreIgnored)
{
    // The mode was never started in this test. In a running mode this text throws
    // EOnlineException; here the call must return without throwing or announcing anything.
    monitor->HandleExchangerError(nullptr, QStringLiteral("Сбой канала"));
    EXPECT_TRUE(systemMessages.texts.isEmpty());
}

// ---------------- start functions ----------------

class OnlineStartFunctions : public OnlineTest
{
protected:
    // The start functions work on the shared monitor and not on one owned by the test. What is set
    // here does not reach the next test, as the fixture's TearDown frees that monitor.
    void SetUp() override
    {
        OnlineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The worker runs no exchanger turn: only its timed requests, recorded.
        GetOnlineMonitor().SetReceiverActive(false);
        GetOnlineMonitor().SetSenderActive(false);
    }
};

TEST_F(OnlineStartFunctions, AutoStartForAnotherComputerAsksFirstAndNoStartsNothing)
{
    TOnlineParams& params = GetOnlineParams();
    params.SetAutoStart(true);
    params.SetComputer(QStringLiteral("PC-TWO"));
    params.SetUserCode(QStringLiteral("tester"));
    // The reply is set before the call, because the question is asked inside StartOnlineExchange.
    messages.Answer(IDNO);

    EXPECT_FALSE(StartOnlineExchange());

    ASSERT_EQ(Texts(TMessageKind::YesNo).size(), 1);
    // The whole text is compared, with its no-break spaces and the bare carriage return before the
    // question.
    EXPECT_EQ(Texts(TMessageKind::YesNo)[0],
              QStringLiteral("Режим \"Фоновый\"\u00A0должен запускаться автоматически\u00A0на компьютере PC-TWO "
                             "пользователем tester.\rЗапустить режим на компьютере PC-ONE под пользователем tester?"));
    EXPECT_FALSE(GetOnlineMonitor().Active());
    EXPECT_EQ(WorkerLocks(), 0);

    messages.Answer(IDYES);
    // After a yes the mode starts here, although the settings still name PC-TWO.
    EXPECT_TRUE(StartOnlineExchange());
    EXPECT_TRUE(GetOnlineMonitor().Active());
    StopOnlineExchange();
}

TEST_F(OnlineStartFunctions, ASecondStartSaysTheModeRunsAndToggleStopsIt)
{
    SetOperMode(TZeltOperMode::omOnline);
    EXPECT_TRUE(StartOnlineExchange());
    EXPECT_TRUE(Texts().isEmpty()); // not set to start automatically: no question
    EXPECT_TRUE(IsOnlineExchangeActive());

    // A repeated start counts as success: it returns true and tells the user that the mode already
    // runs.
    EXPECT_TRUE(StartOnlineExchange());
    EXPECT_EQ(Texts(TMessageKind::Info), QStringList({QStringLiteral("Режим \"Фоновый\" уже запущен")}));

    ToggleOnlineExchange();
    EXPECT_FALSE(IsOnlineExchangeActive());
    EXPECT_EQ(WorkerLocks(), 0);
    ToggleOnlineExchange();
    EXPECT_TRUE(IsOnlineExchangeActive());
    SetOperMode(TZeltOperMode::omUser);
    // Being active depends on the operating mode as well: after the change to omUser the answer is
    // no, without a call to stop in between.
    EXPECT_FALSE(IsOnlineExchangeActive());
    StopOnlineExchange();
}

TEST_F(OnlineStartFunctions, AutoStartAtLoginNeedsTheRightToSendAndReceive)
{
    SetOperMode(TZeltOperMode::omOnline);
    TOnlineParams& params = GetOnlineParams();
    params.SetAutoStart(true);
    // Lower case on purpose: the computer is PC-ONE, and the question below appears only if the
    // names are compared without regard to case.
    params.SetComputer(QStringLiteral("pc-one"));
    params.SetUserCode(QStringLiteral("tester"));
    messages.Answer(IDYES);

    AutoStartOnlineModeAtLogin();

    EXPECT_EQ(Texts(TMessageKind::YesNo),
              QStringList({QStringLiteral("Режим \"Фоновый\" будет запущен автоматически.\nЗапускать?")}));
    // The right is looked at only after the user has agreed, so the first attempt leaves both a
    // question and a warning.
    EXPECT_EQ(Texts(TMessageKind::Warning),
              QStringList({QStringLiteral("У пользователя tester нет прав на получение/отправку документов. "
                                          "Автоматический старт фонового режима невозможен.")}));
    // Asks whether a monitor exists first, so the check itself does not call for one when there is
    // none.
    EXPECT_FALSE(OnlineMonitorExists() && GetOnlineMonitor().Active());

    // The permission is added only if its code is not there yet, and the second statement then
    // grants it to the test's user by its rec_id.
    Exec(QStringLiteral("insert into s_permissions (code, name) select 'SENDRECIEVEDOCS', 'SENDRECIEVEDOCS' "
                        "where not exists (select 1 from s_permissions where code = 'SENDRECIEVEDOCS')"));
    Exec(QStringLiteral("insert into s_perm_items (user_id, permission_id) select %1, rec_id from s_permissions "
                        "where code = 'SENDRECIEVEDOCS'")
             .arg(userId));
    // The second attempt asks again and needs a reply of its own.
    messages.Answer(IDYES);
    AutoStartOnlineModeAtLogin();
    EXPECT_TRUE(GetOnlineMonitor().Active());
    StopOnlineExchange();
}

TEST_F(OnlineStartFunctions, AutoStartAtLoginAsksNothingForAnotherUserOrMode)
{
    TOnlineParams& params = GetOnlineParams();
    params.SetAutoStart(true);
    params.SetComputer(QStringLiteral("PC-ONE"));
    params.SetUserCode(QStringLiteral("tester"));

    // Computer and user match here, so the operating mode alone keeps the question away; in the
    // second call the mode fits and the computer does not.
    AutoStartOnlineModeAtLogin(); // mode USER
    SetOperMode(TZeltOperMode::omOnline);
    params.SetComputer(QStringLiteral("PC-TWO"));
    AutoStartOnlineModeAtLogin();

    EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(OnlineStartFunctions, TheSeparateModeRefusesBothSidesAtOnce)
{
    TAutoIEMonitor monitor;
    // Neither side is switched off on this monitor, so the start would run export and import
    // together, which the separate mode refuses with an exception before anything becomes active.
    monitor.SeparateMode = true;

    EXPECT_EQ(ErrorOf([&] { monitor.StartOnlineMode(); }),
              QStringLiteral("В настройках выбран раздельный режим работы авто экспорта/импорта.\r"
                             "Одновременный запуск экспорта и импорта в одном талве невозможен."));
    EXPECT_FALSE(monitor.Active());
    EXPECT_EQ(monitor.ModeName(), QStringLiteral("Авто экспорт-импорт"));
}

TEST_F(OnlineStartFunctions, AStopOfAModeThatDoesNotRunOnlyLogs)
{
    // Stopping a mode that does not run is no error: the remark goes to the log, and no system
    // message is shown.
    StopOnlineExchange();
    EXPECT_TRUE(CryptoFacadeTest::LogText().contains(QStringLiteral("Режим \"Фоновый\" не запущен")));
    EXPECT_TRUE(systemMessages.texts.isEmpty());
}

// ---------------- texts of the unhandled-exception handler ----------------

class ErrorReportTexts : public OnlineTest
{
};

TEST_F(ErrorReportTexts, KnownTextsArePutAfterTheirExplanation)
{
    // A known text becomes three parts divided by carriage returns: explanation, original message,
    // exception class name. Single quotes turn into double ones in known and unknown texts alike.
    // The match depends on case, so "not found (404)" gets neither an explanation nor a class
    // name.
    const struct {
        const char* message;
        const char* result;
    } cases[] = {
        {"Not Found (404)", "Некорректно задан url-адрес для соединения\rNot Found (404)\rEReportProbe"},
        {"'32.13.2026' is not a valid date", "Дата указана неверно\r\"32.13.2026\" is not a valid date\rEReportProbe"},
        {"A connection with the server could not be established",
         "Необходимо активировать ПО \"Лиснар\".\rA connection with the server could not be established\rEReportProbe"},
        {"LisnaronError (555) at 'x'", "Задан пустой url-адрес для соединения\rLisnaronError (555) at \"x\"\rEReportProbe"},
        {"not found (404)", "not found (404)"},
        {"Нет 'связи'", "Нет \"связи\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatExceptionForReport(EReportProbe(QString::fromUtf8(c.message))), QString::fromUtf8(c.result)) << c.message;
}

TEST_F(ErrorReportTexts, MissingRightsAndNeverMindFailuresAreNotReported)
{
    EXPECT_FALSE(ShouldReportException(ENoPermission(QStringLiteral("Нет прав"))));
    // The last argument decides for this class: with true the failure is left out of the reports,
    // with false it is reported like other errors.
    EXPECT_FALSE(ShouldReportException(EVCertError(QStringLiteral("Сессия"), 0, true)));
    EXPECT_TRUE(ShouldReportException(EVCertError(QStringLiteral("Подпись"), 0, false)));
    EXPECT_TRUE(ShouldReportException(EReportProbe(QStringLiteral("Сбой"))));
    EXPECT_TRUE(ShouldReportException(std::runtime_error("boom")));
}

TEST_F(ErrorReportTexts, TheReportNamesTheDatabaseOnlyWhileTheConnectionIsOpen)
{
    const QString version = GetControlVar(QStringLiteral("SYS"), QStringLiteral("SCHEMA_VERSION"));
    const QStringList open = FormatInternalErrorReport(QStringLiteral("Сбой")).split(QLatin1Char('\r'));
    // Five parts divided by carriage returns: the message, a rule of 29 equals signs, a line that
    // is never empty, the schema version and the database server.
    ASSERT_EQ(open.size(), 5);
    EXPECT_EQ(open[0], QStringLiteral("Сбой"));
    EXPECT_EQ(open[1], QString(29, QLatin1Char('=')));
    EXPECT_FALSE(open[2].isEmpty());
    EXPECT_EQ(open[3], QStringLiteral("Версия базы данных ") + version);
    EXPECT_TRUE(open[4].startsWith(QStringLiteral("СУБД - PostgreSQL"))) << open[4].toStdString();

    // A thread whose connection is closed.
    QStringList closed;
    // The module is created on the new thread and its connection is not opened there, while the
    // test's own connection stays open.
    QThread* other = QThread::create([&] {
        TDU module;
        DU = &module;
        closed = FormatInternalErrorReport(QStringLiteral("Сбой")).split(QLatin1Char('\r'));
    });
    other->start();
    // The lambda writes to a local variable of the test, which is read only after the thread has
    // ended, so no lock is needed.
    other->wait();
    delete other;
    // The report keeps its five parts without a connection: the two database lines become empty
    // instead of disappearing, and the third line is the same as before.
    ASSERT_EQ(closed.size(), 5);
    EXPECT_EQ(closed[2], open[2]);
    EXPECT_EQ(closed[3], QString());
    EXPECT_EQ(closed[4], QString());
}

} // namespace
