// Version 143.1: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(143, 1)
{
    SetSchemaVersion(QStringLiteral("143.1"), true);
}
