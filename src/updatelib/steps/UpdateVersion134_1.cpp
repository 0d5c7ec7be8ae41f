// Version 134.1: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(134, 1)
{
    SetSchemaVersion(QStringLiteral("134.1"), true);
}
