// Version 138.3: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(138, 3)
{
    SetSchemaVersion(QStringLiteral("138.3"), true);
}
