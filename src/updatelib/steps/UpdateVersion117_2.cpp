// Version 117.2: an index on the second document of document links.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(117, 2)
{
    SetSchemaVersion(QStringLiteral("117.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v117/DOC_DOC_INDEX.sql")));
}
