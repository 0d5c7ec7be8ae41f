// Version 146.2: report MS218 in the depository's reports category.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Repozit2Messages.h"

ZELT_VERSION_STEP(146, 2)
{
    SetSchemaVersion(QStringLiteral("146.2"), true);
    AddDocTypeRights(QStringLiteral("REPORT"), QStringLiteral("MS218"), QStringLiteral("kvbReports"));
}
