-- The registration number of an obligation order and of its securities, and
-- the obligation type of a security.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order18' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'reg_no' and att.attnum > 0 and not att.attisdropped) then
    alter table order18 add column reg_no varchar(12);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order_sec' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'sec_reg_no' and att.attnum > 0 and not att.attisdropped) then
    alter table order_sec add column sec_reg_no varchar(12);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order_sec' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'sec_obligation_type' and att.attnum > 0 and not att.attisdropped) then
    alter table order_sec add column sec_obligation_type varchar(4);
  end if;
end $$
go
