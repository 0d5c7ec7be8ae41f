// Version 133.7: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(133, 7)
{
    SetSchemaVersion(QStringLiteral("133.7"), true);
}
