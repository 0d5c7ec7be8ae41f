-- The name of a report type in the report settings of order 97, and the flag
-- that hides a document-type code from the pick lists of the directories
-- (every code that is there stays in use).
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'O' and c.relname < 'P' or c.relname >= 'o' and c.relname < 'p'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('o97_report_config')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('report_type_code_name') and a.attnum > 0 and not a.attisdropped) then
    alter table o97_report_config add column report_type_code_name varchar(80);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'D' and c.relname < 'E' or c.relname >= 'd' and c.relname < 'e'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('doc_type_code_reference')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('in_use') and a.attnum > 0 and not a.attisdropped) then
    alter table doc_type_code_reference add column in_use varchar(1) not null
      constraint df_doc_type_code_reference_in_use default 'Y'
      constraint chk_doc_type_code_reference_in_use check (in_use in ('N', 'Y'));
  end if;
end $$
go
