// Version 142.5: the database's objects gathered into its own schema again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/MoveObjectsToDboSchema.h"

ZELT_VERSION_STEP(142, 5)
{
    SetSchemaVersion(QStringLiteral("142.5"), true);
    MoveObjectsToDboSchema();
}
