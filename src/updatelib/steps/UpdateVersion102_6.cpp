// Version 102.6: one view of the repository documents in the database's own
// schema, wider swap relation codes, and the repository clients view over the
// repository's own client list.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(102, 6)
{
    SetSchemaVersion(QStringLiteral("102.6"), true);
    // One script serves every server release here: the catalog lists the views
    // of all schemas alike.
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_6_FIX.sql")));
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v102/UPDATE_1570_6.sql")));
}
