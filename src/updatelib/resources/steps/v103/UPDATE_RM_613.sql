do $$
begin
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'o07_payment_req' and column_name = 'proper_cod' and character_maximum_length < 60) then
    alter table o07_payment_req alter column proper_cod type varchar(60);
    alter table o07_payment_req alter column proper_cod drop not null;
  end if;
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'rd_bank_prop' and column_name = 'proper_cod' and character_maximum_length < 60) then
    alter table rd_bank_prop alter column proper_cod type varchar(60);
    alter table rd_bank_prop alter column proper_cod drop not null;
  end if;
end $$
go
