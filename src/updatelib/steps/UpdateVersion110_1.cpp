// Version 110.1: accepting and sending becomes an action of the exchange
// groups; the administrators' group keeps only the administration actions.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(110, 1)
{
    SetSchemaVersion(QStringLiteral("110.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v110/UPDATE_RM_893.sql")));
}
