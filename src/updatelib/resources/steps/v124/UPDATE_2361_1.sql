-- Report settings that forbid a copy or replace the SWIFT type.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'o97_report_config' and column_name = 'f_deny_copy') then
    alter table o97_report_config add column f_deny_copy integer not null default 0;
    alter table o97_report_config add column if not exists f_replace_swift integer not null default 0;
  end if;
end $$
go
