// Version 145.1: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(145, 1)
{
    SetSchemaVersion(QStringLiteral("145.1"), true);
}
