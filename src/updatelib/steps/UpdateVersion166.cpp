// Version 166: a tax-disclosure report keeps its processing status.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(166)
{
    SetSchemaVersion(QStringLiteral("166"), true);
    ExecuteStatement(QStringLiteral(
        "do $$\n"
        "begin\n"
        "  if not exists (select 1 from information_schema.columns\n"
        "                 where lower(table_schema) = lower(current_schema()) and lower(table_name) = 'tax_disclosure_reports'\n"
        "                   and lower(column_name) = 'prc_status') then\n"
        "    alter table tax_disclosure_reports add prc_status varchar(350) null;\n"
        "  end if;\n"
        "end $$"));
}
