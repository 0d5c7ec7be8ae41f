// Version 142: the database's objects gathered into its own schema.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/MoveObjectsToDboSchema.h"

ZELT_VERSION_STEP(142)
{
    SetSchemaVersion(QStringLiteral("142"), true);
    MoveObjectsToDboSchema();
}
