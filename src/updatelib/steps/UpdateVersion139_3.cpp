// Version 139.3: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(139, 3)
{
    SetSchemaVersion(QStringLiteral("139.3"), true);
}
