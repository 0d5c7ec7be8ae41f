// Version 138.1: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(138, 1)
{
    SetSchemaVersion(QStringLiteral("138.1"), true);
}
