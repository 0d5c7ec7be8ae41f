// Version 125.1 only marks its version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(125, 1)
{
    SetSchemaVersion(QStringLiteral("125.1"), true);
}
