// Version 113.2: the repository's dictionaries made again, empty.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(113, 2)
{
    SetSchemaVersion(QStringLiteral("113.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
