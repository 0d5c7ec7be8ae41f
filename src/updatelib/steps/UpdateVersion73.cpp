// Version 73: the quantity of the owner-list import becomes a fixed-width text.
// The import table only stages one import at a time, so it is emptied and the
// column made anew; each statement must succeed (the column must be there).
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(73)
{
    SetSchemaVersion(QStringLiteral("73"), true);
    ExecuteStatement(QStringLiteral("delete from ol_tempDBF"));
    ExecuteStatement(QStringLiteral("alter table ol_tempDBF drop column QUANTITY"));
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("QUANTITY char(34)"));
}
