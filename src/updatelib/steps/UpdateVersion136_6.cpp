// Version 136.6 only stamps its version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(136, 6)
{
    SetSchemaVersion(QStringLiteral("136.6"), true);
}
