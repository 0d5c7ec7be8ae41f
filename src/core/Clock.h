#pragma once

#include <QDateTime>
#include <QTimeZone>

// The source of the current time. Code that stamps or measures time asks
// Clock::now(), so that a test can put a clock of its own in place.
class IClock
{
public:
    virtual ~IClock() = default;
    // The current local date and time.
    virtual QDateTime now() const = 0;
};

namespace Clock {
// The current local date and time of the installed clock (the system clock by default).
QDateTime now();
// Installs a clock (nullptr restores the system clock); the caller keeps ownership.
void install(const IClock* clock);

// The workstation's time zone: the installed one, else the system's (its time
// zone database, daylight time included).
QTimeZone timeZone();
// Installs a time zone (nullptr restores the system's) and returns the one it
// replaces; the caller keeps ownership.
const QTimeZone* installTimeZone(const QTimeZone* zone);
// The moment whose date and time on the workstation's clock are those of the
// value (whatever zone the value carries), in UTC; invalid for an invalid value.
QDateTime localToUtc(const QDateTime& local);
// The date and time on the workstation's clock at the moment (a value with a
// zone or offset; one without is taken as UTC), as a local value; invalid for an
// invalid value.
QDateTime utcToLocal(const QDateTime& moment);
} // namespace Clock

// A clock that stands still until it is moved; for tests.
class ManualClock : public IClock
{
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime t) { m_now = std::move(t); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock
{
public:
    explicit ScopedClock(const IClock& clock) { Clock::install(&clock); }
    ~ScopedClock() { Clock::install(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// Installs a time zone for the workstation for the lifetime of a scope, then
// restores the one before.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const QTimeZone& zone) : m_zone(zone), m_previous(Clock::installTimeZone(&m_zone)) {}
    ~ScopedTimeZone() { Clock::installTimeZone(m_previous); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QTimeZone m_zone;
    const QTimeZone* m_previous;
};
