// Version 166: a tax-disclosure report keeps its processing status.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

ZELT_VERSION_STEP(166)
{
    SetSchemaVersion(QStringLiteral("166"), true);
    // Dropped columns stay in pg_attribute, hence the test of attisdropped, and attnum > 0 leaves
    // out system columns. Only the current schema is searched, so a table of that name elsewhere
    // does not count. If prc_status is already there, it stays as it is, whatever its width.
    ExecuteStatement(QStringLiteral(
        "do $$\n"
        "begin\n"
        "  if not exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid\n"
        "                   join pg_namespace ns on ns.oid = rel.relnamespace\n"
        "                   where lower(ns.nspname) = lower(current_schema()) and lower(rel.relname) = 'tax_disclosure_reports'\n"
        "                     and lower(att.attname) = 'prc_status' and rel.relkind in ('r', 'v', 'f', 'p')\n"
        "                     and att.attnum > 0 and not att.attisdropped) then\n"
        "    alter table tax_disclosure_reports add prc_status varchar(350) null;\n"
        "  end if;\n"
        "end $$"));
}
