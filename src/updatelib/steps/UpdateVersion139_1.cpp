// Version 139.1: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(139, 1)
{
    SetSchemaVersion(QStringLiteral("139.1"), true);
}
