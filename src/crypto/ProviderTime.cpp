/*
 * Takes the system zone's offset once and applies it to provider seconds to give local date-times.
 */
#include "crypto/ProviderTime.h"

#include <QTimeZone>

#include <mutex>

namespace {

std::once_flag g_biasOnce;
int g_bias = -10800;

} // namespace

void InitLdapTimeBias()
{
    std::call_once(g_biasOnce, [] {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (zone.isValid())
            g_bias = -zone.offsetFromUtc(QDateTime::currentDateTimeUtc());
    });
}

int LdapTimeBias()
{
    InitLdapTimeBias();
    return g_bias;
}

QDateTime ProviderTimeToLocal(quint32 seconds)
{
    // Subtracting a bias of -10800 adds three hours, so 0 becomes 1970-01-01 03:00; the next line
    // relabels that as local time without converting it again.
    const QDateTime shifted = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(seconds) - LdapTimeBias());
    return QDateTime(shifted.date(), shifted.time(), Qt::LocalTime);
}
