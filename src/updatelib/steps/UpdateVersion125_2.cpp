// Version 125.2: the repository's dictionary table of schema 3.4 made again,
// empty.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(125, 2)
{
    SetSchemaVersion(QStringLiteral("125.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v111/UPDATE_2180_DICTS_2.sql")));
}
