// Version 133.11: amendments to CM003 as well.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RepozitEventModelLinks.h"

// Adds one more relation to the amendment model that step 133.10 creates, so it must run after it.
ZELT_VERSION_STEP(133, 11)
{
    SetSchemaVersion(QStringLiteral("133.11"), true);
    RelateEventModelToOrderType(QStringLiteral("kvbext:reportAmendment"), QStringLiteral("CM003"));
}
