-- The registration date of a repository questionnaire.

do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'R' and c.relname < 'S' or c.relname >= 'r' and c.relname < 's'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('rpz2_ankets')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('reg_date') and a.attnum > 0 and not a.attisdropped) then
    alter table rpz2_ankets add reg_date timestamp(3);
  end if;
end
$$
go
