-- A matching remembers the report that confirmed it.
do $$
begin
  if f_column_exists('matching', 'report_doc_id') = 0 then
    alter table matching add column report_doc_id integer null;
  end if;
end $$
go
