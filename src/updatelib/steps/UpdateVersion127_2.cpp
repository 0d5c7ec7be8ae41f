// Version 127.2: the LEI, SNILS and not-reported mark of repository clients.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(127, 2)
{
    SetSchemaVersion(QStringLiteral("127.2"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v127/UPDATE_3391.sql")));
}
