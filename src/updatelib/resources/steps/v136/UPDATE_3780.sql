-- A matching remembers the report that confirmed it.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'M' and c.relname < 'N' or c.relname >= 'm' and c.relname < 'n'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('matching')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('report_doc_id') and a.attnum > 0 and not a.attisdropped) then
    alter table matching add column report_doc_id integer null;
  end if;
end $$
go
