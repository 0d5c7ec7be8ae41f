/*
 * Moves a date to the next weekday: after a Friday, Saturday (6) gains 8 - 6 = 2 days, giving
 * Monday.
 */
#include "documents/transit/WorkingDayCalendar.h"

QDate NextWorkingDay(const QDate& date)
{
    const QDate next = date.addDays(1);
    const int weekday = next.dayOfWeek();
    return weekday > Qt::Friday ? next.addDays(Qt::Sunday + 1 - weekday) : next;
}

QDate TWeekdayCalendar::NextWorkingDay(const QDate& date)
{
    return ::NextWorkingDay(date);
}
