-- The issuer of the securities of a meeting.
do $$
begin
  if not exists (select 1 from pg_class c join pg_attribute a on a.attrelid = c.oid
                 where upper(c.relname) = upper('meeting_notifications') and upper(a.attname) = upper('issuer')
                   and c.relkind in ('r', 'v', 'f', 'p') and a.attnum > 0 and not a.attisdropped
                   and not pg_is_other_temp_schema(c.relnamespace)) then
    alter table meeting_notifications add column issuer varchar(350);
  end if;
end $$
go
