-- A security names its pool and the depository that keeps it.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'securities' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'pool_name' and att.attnum > 0 and not att.attisdropped) then
    alter table securities add pool_name varchar(254) null, add depository_code varchar(12) null,
      add depository_name varchar(254) null;
  end if;
end $$
go
