-- The registration date of a repository questionnaire.

do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_class c join pg_attribute a on a.attrelid = c.oid
                 where (c.relname >= 'R' and c.relname < 'S' or c.relname >= 'r' and c.relname < 's'
                        or c.relname >= E'\u0080')
                   and upper(c.relname) = upper('rpz2_ankets') and upper(a.attname) = upper('reg_date')
                   and c.relkind in ('r', 'v', 'f', 'p') and a.attnum > 0 and not a.attisdropped
                   and not pg_is_other_temp_schema(c.relnamespace)) then
    alter table rpz2_ankets add reg_date timestamp(3);
  end if;
end
$$
go
