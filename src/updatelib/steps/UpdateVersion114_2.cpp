// Version 114.2: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(114, 2)
{
    SetSchemaVersion(QStringLiteral("114.2"), true);
}
