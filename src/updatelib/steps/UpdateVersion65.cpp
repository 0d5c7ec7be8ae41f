// Version 65: the registrar's report on credited securities (RESTREP).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RestrReportRegistration.h"

ZELT_VERSION_STEP(65)
{
    SetSchemaVersion(QStringLiteral("65"), true);
    RegisterRestrReports();
}
