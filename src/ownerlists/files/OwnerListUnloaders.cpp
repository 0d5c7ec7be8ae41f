/*
 * Links four registry names to factories for their unloader classes, so that the registry can make
 * each converter by name; each hook gets a list holding one factory.
 */
#include "ownerlists/files/OwnerListUnloaders.h"

#include "ownerlists/files/Order62Unloaders.h"
#include "ownerlists/files/Order63Unloader.h"
#include "unloaders/UnloaderTable.h"

void InstallOwnerListUnloaders()
{
    FillUnloaderHook(QStringLiteral("TORDER62v1Unloader"), {MakeUnloader<TORDER62v1Unloader>});
    FillUnloaderHook(QStringLiteral("TORDER62v2Unloader"), {MakeUnloader<TORDER62v2Unloader>});
    FillUnloaderHook(QStringLiteral("TORDER62v3Unloader"), {MakeUnloader<TORDER62v3Unloader>});
    FillUnloaderHook(QStringLiteral("TOrder63Unloader"), {MakeUnloader<TOrder63Unloader>});
}
