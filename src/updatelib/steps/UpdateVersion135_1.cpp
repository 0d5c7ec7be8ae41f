// Version 135.1 only stamps its version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(135, 1)
{
    SetSchemaVersion(QStringLiteral("135.1"), true);
}
