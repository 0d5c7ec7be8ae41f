-- The pilot layout kept the obligation amounts as decimals; they are texts in
-- the workstation's notation now (a comma before the fraction). The columns
-- change type in place, so no amount is lost on the way.
do $$
begin
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'rpz_clear_info_off_markets' and column_name = 'total_amount'
             and data_type = 'numeric') then
    alter table rpz_clear_info_off_markets
      alter column total_amount type varchar(32)
        using replace(cast(cast(total_amount as numeric(18, 2)) as varchar(32)), '.', ','),
      alter column accum_amount type varchar(32)
        using replace(cast(cast(accum_amount as numeric(18, 2)) as varchar(32)), '.', ',');
    alter table rpz_clear_info_off_markets alter column total_amount drop not null;
    alter table rpz_clear_info_off_markets alter column accum_amount drop not null;
  end if;
end $$
go
