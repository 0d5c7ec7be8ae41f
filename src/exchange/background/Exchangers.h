#pragma once

#include "exchange/receivers/DocReceivers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class TDocumentCollection;
class TExchangerEventsWaiter;

// Whatever reports through an events object: an exchanger or the worker thread.
class TExchangeReporter
{
public:
    virtual ~TExchangeReporter() = default;
};

// The callbacks of the reports; the first argument is always the reporting object.
using TExchangerErrorEvent = std::function<void(TExchangeReporter* sender, const QString& ErrorMessage)>;
using TExchangerLogEvent = std::function<void(TExchangeReporter* sender, const QString& LogMessage)>;
using TExchangerProcessedEvent = std::function<void(TExchangeReporter* sender, int ProcessedObjectCount)>;
using TExchangerNotifyEvent = std::function<void(TExchangeReporter* sender)>;

// The numbers of the five reports as the hidden window of the main thread receives them.
constexpr int WM_EXCH_START = 1095;
constexpr int WM_EXCH_STOP = 1096;
constexpr int WM_EXCH_ERROR = 1097;
constexpr int WM_EXCH_PROCESSED = 1098;
constexpr int WM_EXCH_LOG = 1099;

// The reports of an exchanger (or of the worker thread). Each report first
// calls its callback on the calling thread, then, when a window is set, hands
// the report to that window: start, stop, processed and log are sent (the
// caller waits until the window's thread has handled them), the error is
// posted with a copy of its text that the message owns, so that a failing
// worker never waits for the main thread.
class TExchangerEvents
{
public:
    virtual ~TExchangerEvents() = default;

    void DoStart(TExchangeReporter* Sender);
    virtual void DoStop(TExchangeReporter* Sender);
    virtual void DoError(TExchangeReporter* Sender, const QString& ErrorMessage);
    virtual void DoProcessed(TExchangeReporter* Sender, int ProcessedObjectCount);
    virtual void DoLog(TExchangeReporter* Sender, const QString& LogMessage);

    TExchangerNotifyEvent OnStart;
    TExchangerNotifyEvent OnStop;
    TExchangerErrorEvent OnError;
    TExchangerProcessedEvent OnProcessed;
    TExchangerLogEvent OnLog;

    // The hidden window the reports go to (null: none).
    void SetWindowHandle(QObject* window) { FWindowHandle = window; }

private:
    void Send(int message, TExchangeReporter* sender, int count, const QString& text);

    QObject* FWindowHandle = nullptr;
};

// The events of a monitor: a hidden window of the constructing thread (the
// main thread) receives the reports of the worker's exchangers and calls this
// object's callbacks there, pausing 50 ms after each report. Its own window
// handle of the base stays unset, so its own reports only call the callbacks.
class TExchangerEventsWaiter : public TExchangerEvents
{
public:
    TExchangerEventsWaiter();
    ~TExchangerEventsWaiter() override;
    TExchangerEventsWaiter(const TExchangerEventsWaiter&) = delete;
    TExchangerEventsWaiter& operator=(const TExchangerEventsWaiter&) = delete;

    // The hidden window, for the exchangers' events.
    QObject* WindowHandle() const { return FWindow; }
    // Handles one report on the window's thread: the numbers 1095 to 1099
    // reach the matching report operation (the text of an error is the
    // message's own), any other number nothing; then the pause.
    void WndProc(int message, TExchangeReporter* sender, int count, const QString& text);

private:
    QObject* FWindow;
};

// One unit of work of an unattended mode, run once per turn by the worker thread.
class TCustomExchanger : public TExchangeReporter
{
public:
    TCustomExchanger();
    ~TCustomExchanger() override;
    TCustomExchanger(const TCustomExchanger&) = delete;
    TCustomExchanger& operator=(const TCustomExchanger&) = delete;

    TExchangerEvents& Events() { return *FExchangerEvents; }
    bool Active() const { return FActive; }
    // Activate (true) or Deactivate (false) when the value changes, then
    // stores it; a failing Activate leaves the exchanger inactive and raises.
    void SetActive(bool value);
    bool StopOnError() const { return FStopOnError; }
    void SetStopOnError(bool value) { FStopOnError = value; }
    // False after a turn that left work over: the next turn follows at once.
    bool EmptyDocQueue() const { return FEmptyDocQueue; }

    // One turn: nothing when inactive; else start, the work (an exception
    // becomes one error report), stop.
    void Execute();

protected:
    // The work of one turn.
    virtual void ExecuteEx() = 0;
    // Brings the crypto facade fully up, the depository's and own keys checked.
    virtual void Activate();
    virtual void Deactivate() {}

    bool FEmptyDocQueue = true;

private:
    std::unique_ptr<TExchangerEvents> FExchangerEvents;
    bool FActive = false;
    bool FStopOnError = true;
};

// How a monitor makes its exchangers.
using TCustomExchangerClass = std::function<std::unique_ptr<TCustomExchanger>()>;

// The background send turn: the documents ready for sending over the configured channel.
class TOnlineSender : public TCustomExchanger
{
public:
    TOnlineSender();
    ~TOnlineSender() override;

protected:
    void ExecuteEx() override;

private:
    std::unique_ptr<TDocumentCollection> FDocToSend;
    QStringList FFileList;
};

// The background receive turn: what the depository sent over the configured channel.
class TOnlineReceiver : public TCustomExchanger
{
public:
    // The package of the last error of one received message.
    const TPackageInfo& LastProcessedPackageInfo() const { return FLastProcessedPackageInfo; }
    // The receive run's handler of an error of one message.
    void HandleReceiveError(TOrderReceiver& Sender, const QString& ErrorMessage);

protected:
    void ExecuteEx() override;

private:
    TPackageInfo FLastProcessedPackageInfo;
};
