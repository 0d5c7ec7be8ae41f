// Version 128.3: only the version mark.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(128, 3)
{
    SetSchemaVersion(QStringLiteral("128.3"), true);
}
