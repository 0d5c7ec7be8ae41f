/*
 * Runs an unattended exchange mode with two partners: a monitor on the main thread and a worker
 * thread that it owns. The monitor builds the exchangers, configures the worker and then starts
 * it. The worker opens its own connection, takes its locks and repeats turns until interruption is
 * requested. Reports travel back through the waiter's hidden window, so the main thread has to
 * handle events while it waits for the worker. An error report that reaches the monitor's own
 * handler either becomes a warning or stops the mode. The functions at the end manage the single
 * background monitor.
 */
#include "exchange/background/OnlineMonitor.h"

#include "exchange/autoie/AutoExport.h"
#include "exchange/autoie/AutoImport.h"

#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/DU.h"
#include "core/data/ZeltTrans.h"
#include "core/files/ZipUtils.h"
#include "core/locks/ZeltLocks.h"
#include "core/log/ZeltLogFile.h"
#include "core/settings/ParamStores.h"
#include "core/startup/Dm.h"
#include "core/startup/Login.h"
#include "core/Clock.h"
#include "documents/rights/DocRights.h"
#include "exchange/background/OnlineParams.h"
#include "exchange/background/RequestFiles.h"
#include "exchange/ports/ActionLog.h"
#include "exchange/ports/SystemMessages.h"
#include "exchange/web/WSXmlUtils.h"

#include <QAtomicPointer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QRegularExpression>

namespace {

// Guards the sleeper and the request sender, which are installed on one thread and used on
// another; the connection collection below is an atomic pointer instead.
QMutex gSeamMutex;
TOnlineSleeper gSleeper;
TTimedRequestSender gRequestSender;
// Not owned. The worker returns its connection to this collection when it ends, so an installed
// collection must outlive the run.
QAtomicPointer<TConnectionCollection> gConnections;

std::unique_ptr<TOnlineMonitor> gMonitor;

void Pause(int milliseconds)
{
    // The function is copied under the mutex and called after it is released. A long pause
    // therefore blocks nobody, and a sleeper may itself install another one without locking the
    // mutex twice.
    TOnlineSleeper sleeper;
    {
        QMutexLocker lock(&gSeamMutex);
        sleeper = gSleeper;
    }
    if (sleeper)
        sleeper(milliseconds);
    else
        QThread::msleep(ulong(milliseconds));
}

void SendTimedRequest(TTimedRequest request)
{
    TTimedRequestSender sender;
    {
        QMutexLocker lock(&gSeamMutex);
        sender = gRequestSender;
    }
    // An installed sender replaces the depository request entirely; without one, a request other
    // than trOrderState goes out as a ping.
    if (sender) {
        sender(request);
        return;
    }
    SendDepositoryRequest(request == TTimedRequest::trOrderState ? TZeltRequestType::zrtOrderState
                                                                 : TZeltRequestType::zrtPing);
}

QString MessageOf_OnlineMonitor(const std::exception& e)
{
    // The program's own exceptions carry their text as a QString; for others the bytes of what()
    // are read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&e);
    return own ? own->message() : QString::fromUtf8(e.what());
}

QString ModeDisplayName(TZeltOperMode mode)
{
    return ZeltOperModeNames[size_t(mode)];
}

// The minutes between timed requests of each kind: the order-state request, the ping.
constexpr std::array<int, 2> kRequestMinutes{15, 25};

} // namespace

// ---------------- seams ----------------

TOnlineSleeper SetOnlineSleeper(TOnlineSleeper sleeper)
{
    QMutexLocker lock(&gSeamMutex);
    // After the swap the parameter holds the previous sleeper, which lets a caller restore it
    // later.
    std::swap(gSleeper, sleeper);
    return sleeper;
}

TConnectionCollection* OnlineConnections()
{
    // The answer is null when nothing is installed and there is no main data module either;
    // Execute turns that into an error.
    if (TConnectionCollection* installed = gConnections.loadAcquire())
        return installed;
    return Dm ? Dm->AdditionalConnection() : nullptr;
}

