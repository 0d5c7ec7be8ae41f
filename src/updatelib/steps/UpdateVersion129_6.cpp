// Version 129.6: schema 3.5 of the repository active, with its product lists.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

ZELT_VERSION_STEP(129, 6)
{
    SetSchemaVersion(QStringLiteral("129.6"), true);
    SetXmlSchemaActive(35, false);
    SetXmlSchemaActive(36, true);
    SetRepozitProductListA();
}
