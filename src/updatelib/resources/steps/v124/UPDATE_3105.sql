-- The creditors' baskets: the basket of order 18 and the criteria of the
-- markup rows.
alter table order18 add column if not exists basket_code varchar(12) null
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order18' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'basket_name' and att.attnum > 0 and not att.attisdropped) then
    alter table order18 add column basket_name varchar(64) null;
    alter table order18 add column if not exists no_public varchar(1) null;
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order18m_markup' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'security_type' and att.attnum > 0 and not att.attisdropped) then
    alter table order18m_markup add column security_type varchar(4) null;
    alter table order18m_markup add column if not exists issuer_code varchar(12) null;
    alter table order18m_markup add column if not exists issuer_country varchar(2) null;
    alter table order18m_markup add column if not exists security_isin varchar(12) null;
    alter table order18m_markup add column if not exists nominal_cur varchar(3) null;
    alter table order18m_markup add column if not exists discount varchar(12) null;
  end if;
  -- A discount an earlier build made numeric becomes text (never cut).
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'order18m_markup' and att.attname = 'discount'
                 and information_schema._pg_truetypid(att.*, typ.*) = 'numeric'::regtype
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table order18m_markup alter column discount type varchar(12) using discount::text;
  end if;
end $$
go
alter table order18m_markup add column if not exists rule varchar(1) null
go
