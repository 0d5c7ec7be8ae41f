#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"

// A version of its own with nothing to change in the database.
ZELT_VERSION_STEP(163)
{
    SetSchemaVersion(QStringLiteral("163"), true);
}
