// Version 113.3: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(113, 3)
{
    SetSchemaVersion(QStringLiteral("113.3"), true);
}
