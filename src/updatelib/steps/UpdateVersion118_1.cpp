// Version 118.1: the version stamp alone.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(118, 1)
{
    SetSchemaVersion(QStringLiteral("118.1"), true);
}
