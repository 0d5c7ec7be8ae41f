// Version 139.2: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(139, 2)
{
    SetSchemaVersion(QStringLiteral("139.2"), true);
}
