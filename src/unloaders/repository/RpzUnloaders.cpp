/*
 * Supplies the registry with ten factory slots, of which only the first is filled; the position in
 * the list picks the row.
 */
#include "unloaders/repository/RpzUnloaders.h"

#include "unloaders/UnloaderTable.h"
#include "unloaders/repository/RpzRF002Unloader.h"

QVector<TUnloaderFactory> RpzUnloaderFactories()
{
    return {MakeUnloader<TrpzRF002Unloader>, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr};
}

void RegisterRpzUnloaders()
{
    FillUnloaderHook(QStringLiteral("RegisterRpzUnloaders"), RpzUnloaderFactories());
}
