-- Marking of collateral by delivery account and rule, and the creditor's
-- questionnaire of REPO with collateral management.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order18m_markup' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'mark_type' and att.attnum > 0 and not att.attisdropped) then
    alter table order18m_markup add column mark_type varchar(4) null;
    alter table order18m_markup add column if not exists acc_delivery varchar(12) null;
    alter table order18m_markup add column if not exists sec_delivery varchar(17) null;
  end if;
end $$
go
alter table order18m_markup add column if not exists rule varchar(1) null
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order18' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'keep_bad_sec' and att.attnum > 0 and not att.attisdropped) then
    alter table order18 add column keep_bad_sec varchar(1) null;
    alter table order18 add column if not exists threshold varchar(12) null;
    alter table order18 add column if not exists search_sec varchar(1) null;
  end if;
  -- A threshold an earlier build made numeric becomes text; a value too long
  -- for it makes the change fail rather than being cut.
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'order18' and att.attname = 'threshold'
                 and information_schema._pg_truetypid(att.*, typ.*) = 'numeric'::regtype
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table order18 alter column threshold type varchar(12) using threshold::text;
  end if;
end $$
go
alter table order18 add column if not exists basket_code varchar(12) null
go
