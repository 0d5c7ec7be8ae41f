// Version 123.5 only marks its version.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(123, 5)
{
    SetSchemaVersion(QStringLiteral("123.5"), true);
}
