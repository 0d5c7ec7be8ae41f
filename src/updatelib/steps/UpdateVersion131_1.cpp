// Version 131.1: the commodity options of message CM052 under their new names.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"

ZELT_VERSION_STEP(131, 1)
{
    SetSchemaVersion(QStringLiteral("131.1"), true);
    SetRepozitCommodityOptionsV36();
}
