-- The obligation reference of a security row is named sec_exposure_num. A table
-- that has that name already is left as it is, also when the old one is there too.
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'order_sec' and rel.relkind in ('r', 'v', 'f', 'p')))
               and lower(att.attname) = 'exposure_num' and att.attnum > 0 and not att.attisdropped)
     and not exists (select 1 from pg_attribute att
                     where att.attrelid = any (array(
                             select rel.oid from pg_class rel
                             where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                               and rel.relname = 'order_sec' and rel.relkind in ('r', 'v', 'f', 'p')))
                       and lower(att.attname) = 'sec_exposure_num' and att.attnum > 0 and not att.attisdropped) then
    execute format('alter table order_sec rename column %I to sec_exposure_num',
                   (select att.attname as column_name from pg_attribute att join pg_class rel on rel.oid = att.attrelid
                      join pg_namespace ns on ns.oid = rel.relnamespace
                      where ns.nspname = current_schema() and rel.relname = 'order_sec'
                        and lower(att.attname) = 'exposure_num' and rel.relkind in ('r', 'v', 'f', 'p')
                        and att.attnum > 0 and not att.attisdropped limit 1));
  end if;
end $$
go
