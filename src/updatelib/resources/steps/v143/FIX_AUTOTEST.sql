-- The transaction type of a payment instruction.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and lower(table_name) = 'pg_insttodeliver' and lower(column_name) = 'transaction_type') then
    alter table pg_InstToDeliver add column transaction_type varchar(4) null;
  end if;
end $$
go
