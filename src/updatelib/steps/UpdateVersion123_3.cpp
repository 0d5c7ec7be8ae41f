// Version 123.3: the encumbrance-type tables in the database's own schema (the
// same script as 123.2; a database that has them there already is left alone).
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/EncumbranceTypes.h"

ZELT_VERSION_STEP(123, 3)
{
    SetSchemaVersion(QStringLiteral("123.3"), true);
    MoveEncumbranceTypesToOwnSchema();
}
