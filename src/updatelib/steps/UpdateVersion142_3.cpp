// Version 142.3: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(142, 3)
{
    SetSchemaVersion(QStringLiteral("142.3"), true);
}
