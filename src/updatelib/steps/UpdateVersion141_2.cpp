// Version 141.2: only the version stamp.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(141, 2)
{
    SetSchemaVersion(QStringLiteral("141.2"), true);
}
