// Version 147: report MS035 no longer ends a document chain.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(147)
{
    SetSchemaVersion(QStringLiteral("147"), true);
    ExecuteStatement(QStringLiteral("delete from terminal_reports where report_form = 'MS035'"));
}
