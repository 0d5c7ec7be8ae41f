// Version 146: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(146)
{
    SetSchemaVersion(QStringLiteral("146"), true);
}
