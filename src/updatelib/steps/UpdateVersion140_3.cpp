// Version 140.3: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(140, 3)
{
    SetSchemaVersion(QStringLiteral("140.3"), true);
}
