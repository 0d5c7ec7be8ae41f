#include "coreui/AppFlasherU.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <thread>

namespace {

// Records what the flasher asks for; its ticks run only when the test says so.
class FakeHost : public IAppFlashHost
{
public:
    QStringList calls;
    std::function<void()> tick;
    int interval = 0;
    // Calls made on another thread than the application's.
    int offThread = 0;

    void SetHighlighted(bool on) override { record(on ? QStringLiteral("on") : QStringLiteral("off")); }
    void Beep() override { record(QStringLiteral("beep")); }
    void StartTicks(int intervalMs, std::function<void()> t) override
    {
        interval = intervalMs;
        tick = std::move(t);
        record(QStringLiteral("start"));
    }
    void StopTicks() override
    {
        tick = nullptr;
        record(QStringLiteral("stop"));
    }
    // One timer period passes.
    void Tick()
    {
        if (tick)
            tick();
    }

private:
    void record(const QString& call)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offThread;
        calls << call;
    }
};

class AppFlasherTest : public ::testing::Test
{
protected:
    void SetUp() override { SetAppFlashHost(&host); }
    void TearDown() override
    {
        StopAppFlasher();
        SetAppFlashHost(nullptr);
    }
    FakeHost host;
};

TEST_F(AppFlasherTest, FlashesEveryCycleAndBeepsWhenAsked)
{
    StartAppFlasher(false);
    ASSERT_NE(RunningAppFlasher(), nullptr);
    EXPECT_EQ(host.interval, TAppFlasher::CycleMs);
    host.Tick();
    EXPECT_EQ(host.calls, (QStringList{"on", "start", "off"}));

    // A second start only changes the beep flag.
    StartAppFlasher(true);
    host.Tick();
    EXPECT_EQ(host.calls, (QStringList{"on", "start", "off", "on", "beep"}));
}

TEST_F(AppFlasherTest, StopEndsTheCyclesAtOnceAndLeavesTheButtonNormal)
{
    StartAppFlasher(true);
    host.Tick();
    host.Tick();
    host.calls.clear();
    StopAppFlasher();
    EXPECT_EQ(RunningAppFlasher(), nullptr);
    EXPECT_EQ(host.calls, (QStringList{"stop", "off"}));
    EXPECT_FALSE(host.tick);

    // A tick that was already on its way does nothing, and a second stop is harmless.
    host.calls.clear();
    host.Tick();
    StopAppFlasher();
    EXPECT_TRUE(host.calls.isEmpty());

    // Started again, it begins afresh.
    StartAppFlasher(false);
    EXPECT_EQ(host.calls, (QStringList{"on", "start"}));
}

TEST_F(AppFlasherTest, AFlasherFreedWhileRunningStopsItsTicks)
{
    FakeHost own;
    {
        TAppFlasher flasher(own);
        flasher.Resume();
        EXPECT_TRUE(flasher.Running());
    }
    EXPECT_FALSE(own.tick);
    EXPECT_EQ(own.calls, (QStringList{"on", "start", "stop", "off"}));
}

TEST_F(AppFlasherTest, ACallFromAWorkerIsCarriedOutOnTheApplicationsThread)
{
    std::thread worker([] { StartAppFlasher(true); });
    worker.join();
    // Nothing happened on the worker, nor before the event loop runs.
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(RunningAppFlasher(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(RunningAppFlasher(), nullptr);
    EXPECT_TRUE(RunningAppFlasher()->FBeep);
    EXPECT_EQ(host.calls, (QStringList{"on", "beep", "start"}));

    // A start and a stop from a worker are carried out in their order.
    std::thread stopper([] {
        StopAppFlasher();
        StartAppFlasher(false);
        StopAppFlasher();
    });
    stopper.join();
    host.calls.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(RunningAppFlasher(), nullptr);
    EXPECT_EQ(host.calls, (QStringList{"stop", "off", "on", "start", "stop", "off"}));
    EXPECT_EQ(host.offThread, 0);
}

TEST(AppFlasherQt, TheProgramsOwnHostRunsOnTheEventLoop)
{
    SetAppFlashHost(nullptr);
    StartAppFlasher(true);
    ASSERT_NE(RunningAppFlasher(), nullptr);
    EXPECT_TRUE(RunningAppFlasher()->Running());
    StopAppFlasher();
    StopAppFlasher();
    EXPECT_EQ(RunningAppFlasher(), nullptr);
}

} // namespace
