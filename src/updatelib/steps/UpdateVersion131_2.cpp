// Version 131.2: only the version mark.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(131, 2)
{
    SetSchemaVersion(QStringLiteral("131.2"), true);
}
