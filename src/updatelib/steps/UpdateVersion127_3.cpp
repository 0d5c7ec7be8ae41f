// Version 127.3: only the version mark.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(127, 3)
{
    SetSchemaVersion(QStringLiteral("127.3"), true);
}
