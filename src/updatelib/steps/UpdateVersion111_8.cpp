// Version 111.8: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(111, 8)
{
    SetSchemaVersion(QStringLiteral("111.8"), true);
}
