// Version 134.4: the issuers of the securities directory and of the transfer
// agent's contracts in one numbered list.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(134, 4)
{
    SetSchemaVersion(QStringLiteral("134.4"), true);
    RunStepScript(QStringLiteral("v134/FIX_89162.sql"));
}
