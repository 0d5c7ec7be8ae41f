-- Report settings that forbid a copy or replace the SWIFT type.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'o97_report_config' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'f_deny_copy' and att.attnum > 0 and not att.attisdropped) then
    alter table o97_report_config add column f_deny_copy integer not null default 0;
    alter table o97_report_config add column if not exists f_replace_swift integer not null default 0;
  end if;
end $$
go
