// Version 149.3: objects made outside the database's own schema are gathered
// into it.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/MoveObjectsToDboSchema.h"

ZELT_VERSION_STEP(149, 3)
{
    SetSchemaVersion(QStringLiteral("149.3"), true);
    MoveObjectsToDboSchema();
}
