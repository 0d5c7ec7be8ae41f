// Version 132.2: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(132, 2)
{
    SetSchemaVersion(QStringLiteral("132.2"), true);
}
