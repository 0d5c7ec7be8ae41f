// Version 146.1: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(146, 1)
{
    SetSchemaVersion(QStringLiteral("146.1"), true);
}
