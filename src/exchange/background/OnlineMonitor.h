#pragma once

#include "core/locks/ZeltLockUtil.h"
#include "exchange/OperModeUtils.h"
#include "exchange/background/Exchangers.h"

#include <QDateTime>
#include <QThread>
#include <QTime>

#include <array>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class TConnectionCollection;

// ---------------- seams of the worker ----------------

// How the worker pauses (the 100 ms between steps, the 500 ms steps of its
// wait); the default sleeps the calling thread.
using TOnlineSleeper = std::function<void(int milliseconds)>;
// Installs a sleeper (empty: the default) and returns the one before.
TOnlineSleeper SetOnlineSleeper(TOnlineSleeper sleeper);

// The collection the worker takes its own connection from: the installed
// one, else the main data module's.
TConnectionCollection* OnlineConnections();
// Installs a collection (null: the main data module's); returns the one before.
TConnectionCollection* SetOnlineConnections(TConnectionCollection* connections);

// The requests the worker sends the depository by the clock.
enum class TTimedRequest { trOrderState, trPing };
using TTimedRequestSender = std::function<void(TTimedRequest request)>;
// Installs how a timed request is sent (empty: SendDepositoryRequest)
// and returns the one before.
TTimedRequestSender SetTimedRequestSender(TTimedRequestSender sender);

// ---------------- the worker thread ----------------

// The worker of an unattended mode: on a connection of its own it takes the
// mode's lock, then the receive and send locks of its active exchangers, and
// runs turns (receive, directory-update check, send, timed requests, the
// wait) until told to stop; it gives everything back in reverse order, also
// after an exception, which it reports through its own events. Its end runs
// the termination callback on the thread of its window (the main thread).
class TOnlineThread : public QThread, public TExchangeReporter
{
public:
    TOnlineThread();
    // Makes the thread end (terminate and wait, serving the reports meanwhile)
    // and only then frees its exchangers and its events.
    ~TOnlineThread() override;

    TCustomExchanger* Receiver() const { return FReceiver.get(); }
    void SetReceiver(std::unique_ptr<TCustomExchanger> receiver) { FReceiver = std::move(receiver); }
    TCustomExchanger* Sender() const { return FSender.get(); }
    void SetSender(std::unique_ptr<TCustomExchanger> sender) { FSender = std::move(sender); }
    int Interval() const { return FInterval; }
    void SetInterval(int value) { FInterval = value; }
    void SetLockTypes(TLockTypes value) { FLockTypes = value; }
    // The window of the thread's own events and of both exchangers' events.
    void SetWindowHandle(QObject* window);
    TExchangerEvents& Events() { return *FEvents; }
    // Runs on the window's thread when the thread ends.
    std::function<void()> OnTerminate;

    // Asks the thread to end and waits for it, handling the reports and the
    // termination callback it hands to the calling thread meanwhile.
    void TerminateAndWait();

    // The steps of a turn, run by the thread (public for the tests of the clock).
    void WaitInterval(int milliseconds);
    bool IsRequestTime(int kind);
    void SendTimedRequests();
    void CheckDirectoryUpdate();
    QDateTime LastRequestTime(int kind) const { return FLastRequestTime[size_t(kind)]; }
    bool EmptyDocQueue() const { return FEmptyDocQueue; }
    void SetEmptyDocQueue(bool value) { FEmptyDocQueue = value; }

protected:
    void run() override;

private:
    void Execute();
    void RunExchanger(TCustomExchanger* exchanger);
    void Terminated();

    std::unique_ptr<TCustomExchanger> FReceiver;
    std::unique_ptr<TCustomExchanger> FSender;
    int FInterval = 0;
    std::unique_ptr<TExchangerEvents> FEvents;
    TLockTypes FLockTypes = ltOnline;
    std::array<QDateTime, 2> FLastRequestTime;
    QTime FBeginWorkTime{9, 0};
    QTime FEndWorkTime{23, 0};
    bool FEmptyDocQueue = true;
    QObject* FWindow = nullptr;
};

