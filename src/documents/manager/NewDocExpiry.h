#pragma once

#include <QDateTime>
#include <QString>

// The moments a new or copied order is stamped with.

// Today by the program's clock.
QDate Today();
// The last moment an order of the type made today is valid: today plus the
// type's period minus one day at 23:59:59, never before today.
QDateTime NewOrderExpiry(const QString& orderType);
