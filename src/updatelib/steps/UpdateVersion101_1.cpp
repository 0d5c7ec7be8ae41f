// Version 101.1: the database objects are gathered into the database's own
// schema again.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/MoveObjectsToDboSchema.h"

ZELT_VERSION_STEP(101, 1)
{
    SetSchemaVersion(QStringLiteral("101.1"), true);
    MoveObjectsToDboSchema();
}
