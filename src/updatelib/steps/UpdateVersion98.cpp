// Version 98: read-only views of orders, reports and the status history of
// documents for programs that read the database from outside.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(98)
{
    SetSchemaVersion(QStringLiteral("98"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v98/UPDATE_RM_471.sql")));
}
