-- The issuer of the securities of a meeting.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'M' and c.relname < 'N' or c.relname >= 'm' and c.relname < 'n'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('meeting_notifications')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('issuer') and a.attnum > 0 and not a.attisdropped) then
    alter table meeting_notifications add column issuer varchar(350);
  end if;
end $$
go
