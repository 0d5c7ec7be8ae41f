// Version 128.4: schema 3.4 of the repository active again, with its product lists.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

ZELT_VERSION_STEP(128, 4)
{
    SetSchemaVersion(QStringLiteral("128.4"), true);
    SetXmlSchemaActive(36, false);
    SetXmlSchemaActive(35, true);
    SetRepozitProductListB();
}
