/*
 * Answers the time and the zone from two process-wide atomic pointers, with the system's in place
 * of a null one; both conversions take their zone from timeZone().
 */
#include "core/Clock.h"

#include <atomic>

namespace {
std::atomic<const IClock*> installed{nullptr};
std::atomic<const QTimeZone*> installedZone{nullptr};
} // namespace

QDateTime Clock::now()
{
    const IClock* clock = installed.load(std::memory_order_acquire);
    return clock ? clock->now() : QDateTime::currentDateTime();
}

void Clock::install(const IClock* clock)
{
    installed.store(clock, std::memory_order_release);
}

QTimeZone Clock::timeZone()
{
    const QTimeZone* zone = installedZone.load(std::memory_order_acquire);
    return zone ? *zone : QTimeZone::systemTimeZone();
}

const QTimeZone* Clock::installTimeZone(const QTimeZone* zone)
{
    return installedZone.exchange(zone, std::memory_order_acq_rel);
}

QDateTime Clock::localToUtc(const QDateTime& local)
{
    if (!local.isValid())
        return {};
    return QDateTime(local.date(), local.time(), timeZone()).toUTC();
}

QDateTime Clock::utcToLocal(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    // toTimeZone would read a Qt::LocalTime value in the system's zone, so its date and time are
    // first relabelled as UTC: 12:00 with no zone, in an installed UTC+3, ends as 15:00.
    const QDateTime instant =
        moment.timeSpec() == Qt::LocalTime ? QDateTime(moment.date(), moment.time(), Qt::UTC) : moment;
    const QDateTime there = instant.toTimeZone(timeZone());
    return QDateTime(there.date(), there.time());
}
