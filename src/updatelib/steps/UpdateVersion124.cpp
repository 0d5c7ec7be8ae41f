// Version 124 only marks its version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(124)
{
    SetSchemaVersion(QStringLiteral("124"), true);
}
