// Version 132.3: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(132, 3)
{
    SetSchemaVersion(QStringLiteral("132.3"), true);
}
