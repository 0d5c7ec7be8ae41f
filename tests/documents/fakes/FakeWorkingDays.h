#pragma once

#include "documents/ports/WorkingDays.h"
#include "ScopedPort.h"

// The next day, Saturdays and Sundays moved to the Monday after.
class FakeWorkingDays final : public ScopedPort<IWorkingDays, SetWorkingDays>
{
public:
    QDate NextWorkingDay(const QDate& date) override
    {
        QDate next = date.addDays(1);
        while (next.dayOfWeek() > 5)
            next = next.addDays(1);
        return next;
    }
};
