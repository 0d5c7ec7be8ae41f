// Version 131: version 3.6 of the repository schema becomes the active one.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

ZELT_VERSION_STEP(131)
{
    SetSchemaVersion(QStringLiteral("131"), true);
    SetXmlSchemaActive(36, false);
    SetXmlSchemaActive(37, true);
}
