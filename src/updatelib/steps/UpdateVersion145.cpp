// Version 145: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(145)
{
    SetSchemaVersion(QStringLiteral("145"), true);
}
