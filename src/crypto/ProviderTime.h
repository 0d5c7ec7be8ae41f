#pragma once

#include <QDateTime>

// The provider's times (seconds since 1970-01-01 UTC) shown as local time. The
// shift between the two, the time-zone bias, is taken once per process from
// the time-zone database, as the system's clock stood then.

// Takes the bias from the system's time zone (once; later calls keep it).
void InitLdapTimeBias();
// The bias in seconds: UTC minus local time (-10800 for Moscow).
int LdapTimeBias();
// The local date and time of a provider time: the UTC time minus the bias.
QDateTime ProviderTimeToLocal(quint32 seconds);
