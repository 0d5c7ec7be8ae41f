-- A security names its pool and the depository that keeps it.
do $$
begin
  if not exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
                   where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                     and rel.relname = 'securities' and att.attname = 'pool_name'
                     and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table securities add pool_name varchar(254) null, add depository_code varchar(12) null,
      add depository_name varchar(254) null;
  end if;
end $$
go
