// Version 128.2: only the version mark.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(128, 2)
{
    SetSchemaVersion(QStringLiteral("128.2"), true);
}
