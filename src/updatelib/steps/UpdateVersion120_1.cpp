// Version 120.1: the repository's dictionary table made again, empty, for the
// dictionaries of format 3.2.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(120, 1)
{
    SetSchemaVersion(QStringLiteral("120.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
