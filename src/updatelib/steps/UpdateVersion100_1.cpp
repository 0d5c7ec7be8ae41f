// Version 100.1: the base number of the transfer order 10 takes 25 characters.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(100, 1)
{
    SetSchemaVersion(QStringLiteral("100.1"), true);
    // Only a shorter column grows; one of 25 characters or more stays as it is.
    SetNVarCharColumnLength(QStringLiteral("order10"), QStringLiteral("based_numb"), 25, true);
}
