// Version 45 only marks the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(45)
{
    SetSchemaVersion(QStringLiteral("45"), true);
}
