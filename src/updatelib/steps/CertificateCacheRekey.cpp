/*
 * Empties the certificates table and, where key_id is too short, widens it and rebuilds the
 * primary key over key_id and person_code.
 */
#include "updatelib/steps/CertificateCacheRekey.h"

#include "updatelib/UpdateContext.h"

void ClearAndRekeyCertificates()
{
    // Runs on every call, whatever the column length, and leaves no rows that could break the new
    // type or key.
    ExecuteStatement(QStringLiteral("delete from certificates"));
    // A length of 20 is rebuilt as varchar(32); at 32 or more nothing changes, so a repeat is
    // harmless to the schema. A type without a length limit counts as 0 and is rebuilt too.
    ExecuteStatement(QStringLiteral(
        "do $$\n"
        "declare\n"
        "  key_length integer;\n"
        "  pk_name text;\n"
        "begin\n"
        "  select coalesce(information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),\n"
        "                                                        information_schema._pg_truetypmod(att.*, typ.*)), 0)\n"
        "    into key_length\n"
        "    from pg_attribute att join pg_class rel on rel.oid = att.attrelid\n"
        "      join pg_namespace ns on ns.oid = rel.relnamespace join pg_type typ on typ.oid = att.atttypid\n"
        "   where ns.nspname = current_schema() and rel.relname = 'certificates' and att.attname = 'key_id'\n"
        "     and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped;\n"
        "  if key_length < 32 then\n"
        "    select c.conname into pk_name from pg_constraint c\n"
        "     where c.conrelid = 'certificates'::regclass and c.contype = 'p';\n"
        "    if pk_name is not null then\n"
        "      execute format('alter table certificates drop constraint %I', pk_name);\n"
        "    end if;\n"
        "    alter table certificates alter column key_id type varchar(32);\n"
        "    alter table certificates alter column key_id set not null;\n"
        "    alter table certificates add constraint pk_certificates primary key (key_id, person_code);\n"
        "  end if;\n"
        "end $$"));
}
