// Version 137: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(137)
{
    SetSchemaVersion(QStringLiteral("137"), true);
}
