// Version 57: the authority information of the DBF import table.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(57)
{
    SetSchemaVersion(QStringLiteral("57"), true);
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("AUTH_INF varchar(254)"));
}
