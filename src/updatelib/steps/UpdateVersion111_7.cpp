// Version 111.7: the repository's dictionaries made again, empty.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(111, 7)
{
    SetSchemaVersion(QStringLiteral("111.7"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
