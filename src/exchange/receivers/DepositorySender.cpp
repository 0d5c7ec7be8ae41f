#include "exchange/receivers/DepositorySender.h"

#include <QStringList>

bool IsDepositorySender(const QString& Address, const QString& KVBAddress, const QString& AddKVBAddress)
{
    // A mail without a sender is nobody's, even when no address is set.
    if (Address.trimmed().isEmpty())
        return false;
    if (Address.compare(KVBAddress, Qt::CaseInsensitive) == 0)
        return true;
    if (AddKVBAddress.isEmpty())
        return false;
    for (const QString& part : AddKVBAddress.split(QLatin1Char(';')))
        if (Address.compare(part.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
