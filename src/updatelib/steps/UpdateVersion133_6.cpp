// Version 133.6: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(133, 6)
{
    SetSchemaVersion(QStringLiteral("133.6"), true);
}
