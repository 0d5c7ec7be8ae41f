#include "core/Clock.h"

#include <atomic>

namespace {
std::atomic<const IClock*> installed{nullptr};
}

QDateTime Clock::now()
{
    const IClock* clock = installed.load(std::memory_order_acquire);
    return clock ? clock->now() : QDateTime::currentDateTime();
}

void Clock::install(const IClock* clock)
{
    installed.store(clock, std::memory_order_release);
}
