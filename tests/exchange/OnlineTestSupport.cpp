/*
 * Puts a test in charge of the background worker's surroundings: its exchangers, its database
 * connections, its pauses and the timed requests it would send. SetUp swaps these in after the
 * base fixture is ready and keeps the former ones, which TearDown puts back once the monitor is
 * gone. The probe turns write to the shared probe state, which the test polls through WaitUntil
 * while the main thread's events keep being handled.
 */
#include "OnlineTestSupport.h"

#include "core/data/DBLib.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

void TProbeReceiver::Activate()
{
    if (m_state.failActivate)
        throw Exception(QStringLiteral("Ключи депозитария не найдены"));
}

void TProbeReceiver::ExecuteEx()
{
    m_state.inReceive = true;
    m_state.backendPid = GetParamValue(QStringLiteral("select pg_backend_pid()"), {}).toInt();
    if (m_state.receiveWork)
        m_state.receiveWork(*this);
    ++m_state.receiveTurns;
}

void TProbeSender::Activate()
{
    if (m_state.failActivate)
        throw Exception(QStringLiteral("Ключи депозитария не найдены"));
}

TProbeMonitor::TProbeMonitor(TProbeState& state)
{
    FReceiverClass = [&state]() { return std::make_unique<TProbeReceiver>(state); };
    FSenderClass = [&state]() { return std::make_unique<TProbeSender>(state); };
}

void OnlineTest::SetUp()
{
    ReceiveRunTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    m_workerConnections = std::make_unique<TConnectionCollection>(db());
    m_previousConnections = SetOnlineConnections(m_workerConnections.get());
    // Short real pauses: the worker's clock decides how long it waits.
    m_previousSleeper = SetOnlineSleeper([this](int ms) {
        // Only steps of exactly 500 ms count; the real pause is at most 5 ms, whatever was asked
        // for.
        if (ms == 500)
            ++waits;
        QThread::msleep(ulong(qMin(ms, 5)));
    });
    m_previousRequests = SetTimedRequestSender([this](TTimedRequest request) {
        QMutexLocker lock(&requestsMutex);
        requests << request;
    });
}

void OnlineTest::TearDown()
{
    FreeOnlineMonitor();
    // Null when SetUp left early: nothing was swapped then, so nothing is put back.
    if (m_workerConnections) {
        SetTimedRequestSender(m_previousRequests);
        SetOnlineSleeper(m_previousSleeper);
        SetOnlineConnections(m_previousConnections);
        m_workerConnections.reset();
    }
    ReceiveRunTest::TearDown();
}

bool OnlineTest::WaitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

int OnlineTest::WorkerLocks()
{
    return Scalar(QStringLiteral("select count(*) from locks where lock_type in ('ONLINE', 'ONLINE_RCV', 'ONLINE_SEND')"))
        .toInt();
}
