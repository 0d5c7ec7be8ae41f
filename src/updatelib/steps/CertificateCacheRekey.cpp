#include "updatelib/steps/CertificateCacheRekey.h"

#include "updatelib/UpdateContext.h"

void ClearAndRekeyCertificates()
{
    ExecuteStatement(QStringLiteral("delete from certificates"));
    ExecuteStatement(QStringLiteral(
        "do $$\n"
        "declare\n"
        "  key_length integer;\n"
        "  pk_name text;\n"
        "begin\n"
        "  select coalesce(character_maximum_length, 0) into key_length from information_schema.columns\n"
        "   where table_schema = current_schema() and table_name = 'certificates' and column_name = 'key_id';\n"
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
