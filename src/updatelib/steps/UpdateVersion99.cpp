// Version 99 changes nothing but the stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(99)
{
    SetSchemaVersion(QStringLiteral("99"), true);
}
