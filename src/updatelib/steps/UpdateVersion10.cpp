#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"

// The pledge transfer select of the second-edition credit formats that were
// copied from descriptor 48 before it had its own.
ZELT_VERSION_STEP(10)
{
    SetSchemaVersion(QStringLiteral("10"), true);

    for (int id : {48, 49, 52, 53, 54, 55})
        RelinkSql(id, QStringLiteral("transpawn"), QStringLiteral("transpawn_2"));
}
