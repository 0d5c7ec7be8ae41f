// Version 141.3: the former module of trade-repository participants goes with
// its group, directory and categories; rights of deleted groups go.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(141, 3)
{
    SetSchemaVersion(QStringLiteral("141.3"), true);
    ExecuteStatement(LoadScriptResource(QStringLiteral("steps/v141/UPDATE_4559.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v141/FIX_246433.sql")));
}
