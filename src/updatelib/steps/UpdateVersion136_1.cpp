// Version 136.1 only stamps its version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(136, 1)
{
    SetSchemaVersion(QStringLiteral("136.1"), true);
}
