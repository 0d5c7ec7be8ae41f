// Version 133.9: only the version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(133, 9)
{
    SetSchemaVersion(QStringLiteral("133.9"), true);
}
