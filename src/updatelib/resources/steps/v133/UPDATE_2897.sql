-- The status and reason of a corporate action, with their names.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'ol_corp_actions' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'stat_cod' and att.attnum > 0 and not att.attisdropped) then
    alter table ol_corp_actions add stat_cod varchar(4), add stat_cod_n varchar(255), add reas_cod varchar(4),
      add reas_cod_n varchar(255);
  end if;
end $$
go
