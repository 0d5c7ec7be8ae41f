-- The pilot layout of rpz_deals kept a fixed and a floating rate apart; the
-- rate is one column now, and a repo is fixed-term or open.
alter table rpz_deals add column if not exists repo_term_type varchar(5)
go
alter table rpz_deals add column if not exists Rate varchar(21)
go
do $$
begin
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'rpz_deals' and column_name = 'fixedrate')
     and exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'rpz_deals' and column_name = 'floatrate') then
    execute 'update rpz_deals set Rate = coalesce(fixedRate, floatRate)';
  end if;
end $$
go
alter table rpz_deals drop column if exists fixedRate
go
alter table rpz_deals drop column if exists floatRate
go
