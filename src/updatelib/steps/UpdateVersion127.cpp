// Version 127: the allowed values of order-93 parameters and whether a
// parameter must be filled.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"

ZELT_VERSION_STEP(127)
{
    SetSchemaVersion(QStringLiteral("127"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v127/UPDATE_3256.sql")));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report93_2"));
}
