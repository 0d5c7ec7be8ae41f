// Version 153.3: the registration number of a notice in the owner lists takes
// 25 characters; a longer column keeps its length.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(153, 3)
{
    SetSchemaVersion(QStringLiteral("153.3"), true);
    SetNVarCharColumnLength(QStringLiteral("ol_advice"), QStringLiteral("ab_reg_no"), 25, true);
}
