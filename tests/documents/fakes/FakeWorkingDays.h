#pragma once

#include "documents/ports/WorkingDays.h"
#include "documents/transit/WorkingDayCalendar.h"
#include "ScopedPort.h"

// The program's weekday calendar, installed for the test's lifetime.
class FakeWorkingDays final : public ScopedPort<IWorkingDays, SetWorkingDays>
{
public:
    QDate NextWorkingDay(const QDate& date) override { return ::NextWorkingDay(date); }
};
