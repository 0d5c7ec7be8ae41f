-- The status and reason of a corporate action, with their names.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'ol_corp_actions' and column_name = 'stat_cod') then
    alter table ol_corp_actions add stat_cod varchar(4), add stat_cod_n varchar(255), add reas_cod varchar(4),
      add reas_cod_n varchar(255);
  end if;
end $$
go
