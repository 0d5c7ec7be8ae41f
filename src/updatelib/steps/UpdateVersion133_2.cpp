// Version 133.2: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(133, 2)
{
    SetSchemaVersion(QStringLiteral("133.2"), true);
}
