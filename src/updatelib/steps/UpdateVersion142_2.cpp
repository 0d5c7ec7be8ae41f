// Version 142.2: rights of deleted user groups go (again, as in 141.3).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(142, 2)
{
    SetSchemaVersion(QStringLiteral("142.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v141/FIX_246433.sql")));
}
