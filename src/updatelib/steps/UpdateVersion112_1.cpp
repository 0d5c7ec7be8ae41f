// Version 112.1: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(112, 1)
{
    SetSchemaVersion(QStringLiteral("112.1"), true);
}
