// Version 109.3: codes and categories that are not shown on their own are removed; three later reports.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(109, 3)
{
    SetSchemaVersion(QStringLiteral("109.3"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/UPDATE_109_3.sql")));
}
