-- The pilot layout of rpz_deals kept a fixed and a floating rate apart; the
-- rate is one column now, and a repo is fixed-term or open.
alter table rpz_deals add column if not exists repo_term_type varchar(5)
go
alter table rpz_deals add column if not exists Rate varchar(21)
go
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'rpz_deals' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'fixedrate' and att.attnum > 0 and not att.attisdropped)
     and exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'rpz_deals' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'floatrate' and att.attnum > 0 and not att.attisdropped) then
    execute 'update rpz_deals set Rate = coalesce(fixedRate, floatRate)';
  end if;
end $$
go
alter table rpz_deals drop column if exists fixedRate
go
alter table rpz_deals drop column if exists floatRate
go
