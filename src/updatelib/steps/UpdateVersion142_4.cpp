// Version 142.4: income refund details lose their key to the refunds.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(142, 4)
{
    SetSchemaVersion(QStringLiteral("142.4"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v142/FIX_254301.sql")));
}
