// Version 129.1: the bank accounts of order 90/ECS are found by document.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(129, 1)
{
    SetSchemaVersion(QStringLiteral("129.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v129/UPDATE_1920_1.sql")));
}
