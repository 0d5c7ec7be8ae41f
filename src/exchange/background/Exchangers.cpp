/*
 * Runs send and receive turns and carries their progress reports to listeners, across threads
 * where needed. Execute brackets the virtual ExecuteEx with start and stop reports and turns a
 * standard exception into an error report. Each report first calls the handler set on the events
 * object, in the calling thread, and then goes through Send to the hidden window, whose thread
 * runs the waiter's WndProc. An exchanger must be active before Execute does anything, and the
 * senders and receivers it uses are looked up anew each turn.
 */
#include "exchange/background/Exchangers.h"

#include "core/settings/ParamStores.h"
#include "crypto/CryptoManager.h"
#include "documents/rows/DocumentCollection.h"
#include "exchange/senders/DocSenders.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace {

// The hidden window of the main thread: a plain object of that thread whose
// queued calls carry the reports to its waiter.
class THiddenWindow final : public QObject
{
public:
    explicit THiddenWindow(TExchangerEventsWaiter* owner) : Owner(owner) {}
    TExchangerEventsWaiter* Owner;
};

QString ExchangeMethod()
{
    // Without a parameter store the method is empty; here it only fills the messages about a
    // missing channel.
    return ParamStore() ? ParamStore()->GetPBNS(QStringLiteral("ExchangeMethod")) : QString();
}

} // namespace

// ---------------- TExchangerEvents ----------------

void TExchangerEvents::DoStart(TExchangeReporter* Sender)
{
    if (OnStart)
        OnStart(Sender);
    Send(WM_EXCH_START, Sender, 0, QString());
}

void TExchangerEvents::DoStop(TExchangeReporter* Sender)
{
    if (OnStop)
        OnStop(Sender);
    Send(WM_EXCH_STOP, Sender, 0, QString());
}

void TExchangerEvents::DoError(TExchangeReporter* Sender, const QString& ErrorMessage)
{
    if (OnError)
        OnError(Sender, ErrorMessage);
    Send(WM_EXCH_ERROR, Sender, 0, ErrorMessage);
}

void TExchangerEvents::DoProcessed(TExchangeReporter* Sender, int ProcessedObjectCount)
{
    if (OnProcessed)
        OnProcessed(Sender, ProcessedObjectCount);
    Send(WM_EXCH_PROCESSED, Sender, ProcessedObjectCount, QString());
}

void TExchangerEvents::DoLog(TExchangeReporter* Sender, const QString& LogMessage)
{
    if (OnLog)
        OnLog(Sender, LogMessage);
    Send(WM_EXCH_LOG, Sender, 0, LogMessage);
}

void TExchangerEvents::Send(int message, TExchangeReporter* sender, int count, const QString& text)
{
    // The handle is untyped and the cast unchecked: it must be null or point to a THiddenWindow.
    // Null means that nobody waits, and the report ends with the handler.
    auto* window = static_cast<THiddenWindow*>(FWindowHandle);
    if (window == nullptr)
        return;
    // The error's text is a copy the queued call owns: the worker may free
    // whatever it held before the main thread takes the report.
    if (message == WM_EXCH_ERROR) {
        // Only the text is copied, the sender travels as a bare pointer, so the exchanger has to
        // exist until the report is delivered. The error is queued even when raised in the
        // window's own thread.
        QMetaObject::invokeMethod(
            window, [window, message, sender, text]() { window->Owner->WndProc(message, sender, 0, text); },
            Qt::QueuedConnection);
        return;
    }
    // A blocking call queued to the current thread would wait for itself forever, so the report is
    // delivered directly.
    if (window->thread() == QThread::currentThread()) {
        window->Owner->WndProc(message, sender, count, text);
        return;
    }
    // The text may be captured by reference because the worker stands still until the lambda has
    // run. The window's thread must be processing events, or the worker hangs here.
    QMetaObject::invokeMethod(
        window, [window, message, sender, count, &text]() { window->Owner->WndProc(message, sender, count, text); },
        Qt::BlockingQueuedConnection);
}

// ---------------- TExchangerEventsWaiter ----------------

TExchangerEventsWaiter::TExchangerEventsWaiter() : FWindow(new THiddenWindow(this)) {}

TExchangerEventsWaiter::~TExchangerEventsWaiter()
{
    // Destroying the object also drops the calls still queued for it, so none reaches a waiter
    // that is gone.
    delete FWindow;
}

void TExchangerEventsWaiter::WndProc(int message, TExchangeReporter* sender, int count, const QString& text)
{
    // A send turn with documents makes four reports (start, log, processed, stop), so the pause
    // below adds 4 * 50 = 200 ms to it when a window is attached.
    switch (message) {
    case WM_EXCH_START:
        DoStart(sender);
        break;
    case WM_EXCH_STOP:
        DoStop(sender);
        break;
    case WM_EXCH_ERROR:
        DoError(sender, text);
        break;
    case WM_EXCH_PROCESSED:
        DoProcessed(sender, count);
        break;
    case WM_EXCH_LOG:
        DoLog(sender, text);
        break;
    default:
        break;
    }
    // Each report costs the main thread (and a waiting worker) this pause, which
    // bounds how fast a worker can flood the window.
    QThread::msleep(50);
}

