// Version 127.1: only the version mark.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(127, 1)
{
    SetSchemaVersion(QStringLiteral("127.1"), true);
}
