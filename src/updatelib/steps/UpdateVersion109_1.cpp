// Version 109.1: the repository questionnaires of the contract kinds as document codes of their own.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(109, 1)
{
    SetSchemaVersion(QStringLiteral("109.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v109/UPDATE_109_1.sql")));
}
