// Version 123.2: the encumbrance-type tables in the database's own schema,
// with the rows of tables an earlier build made under another schema.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/EncumbranceTypes.h"

ZELT_VERSION_STEP(123, 2)
{
    SetSchemaVersion(QStringLiteral("123.2"), true);
    MoveEncumbranceTypesToOwnSchema();
}
