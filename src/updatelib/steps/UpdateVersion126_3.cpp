// Version 126.3: the print form of order 19 for the new report engine.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(126, 3)
{
    SetSchemaVersion(QStringLiteral("126.3"), true);
    ExecuteStatementFmt(QStringLiteral("update rpt_templates set version_cr = '%s' where print_form_id = %d"),
                        {QStringLiteral("11"), 88});
}
