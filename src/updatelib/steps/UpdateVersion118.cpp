// Version 118: the version stamp alone.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(118)
{
    SetSchemaVersion(QStringLiteral("118"), true);
}
