// Version 105.2: the request for agreement of a contract information list is
// an allowed purpose.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitRegistration.h"

ZELT_VERSION_STEP(105, 2)
{
    SetSchemaVersion(QStringLiteral("105.2"), true);
    AddRepozitAllowedAction(162, QStringLiteral("RQST"), QStringLiteral("N"), QStringLiteral("N"));
}
