// Version 134.3: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(134, 3)
{
    SetSchemaVersion(QStringLiteral("134.3"), true);
}
