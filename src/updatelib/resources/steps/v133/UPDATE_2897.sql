-- The status and reason of a corporate action, with their names.
do $$
begin
  if not exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
                   where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                     and rel.relname = 'ol_corp_actions'
                     and att.attname = 'stat_cod' and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0
                     and not att.attisdropped) then
    alter table ol_corp_actions add stat_cod varchar(4), add stat_cod_n varchar(255), add reas_cod varchar(4),
      add reas_cod_n varchar(255);
  end if;
end $$
go
