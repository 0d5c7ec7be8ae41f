-- The discount of an order's security, the base and spread rates of order 18,
-- the file names of a print form, and the in-use flag of interest rate types
-- with its default and check.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order_sec' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'discount' and att.attnum > 0 and not att.attisdropped) then
    alter table order_sec add column discount varchar(11);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order18' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'base_rate' and att.attnum > 0 and not att.attisdropped) then
    alter table order18 add column base_rate varchar(8);
    alter table order18 add column spread_rate varchar(12);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'rpt_templates' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'rpt_filename' and att.attnum > 0 and not att.attisdropped) then
    alter table rpt_templates add column rpt_filename varchar(60);
    alter table rpt_templates add column css_filename varchar(60);
  end if;
end $$
go
-- The flag is filled and guarded once: the default's presence stops a second run.
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'interest_rate_type' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'in_use' and (att.attgenerated <> '' or not exists (select 1 from pg_attrdef ad where ad.adrelid = att.attrelid and ad.adnum = att.attnum)) and att.attnum > 0 and not att.attisdropped) then
    update interest_rate_type set in_use = 'Y' where in_use is null or in_use = '';
    alter table interest_rate_type alter column in_use set default 'Y';
    alter table interest_rate_type add constraint chk_interest_rate_type_in_use check (in_use in ('Y', 'N'));
  end if;
end $$
go
