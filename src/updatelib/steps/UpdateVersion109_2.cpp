// Version 109.2: the sort columns of the repository and report lists come with their queries.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(109, 2)
{
    SetSchemaVersion(QStringLiteral("109.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/UPDATE_109_2.sql")));
}
