-- The registration number of an obligation order and of its securities, and
-- the obligation type of a security.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_catalog = current_database()
                 and table_schema = current_schema() and table_name = 'order18' and column_name = 'reg_no') then
    alter table order18 add column reg_no varchar(12);
  end if;
  if not exists (select 1 from information_schema.columns where table_catalog = current_database()
                 and table_schema = current_schema() and table_name = 'order_sec' and column_name = 'sec_reg_no') then
    alter table order_sec add column sec_reg_no varchar(12);
  end if;
  if not exists (select 1 from information_schema.columns where table_catalog = current_database()
                 and table_schema = current_schema() and table_name = 'order_sec' and column_name = 'sec_obligation_type') then
    alter table order_sec add column sec_obligation_type varchar(4);
  end if;
end $$
go
