// Version 135.3: the index of the trade repository's clients by code and flag.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(135, 3)
{
    SetSchemaVersion(QStringLiteral("135.3"), true);
    RunStepScript(QStringLiteral("v135/FIX_113492.sql"));
}