TConnectionCollection* SetOnlineConnections(TConnectionCollection* connections)
{
    return gConnections.fetchAndStoreOrdered(connections);
}

TTimedRequestSender SetTimedRequestSender(TTimedRequestSender sender)
{
    QMutexLocker lock(&gSeamMutex);
    std::swap(gRequestSender, sender);
    return sender;
}

// ---------------- TOnlineThread ----------------

TOnlineThread::TOnlineThread() : FEvents(std::make_unique<TExchangerEvents>()) {}

TOnlineThread::~TOnlineThread()
{
    // The worker uses the exchangers and the events until it ends, so the wait has to come before
    // they are freed.
    TerminateAndWait();
    FReceiver.reset();
    FSender.reset();
    FEvents.reset();
}

void TOnlineThread::SetWindowHandle(QObject* window)
{
    // Reaches just the exchangers already set. StartOnlineMode calls this before it adds them and
    // therefore hands the window to each of them itself. The pointer is also kept to find the
    // thread on which the termination callback runs.
    FWindow = window;
    FEvents->SetWindowHandle(window);
    if (FReceiver)
        FReceiver->Events().SetWindowHandle(window);
    if (FSender)
        FSender->Events().SetWindowHandle(window);
}

void TOnlineThread::TerminateAndWait()
{
    // This merely raises a flag. The worker looks at it between the steps of a turn and during its
    // wait, so a step already running is finished first.
    requestInterruption();
    // The worker may be waiting for this thread to handle a report or its
    // termination callback: serve them while waiting, or the two would wait
    // for each other.
    const bool serve = QCoreApplication::instance() != nullptr && currentThread() != this;
    // While serving, a wait lasts at most 10 ms before the pending events are handled, which lets
    // a worker blocked on a sent report go on and reach its end.
    while (!wait(QDeadlineTimer(serve ? 10 : QDeadlineTimer::Forever)))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Errors are posted, not sent, so the last one may still be queued when the thread has ended;
    // this pass delivers it.
    if (serve)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TOnlineThread::run()
{
    // Execute catches standard exceptions itself, so the termination callback also follows a run
    // that failed.
    Execute();
    Terminated();
}

void TOnlineThread::Terminated()
{
    if (!OnTerminate)
        return;
    // On the window's own thread a blocking queued call would wait for itself, so the callback is
    // called directly there, as it is when there is no window.
    if (FWindow == nullptr || FWindow->thread() == QThread::currentThread()) {
        OnTerminate();
        return;
    }
    // The worker stays blocked until the callback has returned, so this object is still alive
    // while the callback uses it.
    QMetaObject::invokeMethod(FWindow, [this]() { OnTerminate(); }, Qt::BlockingQueuedConnection);
}

void TOnlineThread::Execute()
{
    // A stop requested right after the start leaves here, before a connection or a lock has been
    // taken.
    if (isInterruptionRequested())
        return;
    // These are declared outside the inner try because both the normal end and the catch have to
    // free them.
    std::unique_ptr<TDU> module;
    QSqlDatabase connection;
    TConnectionCollection* connections = nullptr;
    try {
        // The inner try gives everything back and rethrows; the outer one reports. The error thus
        // goes out when the locks and the connection are already released.
        try {
            module = std::make_unique<TDU>();
            DU = module.get();
            connections = OnlineConnections();
            if (connections == nullptr)
                throw Exception(QStringLiteral("Не удалось создать дополнительный connection"));
            connection = connections->GetConnection(true);
            if (ParamStore())
                ApplySessionUser(connection, ParamStore()->GetPBNID(QStringLiteral("UserID"), 0),
                                 ParamStore()->GetPBNS(QStringLiteral("UserCode")));
            module->SetPrior(connection);
            module->SetConnection();
            module->CreateDBObjects();

            // The locks live inside the inner try, so on both paths they are released while the
            // module and its connection still exist.
            std::unique_ptr<TLock> modeLock;
            std::unique_ptr<TLock> receiveLock;
            std::unique_ptr<TLock> sendLock;
            // Released in reverse order: the receive lock, the send lock, the mode's.
            struct TReleaseInOrder
            {
                // The struct is declared after the three locks, so its destructor runs before
                // theirs. Left to themselves they would go in reverse order of declaration, the
                // send lock before the receive lock.
                std::unique_ptr<TLock>& mode;
                std::unique_ptr<TLock>& receive;
                std::unique_ptr<TLock>& send;
                ~TReleaseInOrder()
                {
                    receive.reset();
                    send.reset();
                    mode.reset();
                }
            } release{modeLock, receiveLock, sendLock};

            // Without the mode's lock no turn runs: the worker goes straight to the clean-up and
            // ends, and this branch raises no error of its own.
            if (TLock::CreateLock(modeLock, FLockTypes)) {
                // The result is not tested here. If the lock is not obtained, receiveLock stays
                // empty and the loop skips the receive step and the directory check.
                if (FReceiver && FReceiver->Active())
                    TLock::CreateLock(receiveLock, ltOnlineReceive);
                if (FSender && FSender->Active()) {
                    TLock::CreateLock(sendLock, ltOnlineSend);
                    Pause(100);
                }
                while (!isInterruptionRequested()) {
                    LogMsg(QStringLiteral("online: begin turn"));
                    // Assumed empty at the start of a turn; RunExchanger clears it when an
                    // exchanger leaves work over, and WaitInterval then returns at once.
                    FEmptyDocQueue = true;
                    if (receiveLock) {
                        RunExchanger(FReceiver.get());
                        Pause(100);
                        CheckDirectoryUpdate();
                        Pause(100);
                    }
                    // An inactive sender does no work in its turn, but the timed requests are
                    // still checked after it.
                    if (FSender) {
                        RunExchanger(FSender.get());
                        Pause(100);
                        SendTimedRequests();
                    }
                    LogMsg(QStringLiteral("online: end turn"));
                    WaitInterval(FInterval);
                }
            }
        } catch (...) {
            // The same order as at the normal end: the module was given this connection, so it is
            // destroyed before the connection goes back.
            FreeThreadTransaction();
            FreeZipUtil();
            module.reset();
            // The connection is still invalid when the failure came before or inside
            // GetConnection, and then there is nothing to return.
            if (connections && connection.isValid())
                connections->FreeConnection(connection);
            throw;
        }
        FreeThreadTransaction();
        FreeZipUtil();
        module.reset();
        if (connections && connection.isValid())
            connections->FreeConnection(connection);
    } catch (const std::exception& e) {
        LogMsg(QStringLiteral("online: ") + MessageOf_OnlineMonitor(e));
        // Goes to the same window as the exchangers' errors, so the monitor's error callback also
        // learns of a failure outside a turn's work.
        FEvents->DoError(this, MessageOf_OnlineMonitor(e));
    }
}

void TOnlineThread::RunExchanger(TCustomExchanger* exchanger)
{
    // Tested before each exchanger, so a stop during the receive step keeps the send step from
    // beginning.
    if (exchanger == nullptr || isInterruptionRequested())
        return;
    exchanger->Execute();
    // The flag is only ever lowered here, so leftover work of the receiver is not hidden by a
    // sender with nothing to do.
    if (!exchanger->EmptyDocQueue())
        FEmptyDocQueue = false;
}

void TOnlineThread::CheckDirectoryUpdate()
{
    const QString flag = QStringLiteral("RECEIVE_DICT_UPDATER");
    if (!ParamStore() || !ParamStore()->GetPBNB(flag))
        return;
    SystemMessages().AddTypedMessage(QStringLiteral("Получено обновление справочников."), smtMessage);
    // Cleared after the message, so one setting of the flag gives one message.
    ParamStore()->SetPBNB(flag, false);
}

void TOnlineThread::WaitInterval(int milliseconds)
{
    if (isInterruptionRequested() || !FEmptyDocQueue)
        return;
    LogMsg(QString::asprintf("online: sleep %d", milliseconds));
    constexpr qint64 kDay = 24LL * 60 * 60 * 1000;
    const QTime start = Clock::now().time();
    // Kept as 64-bit milliseconds since midnight, so that an end past midnight can be recognised.
    // A start at 10:00:00 with 60000 ms gives an end at 10:01:00, handled by the first loop.
    const qint64 endMs = qint64(start.msecsSinceStartOfDay()) + milliseconds;
    auto step = [this]() {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Short steps let a stop request be noticed after about half a second instead of after the
        // whole interval.
        Pause(500);
    };
    if (endMs < kDay) {
        const QTime end = QTime::fromMSecsSinceStartOfDay(int(endMs));
        while (Clock::now().time() < end && !isInterruptionRequested())
            step();
        return;
    }
    // The end lies on the next day: wait through midnight, then up to the end.
    const QTime end = QTime::fromMSecsSinceStartOfDay(int(endMs % kDay));
    // Example: a start at 23:59:50 with 30000 ms gives 86420000, which is 20000 past the day's
    // 86400000, so the end is 00:00:20. The time is at or after the start before midnight and at
    // or before the end after it; at 00:00:21 neither holds and the wait is over.
    for (;;) {
        const QTime now = Clock::now().time();
        if (!(now >= start || now <= end) || isInterruptionRequested())
            break;
        step();
    }
}

// A true answer uses up the slot: the time is recorded here, before the request is sent, so a
// request that fails is not repeated until the next period.
bool TOnlineThread::IsRequestTime(int kind)
{
    // Both the working hours and the change of day follow Moscow time, whatever the computer's
    // zone.
    const QDateTime now = LocalToMoscowTime(Clock::now());
    const QDate today = now.date();
    const QTime timeOfDay = now.time();
    QDateTime& last = FLastRequestTime[size_t(kind)];
    // On first use and on a new day counting begins at midnight. By the opening at 09:00 already
    // 540 minutes have passed, so both kinds are due as soon as the working hours begin.
    if (!last.isValid() || last.date() < today)
        last = QDateTime(today, QTime(0, 0), now.timeZone());
    // Whole minutes, rounded down: after a request at 09:00:01, the time 09:15:00 gives 14 and is
    // refused, while 09:15:01 gives 15 and is accepted.
    const qint64 minutes = qAbs(qint64(last.time().msecsTo(timeOfDay))) / 60000;
    // Both bounds are exclusive, so exactly 09:00:00.000 and 23:00:00.000 are outside the working
    // hours.
    const bool answer =
        timeOfDay > FBeginWorkTime && timeOfDay < FEndWorkTime && minutes >= kRequestMinutes[size_t(kind)];
    if (answer)
        last = now;
    return answer;
}

void TOnlineThread::SendTimedRequests()
{
    // Evaluated after IsRequestTime has run, so an accepted request logs its own new time and a
    // refused one the time before it, 00:00:00 if there was none that day.
    auto timeText = [this](int kind) {
        return FLastRequestTime[size_t(kind)].time().toString(QStringLiteral("HH:mm:ss"));
    };
    // Interruption is tested first, so a stopping worker does not use up the slot of a request it
    // will not send.
    if (!isInterruptionRequested() && IsRequestTime(0)) {
        LogMsg(QStringLiteral("Request: start %1 msk").arg(timeText(0)));
        SendTimedRequest(TTimedRequest::trOrderState);
    } else {
        LogMsg(QStringLiteral("Request: no time (previous start %1 msk)").arg(timeText(0)));
    }
    if (ParamStore() && ParamStore()->GetPBNB(QStringLiteral("CRDDL_AUTO_PROCESS"))) {
        if (!isInterruptionRequested() && IsRequestTime(1)) {
            LogMsg(QStringLiteral("Request ping: start %1 msk").arg(timeText(1)));
            SendTimedRequest(TTimedRequest::trPing);
        } else {
            LogMsg(QStringLiteral("Request ping: no time (previous start %1 msk)").arg(timeText(1)));
        }
    }
}

// ---------------- T404ErrorHandler ----------------

bool T404ErrorHandler::Tolerates() const
{
    const qint64 elapsed = FStartDateTime.msecsTo(Clock::now());
    // With an interval of 60000 ms an error is tolerated from 90001 ms after the start; at exactly
    // 90000 it is not yet.
    return double(elapsed) > 1.5 * double(FInterval);
}

// ---------------- TOnlineMonitor ----------------

TOnlineMonitor::TOnlineMonitor()
    : FReceiverClass([]() { return std::make_unique<TOnlineReceiver>(); }),
      FSenderClass([]() { return std::make_unique<TOnlineSender>(); }),
      FExchangerEventsWaiter(std::make_unique<TExchangerEventsWaiter>()), FInterval(GetOnlineParams().Interval())
{
    FExchangerEventsWaiter->OnError = [this](TExchangeReporter* sender, const QString& text) {
        HandleExchangerError(sender, text);
    };
}

// While the worker is being awaited, FOnlineThread is already null, so HandleExchangerError
// ignores late errors; ThreadTerminated can still run and call OnStop.
TOnlineMonitor::~TOnlineMonitor()
{
    // The worker ends before the window its reports go to.
    FOnlineThread.reset();
    FExchangerEventsWaiter.reset();
}

QString TOnlineMonitor::ModeName() const
{
    return ModeDisplayName(FOperMode);
}

// Decided by the run-time type, so derived classes count too; an exchanger of neither type is left
// as it is. Activation can raise, which the catch in StartOnlineMode handles.
void TOnlineMonitor::SetupExchanger(TCustomExchanger& exchanger)
{
    if (dynamic_cast<TOnlineReceiver*>(&exchanger))
        exchanger.SetActive(FReceiverActive);
    else if (dynamic_cast<TOnlineSender*>(&exchanger))
        exchanger.SetActive(FSenderActive);
}

void TOnlineMonitor::StartOnlineMode()
{
    if (FActive) {
        LogMsgInfo(QStringLiteral("Режим \"%1\" уже запущен").arg(ModeName()));
        return;
    }
    // A worker that ended by itself stays owned until here, because ThreadTerminated just marks
    // the mode as stopped.
    FOnlineThread.reset();
    ActionLog().SetActionLogQuiet(true);
    QObject* window = FExchangerEventsWaiter->WindowHandle();
    auto thread = std::make_unique<TOnlineThread>();
    try {
        // All settings are made before start(), since the worker later reads them without a lock.
        thread->OnTerminate = [this]() { ThreadTerminated(); };
        thread->SetInterval(FInterval);
        thread->SetLockTypes(FLockType);
        thread->SetWindowHandle(window);
        if (FReceiverClass) {
            thread->SetReceiver(FReceiverClass());
            thread->Receiver()->Events().SetWindowHandle(window);
            SetupExchanger(*thread->Receiver());
        }
        if (FSenderClass) {
            thread->SetSender(FSenderClass());
            thread->Sender()->Events().SetWindowHandle(window);
            SetupExchanger(*thread->Sender());
        }
    } catch (...) {
        // Nothing runs: the protocol window speaks again.
        ActionLog().SetActionLogQuiet(false);
        throw;
    }
    // Stored before the start because HandleExchangerError drops reports while there is no owned
    // worker. A failed set-up never gets here and leaves the monitor inactive.
    FOnlineThread = std::move(thread);
    FOnlineThread->start();
    LogMsg(QStringLiteral("online: start"));
    SystemMessages().AddTypedMessage(QStringLiteral("Режим \"%1\" запущен").arg(ModeName()), smtMessage);
    if (OnStart)
        OnStart(nullptr);
    // The tolerance for -404 counts from this moment, so each new start begins a fresh period.
    F404ErrorHandler.Init(FInterval, Clock::now());
    FActive = true;
}

void TOnlineMonitor::StopOnlineMode()
{
    // Comes before the test for activity, so a stop requested after the worker ended by itself
    // still brings the protocol window back.
    ActionLog().SetActionLogQuiet(false);
    if (!FActive) {
        LogMsg(QStringLiteral("Режим \"%1\" не запущен").arg(ModeName()));
        return;
    }
    if (FOnlineThread)
        FOnlineThread->TerminateAndWait();
    // Moved out first, so the member is null while the destructor serves the remaining events and
    // a late error cannot begin another stop.
    std::unique_ptr<TOnlineThread> thread = std::move(FOnlineThread);
    thread.reset();
    FActive = false;
    if (OnStop)
        OnStop(nullptr);
}

// Runs on the main thread, both for a requested stop and when the worker ends by itself. The
// worker is blocked until this returns, so the thread object must not be destroyed here: its
// destructor would wait for a thread that is waiting for this call.
void TOnlineMonitor::ThreadTerminated()
{
    LogMsg(QStringLiteral("online: stop"));
    SystemMessages().AddTypedMessage(QStringLiteral("Режим \"%1\" остановлен").arg(ModeName()), smtMessage);
    FActive = false;
    if (OnStop)
        OnStop(nullptr);
}

// A separator after the code counts against it only when a digit follows. With the code 13, "error
// 13: denied" and "error 13." match, while "1305", "10:13" and "13.12.2026" do not. The code is
// escaped, so it is matched literally.
bool ContainsErrorCode(const QString& text, const QString& code)
{
    // Not a part of a longer number, nor of a date or a time ("13.12.2026", "10:13").
    const QRegularExpression pattern(QStringLiteral("(?<![0-9.:/])%1(?![0-9]|[.:/][0-9])")
                                         .arg(QRegularExpression::escape(code)));
    return pattern.match(text).hasMatch();
}

void TOnlineMonitor::HandleExchangerError(TExchangeReporter* sender, const QString& text)
{
    (void)sender;
    // Error reports are posted and may arrive when a stop is already under way; they are dropped
    // then.
    if (!FOnlineThread || FOnlineThread->isInterruptionRequested())
        return;
    // These two codes are shown as warnings and the mode goes on, however long it has been
    // running.
    if (ContainsErrorCode(text, QStringLiteral("405")) || ContainsErrorCode(text, QStringLiteral("13"))) {
        SystemMessages().AddTypedMessage(text, smtWarning);
        return;
    }
    // During the first one and a half intervals a -404 falls through and stops the mode like any
    // other error; later it is only a warning.
    if (text.contains(QStringLiteral("-404")) && F404ErrorHandler.Tolerates()) {
        SystemMessages().AddTypedMessage(text, smtWarning);
        return;
    }
    // The stop is completed before the exception is thrown, so whoever catches it finds the
    // monitor inactive.
    StopOnlineMode();
    throw EOnlineException(QStringLiteral("Режим \"%1\" остановлен:\n%2").arg(ModeName(), text));
}

// ---------------- TAutoIEMonitor ----------------

TAutoIEMonitor::TAutoIEMonitor()
{
    // Replaces the values the base constructor left for the background mode; the interval stays
    // the one the base has read.
    FOperMode = TZeltOperMode::omAutoIE;
    FLockType = ltAutoIE;
    // The watched folders: the import from OUTBOX is the sending exchanger,
    // the export to INBOX, SENT and REPORTS the receiving one.
    FReceiverClass = [this]() -> std::unique_ptr<TCustomExchanger> {
        // The factory runs at each start, not here, so it uses the path and options as they stand
        // then. Changing them during a run does not affect the exchanger already made.
        auto exporter = std::make_unique<TAutoExport>();
        exporter->SetExportPath(ExportPath);
        exporter->SetSkipMessagesWithError(SkipMessagesWithError);
        exporter->SetStopOnError(StopExportOnError);
        return exporter;
    };
    FSenderClass = [this]() -> std::unique_ptr<TCustomExchanger> {
        auto importer = std::make_unique<TAutoImport>();
        importer->SetImportPath(ImportPath);
        importer->SetStopOnError(StopImportOnError);
        return importer;
    };
    // Removes the base's handler, so an exchanger's error does not stop this mode unless the owner
    // installs a callback that does.
    Events().OnError = nullptr;
}

void TAutoIEMonitor::StartOnlineMode()
{
    // Checked before the base start, so a refusal leaves the monitor and the action log untouched.
    if (ReceiverActive() && SenderActive() && SeparateMode)
        throw Exception(QStringLiteral("В настройках выбран раздельный режим работы авто экспорта/импорта.\r"
                                       "Одновременный запуск экспорта и импорта в одном талве невозможен."));
    TOnlineMonitor::StartOnlineMode();
}

// ---------------- the background mode's functions ----------------

TOnlineMonitor& GetOnlineMonitor()
{
    // If the constructor raises, the pointer stays null and the next call tries again.
    if (!gMonitor)
        gMonitor = std::make_unique<TOnlineMonitor>();
    return *gMonitor;
}

bool OnlineMonitorExists()
{
    return gMonitor != nullptr;
}

void FreeOnlineMonitor()
{
    gMonitor.reset();
}

bool StartOnlineExchange()
{
    TOnlineParams& params = GetOnlineParams();
    if (params.AutoStart()) {
        const QString computer = params.Computer();
        const QString user = params.UserCode();
        const QString thisComputer = ParamStore()->GetPBNS(QStringLiteral("ComputerName"));
        const QString thisUser = ParamStore()->GetPBNS(QStringLiteral("UserName"));
        // The question appears when either name differs, ignoring case. Without automatic start
        // the mode begins with no question.
        if (computer.compare(thisComputer, Qt::CaseInsensitive) != 0
            || user.compare(thisUser, Qt::CaseInsensitive) != 0) {
            const QString question =
                QStringLiteral("Режим \"%1\"\u00A0должен запускаться автоматически\u00A0на компьютере %2 "
                               "пользователем %3.\rЗапустить режим на компьютере %4 под пользователем %5?")
                    .arg(ModeDisplayName(TZeltOperMode::omOnline), computer, user, thisComputer, thisUser);
            if (!LogMsgYesNo(question))
                return false;
        }
    }
    GetOnlineMonitor().StartOnlineMode();
    // True also when the mode was already running, where the start just shows a message; a failed
    // start leaves by exception.
    return true;
}

void StopOnlineExchange()
{
    GetOnlineMonitor().StopOnlineMode();
}

void ToggleOnlineExchange()
{
    if (GetOnlineMonitor().Active())
        GetOnlineMonitor().StopOnlineMode();
    else
        StartOnlineExchange();
}

bool IsOnlineExchangeActive()
{
    // The existence test comes before GetOnlineMonitor, so that merely asking does not create a
    // monitor.
    return GetOperMode() == TZeltOperMode::omOnline && OnlineMonitorExists() && GetOnlineMonitor().Active();
}

void AutoStartOnlineModeAtLogin()
{
    if (GetOperMode() != TZeltOperMode::omOnline)
        return;
    TOnlineParams& params = GetOnlineParams();
    if (!params.AutoStart())
        return;
    const QString user = params.UserCode();
    // On another computer or for another user this returns silently, whereas StartOnlineExchange
    // asks.
    if (user.compare(ParamStore()->GetPBNS(QStringLiteral("UserName")), Qt::CaseInsensitive) != 0
        || params.Computer().compare(ParamStore()->GetPBNS(QStringLiteral("ComputerName")), Qt::CaseInsensitive) != 0)
        return;
    if (!LogMsgYesNo(QStringLiteral("Режим \"%1\" будет запущен автоматически.\nЗапускать?")
                         .arg(ModeDisplayName(TZeltOperMode::omOnline))))
        return;
    // The permission is looked up after the user has agreed; without it the mode is not started
    // and a warning gives the reason.
    if (HasPermission(QStringLiteral("SENDRECIEVEDOCS"), GetActiveUserId(user)))
        GetOnlineMonitor().StartOnlineMode();
    else
        LogMsgWarning(QStringLiteral("У пользователя %1 нет прав на получение/отправку документов. "
                                     "Автоматический старт фонового режима невозможен.")
                          .arg(user));
}
