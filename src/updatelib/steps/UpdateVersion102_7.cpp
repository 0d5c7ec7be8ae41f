// Version 102.7: the stamp only.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(102, 7)
{
    SetSchemaVersion(QStringLiteral("102.7"), true);
}
