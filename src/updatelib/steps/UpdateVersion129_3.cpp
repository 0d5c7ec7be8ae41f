// Version 129.3: groups of section types.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

// Marks the schema as 129.3, then runs one SQL script from the resources.
ZELT_VERSION_STEP(129, 3)
{
    SetSchemaVersion(QStringLiteral("129.3"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v129/UPDATE_1920_2.sql")));
}
