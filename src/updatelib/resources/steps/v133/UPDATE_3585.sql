-- A security names its pool and the depository that keeps it.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'securities' and column_name = 'pool_name') then
    alter table securities add pool_name varchar(254) null, add depository_code varchar(12) null,
      add depository_name varchar(254) null;
  end if;
end $$
go
