// Version 143.3: the transaction type of a payment instruction.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(143, 3)
{
    SetSchemaVersion(QStringLiteral("143.3"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v143/FIX_AUTOTEST.sql")));
}
