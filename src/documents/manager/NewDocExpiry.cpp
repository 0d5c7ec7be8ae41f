/*
 * Dates new orders by the program's clock, keeping the calculated expiry day but setting its time
 * to 23:59:59.
 */
#include "documents/manager/NewDocExpiry.h"

#include "core/Clock.h"
#include "documents/lookups/OrderLookups.h"

QDate Today()
{
    return Clock::now().date();
}

QDateTime NewOrderExpiry(const QString& orderType)
{
    const QDateTime expiry = CalcOrderExpireDate(orderType, QDateTime(Today(), QTime(0, 0)));
    return QDateTime(expiry.date(), QTime(23, 59, 59));
}