// ---------------- TCustomExchanger ----------------

TCustomExchanger::TCustomExchanger() : FExchangerEvents(std::make_unique<TExchangerEvents>()) {}

TCustomExchanger::~TCustomExchanger() = default;

void TCustomExchanger::SetActive(bool value)
{
    // Setting the same value again is ignored, so Activate and Deactivate run once per change.
    if (value == FActive)
        return;
    if (value)
        Activate();
    else
        Deactivate();
    // Assigned last: when Activate raises, the exchanger stays inactive and can be switched on
    // again.
    FActive = value;
}

void TCustomExchanger::Activate()
{
    TCryptoManager::Instance().InitializeFull(true);
}

void TCustomExchanger::Execute()
{
    // Reset even for an inactive exchanger, before the check below.
    FEmptyDocQueue = true;
    if (!FActive)
        return;
    Events().DoStart(this);
    try {
        ExecuteEx();
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        Events().DoError(this, own ? own->message() : QString::fromUtf8(e.what()));
    }
    // Sent after an error report as well, and also when ExecuteEx has switched the exchanger off,
    // because FActive is tested only at the start.
    Events().DoStop(this);
}

// ---------------- TOnlineSender ----------------

TOnlineSender::TOnlineSender() : FDocToSend(std::make_unique<TDocumentCollection>()) {}

TOnlineSender::~TOnlineSender() = default;

void TOnlineSender::ExecuteEx()
{
    TOrderSender* sender = FindSenderForExchangeMethod();
    // The exception ends in Execute, which reports it as an error of this turn.
    if (sender == nullptr)
        throw Exception(QStringLiteral("Не найден канал отправки для способа обмена \"%1\"").arg(ExchangeMethod()));
    CollectDocsReadyToSend(*FDocToSend);
    // An empty turn gives just the start and stop reports, with no log or count.
    if (FDocToSend->Count() == 0)
        return;
    // The list is a member and would otherwise still hold the files of the previous turn.
    FFileList.clear();
    sender->PrepareSenderAndSend(*FDocToSend, FFileList, false, true, true);
    // This is the size of the collection after sending, not a figure returned by the sender.
    const int count = FDocToSend->Count();
    Events().DoLog(this, QString::asprintf("PrepareSenderAndSend: ProcessedPackagesCount=%d", count));
    Events().DoProcessed(this, count);
}

// ---------------- TOnlineReceiver ----------------

void TOnlineReceiver::ExecuteEx()
{
    TOrderReceiver* receiver = FindReceiverForExchangeMethod();
    if (receiver == nullptr)
        throw Exception(QStringLiteral("Не найден канал получения для способа обмена \"%1\"").arg(ExchangeMethod()));
    // The receiver is the process's: what this turn sets on it is given back
    // afterwards, so that a later receive run of the user is not taken for an
    // unattended one.
    const bool automaticMode = receiver->AutomaticMode();
    const bool stopOnError = receiver->StopOnError();
    auto restore = [&]() {
        // The handler captures this exchanger, so it must not stay on the shared receiver after
        // the turn. It is cleared, while the two flags get their former values back.
        receiver->OnReceiveMessageError = nullptr;
        receiver->SetAutomaticMode(automaticMode);
        receiver->SetStopOnError(stopOnError);
    };
    receiver->SetAutomaticMode(true);
    receiver->SetStopOnError(StopOnError());
    receiver->OnReceiveMessageError = [this](TOrderReceiver& sender, const QString& text) {
        HandleReceiveError(sender, text);
    };
    try {
        receiver->ReceiveDocs();
    } catch (...) {
        // Restored on failure too, then passed on so that Execute can report the error.
        restore();
        throw;
    }
    restore();
    const int count = receiver->ProcessedPackagesCount();
    Events().DoLog(this, QString::asprintf("ReceiveDocs: ProcessedPackagesCount=%d", count));
    Events().DoProcessed(this, count);
}

void TOnlineReceiver::HandleReceiveError(TOrderReceiver& Sender, const QString& ErrorMessage)
{
    // Stored before the error is reported, so a handler of that report already finds the package
    // concerned.
    FLastProcessedPackageInfo = Sender.LastProcessedPackageInfo();
    // Switches the exchanger off from within its own running turn: later Execute calls return at
    // once, while this one still finishes with its stop report.
    if (StopOnError())
        SetActive(false);
    Events().DoError(this, ErrorMessage);
}
