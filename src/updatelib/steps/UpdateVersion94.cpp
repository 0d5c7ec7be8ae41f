// Version 94: the REPO agreement (descriptor 312) has no body table.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CheckProcedures.h"

ZELT_VERSION_STEP(94)
{
    SetSchemaVersion(QStringLiteral("94"), true);
    RunCheckProcedureScript();
    ExecuteStatement(QStringLiteral("update order_descriptors set body_table = null where order_desc_id = 312"));
}
