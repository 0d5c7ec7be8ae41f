// Version 181.1: the sender and receiver names of the Federal Treasury's
// transit documents take 150 characters. Each column shorter than that is
// widened on its own, so a column of 60 to 149 characters is widened too; a
// longer one keeps its length.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(181, 1)
{
    SetSchemaVersion(QStringLiteral("181.1"), true);
    for (const char* column : {"sender_name", "receiver_name"})
        SetNVarCharColumnLength(QStringLiteral("tranzit_4fkotch"), QString::fromLatin1(column), 150, true);
}
