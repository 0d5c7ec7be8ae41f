// Version 114.1: the repository's dictionaries made again, empty.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(114, 1)
{
    SetSchemaVersion(QStringLiteral("114.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v114/UPDATE_Z2181_DICTS_3.sql")));
}
