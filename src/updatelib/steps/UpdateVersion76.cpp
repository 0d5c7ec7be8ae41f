// Version 76: the instrument-type name on the two registrar requests of the bank
// edition, and the quantity of the owner-list import as a variable text. The
// import table only stages one import, so it is emptied and the column made
// anew; a missing column fails the step.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(76)
{
    SetSchemaVersion(QStringLiteral("76"), true);
    AddColumn(QStringLiteral("pg_InstToDeliver"), QStringLiteral("sec_type_name varchar(80) null"));
    AddColumn(QStringLiteral("pg_ReqForStatement"), QStringLiteral("sec_type_name varchar(80) null"));
    ExecuteStatement(QStringLiteral("delete from ol_tempDBF"));
    ExecuteStatement(QStringLiteral("alter table ol_tempDBF drop column QUANTITY"));
    AddColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("QUANTITY varchar(34)"));
}
