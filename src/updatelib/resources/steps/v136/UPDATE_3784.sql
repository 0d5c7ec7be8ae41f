-- Order 530 marks the orders the program created by itself.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'O' and c.relname < 'P' or c.relname >= 'o' and c.relname < 'p'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('order530')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('created_automatically') and a.attnum > 0 and not a.attisdropped) then
    alter table order530 add column created_automatically varchar(1)
      constraint df_o530_created_automatically default 'N'
      constraint chk_o530_created_automatically check (created_automatically in ('N', 'Y'));
  end if;
end $$
go
