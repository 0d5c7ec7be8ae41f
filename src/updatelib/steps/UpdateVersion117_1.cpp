// Version 117.1: the schema probes made again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CheckProcedures.h"

ZELT_VERSION_STEP(117, 1)
{
    SetSchemaVersion(QStringLiteral("117.1"), true);
    RunCheckProcedureScript();
}
