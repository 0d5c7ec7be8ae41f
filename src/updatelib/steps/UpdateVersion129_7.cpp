// Version 129.7: only the version mark.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(129, 7)
{
    SetSchemaVersion(QStringLiteral("129.7"), true);
}
