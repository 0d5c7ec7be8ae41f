// Version 86: every table, view, procedure and function is gathered into the
// database's own schema, so that the later steps find them by their plain names.
#include "updatelib/VersionStep.h"

#include "MoveObjectsToDboSchema.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(86)
{
    SetSchemaVersion(QStringLiteral("86"), true);
    MoveObjectsToDboSchema();
}
