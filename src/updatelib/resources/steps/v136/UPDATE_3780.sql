-- A matching remembers the report that confirmed it.
do $$
begin
  if not exists (select 1 from pg_class c join pg_attribute a on a.attrelid = c.oid
                 where upper(c.relname) = upper('matching') and upper(a.attname) = upper('report_doc_id')
                   and c.relkind in ('r', 'v', 'f', 'p') and a.attnum > 0 and not a.attisdropped
                   and not pg_is_other_temp_schema(c.relnamespace)) then
    alter table matching add column report_doc_id integer null;
  end if;
end $$
go
