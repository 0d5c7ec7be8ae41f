// Version 115.1: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(115, 1)
{
    SetSchemaVersion(QStringLiteral("115.1"), true);
}
