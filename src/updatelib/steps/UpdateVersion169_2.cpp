#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"

// A version of its own with nothing to change in the database.
ZELT_VERSION_STEP(169, 2)
{
    SetSchemaVersion(QStringLiteral("169.2"), true);
}
