// Version 105: the repository's contract information list registered again
// (the routine of version 103.1 rewrites the category columns and keeps the rest).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"

ZELT_VERSION_STEP(105)
{
    SetSchemaVersion(QStringLiteral("105"), true);
    RegisterRepozitContractInfoList();
}
