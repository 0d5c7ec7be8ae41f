#pragma once

// What the tests of the unattended modes share: the receive run's fixture
// (the real chain's database, the provider, recorded windows and journal), a
// connection collection of the test's database for the worker, a clock the
// worker and the test may both read, short real pauses, recorded timed
// requests, and exchangers whose activation and turns a test decides.

#include "ReceiveTestSupport.h"

#include "core/Clock.h"
#include "core/data/ConnectionCollection.h"
#include "exchange/background/OnlineMonitor.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// A clock that stands still until the test moves it, safe to read from the worker.
class TSharedClock final : public IClock
{
public:
    explicit TSharedClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    void set(const QDateTime& t)
    {
        QMutexLocker lock(&m_mutex);
        m_now = t;
    }
    void advanceMs(qint64 ms)
    {
        QMutexLocker lock(&m_mutex);
        m_now = m_now.addMSecs(ms);
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};

// What the test exchangers share with the test: their turns, the backend of
// their connection, and what a turn does.
struct TProbeState
{
    std::atomic<int> receiveTurns{0};
    std::atomic<int> sendTurns{0};
    std::atomic<int> backendPid{0};
    std::atomic<bool> inReceive{false};
    std::function<void(TCustomExchanger&)> receiveWork; // on the worker
    bool failActivate = false;
};

// A receiving exchanger whose activation needs no keys and whose turn records itself.
class TProbeReceiver final : public TOnlineReceiver
{
public:
    explicit TProbeReceiver(TProbeState& state) : m_state(state) {}

protected:
    void Activate() override;
    void ExecuteEx() override;

private:
    TProbeState& m_state;
};

class TProbeSender final : public TOnlineSender
{
public:
    explicit TProbeSender(TProbeState& state) : m_state(state) {}

protected:
    void Activate() override;
    void ExecuteEx() override { ++m_state.sendTurns; }

private:
    TProbeState& m_state;
};

// A background monitor whose exchangers are the probes.
class TProbeMonitor final : public TOnlineMonitor
{
public:
    explicit TProbeMonitor(TProbeState& state);
};

class OnlineTest : public ReceiveRunTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Handles the main thread's events until the condition holds (at most a minute).
    bool WaitUntil(const std::function<bool()>& condition);
    // The rows of table locks of the three kinds the background worker holds.
    int WorkerLocks();

    TProbeState probe;
    QList<TTimedRequest> requests;
    QMutex requestsMutex;
    std::atomic<int> waits{0}; // 500 ms steps of the worker's wait begun

private:
    std::unique_ptr<TConnectionCollection> m_workerConnections;
    TConnectionCollection* m_previousConnections = nullptr;
    TOnlineSleeper m_previousSleeper;
    TTimedRequestSender m_previousRequests;
};
