// Version 140.2: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(140, 2)
{
    SetSchemaVersion(QStringLiteral("140.2"), true);
}
