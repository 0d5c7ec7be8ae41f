// Version 123.4: settlement-place ids become bigint, and the counter of the
// encumbrance types continues after the highest id of either table.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/EncumbranceTypes.h"

ZELT_VERSION_STEP(123, 4)
{
    SetSchemaVersion(QStringLiteral("123.4"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v123/UPDATE_DB_123.sql")));
    SetEncumbranceTypeCounter();
}
