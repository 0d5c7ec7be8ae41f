// Version 72: the owner-list import table takes the tax exemption of an owner
// and the document that grounds it.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(72)
{
    SetSchemaVersion(QStringLiteral("72"), true);
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("tax_exempt char(1)"));
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("tax_doc varchar(60)"));
}
