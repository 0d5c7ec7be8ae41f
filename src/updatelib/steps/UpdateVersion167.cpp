// Version 167: the number of an order's base document takes 35 characters; a
// longer column keeps its length.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(167)
{
    SetSchemaVersion(QStringLiteral("167"), true);
    SetNVarCharColumnLength(QStringLiteral("order_doc_bases"), QStringLiteral("ddoc_num"), 35, true);
}
