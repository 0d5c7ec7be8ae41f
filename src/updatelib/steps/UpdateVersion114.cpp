// Version 114: the repository's dictionaries made again, empty.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(114)
{
    SetSchemaVersion(QStringLiteral("114"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
