-- Repository clients: their LEI, SNILS and the mark of clients that are not
-- reported on; the clients' view shows them, for the clients in use.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'rpz_clients' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'lei_code' and att.attnum > 0 and not att.attisdropped) then
    alter table rpz_clients add column lei_code varchar(35),
                            add column snils_code varchar(14),
                            add column not_reporting varchar(1);
  end if;
end
$$
go
drop view if exists v_repozit_client
go
create view v_repozit_client as
  select rpztr_code as code, kvb_code, short_name, rpztr_code_action, lei_code, snils_code, not_reporting
    from rpz_clients
   where in_use = 'Y'
go
