// Version 114.3: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(114, 3)
{
    SetSchemaVersion(QStringLiteral("114.3"), true);
}
