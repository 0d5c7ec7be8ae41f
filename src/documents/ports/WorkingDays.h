#pragma once

#include <QDate>

// The working-day calendar of the transit subsystem as print forms date the
// second part of a deal. That subsystem installs it at start; until then
// every call fails naming what is missing.
class IWorkingDays
{
public:
    virtual ~IWorkingDays() = default;
    // The next day, moved to the following Monday when it falls on a Saturday or Sunday.
    virtual QDate NextWorkingDay(const QDate& date) = 0;
};

IWorkingDays& WorkingDays();
// Installs the calendar (null: none) and returns the one installed before.
IWorkingDays* SetWorkingDays(IWorkingDays* days);
