// Version 143.2: the exchange packages that never arrived.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(143, 2)
{
    SetSchemaVersion(QStringLiteral("143.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v143/FIX_266585.sql")));
}
