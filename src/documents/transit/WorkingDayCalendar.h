#pragma once

#include "documents/ports/WorkingDays.h"

#include <QDate>

// The day after the date; a Saturday or Sunday moves to the following Monday.
// Holidays are not kept: every weekday is a working day.
QDate NextWorkingDay(const QDate& date);

// The calendar the program installs behind the working-days port.
class TWeekdayCalendar final : public IWorkingDays
{
public:
    QDate NextWorkingDay(const QDate& date) override;
};