// Tolerates a web service's "-404" only once the mode has run for more than
// one and a half intervals.
class T404ErrorHandler
{
public:
    void Init(int interval, const QDateTime& startDateTime)
    {
        FInterval = interval;
        FStartDateTime = startDateTime;
    }
    bool Tolerates() const;

private:
    int FInterval = 0;
    QDateTime FStartDateTime;
};

// ---------------- the monitors ----------------

// Drives one unattended mode from the main thread: starts its worker with its
// exchangers, stops it, and receives the exchangers' reports.
class TOnlineMonitor
{
public:
    // Reads the interval of the background mode (a non-integer raises).
    TOnlineMonitor();
    virtual ~TOnlineMonitor();
    TOnlineMonitor(const TOnlineMonitor&) = delete;
    TOnlineMonitor& operator=(const TOnlineMonitor&) = delete;

    bool Active() const { return FActive; }
    TExchangerEventsWaiter& Events() { return *FExchangerEventsWaiter; }
    TExchangerNotifyEvent OnStart;
    TExchangerNotifyEvent OnStop;
    bool ReceiverActive() const { return FReceiverActive; }
    void SetReceiverActive(bool value) { FReceiverActive = value; }
    bool SenderActive() const { return FSenderActive; }
    void SetSenderActive(bool value) { FSenderActive = value; }
    int Interval() const { return FInterval; }
    void SetInterval(int value) { FInterval = value; }
    TZeltOperMode OperMode() const { return FOperMode; }
    // The mode's display name ("Фоновый").
    QString ModeName() const;
    // The worker of the current or last run (null when none).
    TOnlineThread* OnlineThread() const { return FOnlineThread.get(); }

    virtual void StartOnlineMode();
    void StopOnlineMode();
    // The waiter's error callback in the background mode (main thread).
    void HandleExchangerError(TExchangeReporter* sender, const QString& text);

protected:
    virtual void SetupExchanger(TCustomExchanger& exchanger);
    void ThreadTerminated();

    TCustomExchangerClass FReceiverClass;
    TCustomExchangerClass FSenderClass;
    TLockTypes FLockType = ltOnline;
    TZeltOperMode FOperMode = TZeltOperMode::omOnline;

private:
    std::unique_ptr<TOnlineThread> FOnlineThread;
    bool FActive = false;
    std::unique_ptr<TExchangerEventsWaiter> FExchangerEventsWaiter;
    bool FReceiverActive = true;
    bool FSenderActive = true;
    int FInterval = 0;
    T404ErrorHandler F404ErrorHandler;
};

// The automatic export and import through watched folders; one per open
// window of that mode, which replaces the waiter's error callback.
class TAutoIEMonitor : public TOnlineMonitor
{
public:
    TAutoIEMonitor();

    QString ImportPath;
    QString ExportPath;
    bool SkipMessagesWithError = false;
    bool StopImportOnError = false;
    bool StopExportOnError = false;
    bool SeparateMode = false;

    // Refuses a run with both sides active in the separate mode, then starts as the base does.
    void StartOnlineMode() override;
};

// ---------------- the background mode's functions (main thread) ----------------

// The one background monitor, made on first use.
TOnlineMonitor& GetOnlineMonitor();
bool OnlineMonitorExists();
// Frees the monitor (its worker stopped first); at program exit.
void FreeOnlineMonitor();
// Starts the background mode, asking first when it is set to start
// automatically on another computer or for another user; false on No.
bool StartOnlineExchange();
void StopOnlineExchange();
// Stops the mode when it runs, else StartOnlineExchange.
void ToggleOnlineExchange();
// True when the exchange mode is ONLINE and the monitor runs.
bool IsOnlineExchangeActive();
// At the main window's first showing: asks and starts the mode set to start
// automatically for this user on this computer.
void AutoStartOnlineModeAtLogin();

// True when the text holds the code as a number of its own (not a part of a
// longer number, a date or a time).
bool ContainsErrorCode(const QString& text, const QString& code);
