// Version 113.5: the narrative of a block type in an instruction to deliver.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(113, 5)
{
    SetSchemaVersion(QStringLiteral("113.5"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v113/UPDATE_RM_1085.sql")));
}
