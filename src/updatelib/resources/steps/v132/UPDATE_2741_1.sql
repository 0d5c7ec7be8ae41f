-- The obligation reference of a security row is named sec_exposure_num. A table
-- that has that name already is left as it is, also when the old one is there too.
do $$
begin
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'order_sec' and lower(column_name) = 'exposure_num')
     and not exists (select 1 from information_schema.columns where table_schema = current_schema()
                     and table_name = 'order_sec' and lower(column_name) = 'sec_exposure_num') then
    execute format('alter table order_sec rename column %I to sec_exposure_num',
                   (select column_name from information_schema.columns where table_schema = current_schema()
                    and table_name = 'order_sec' and lower(column_name) = 'exposure_num' limit 1));
  end if;
end $$
go
