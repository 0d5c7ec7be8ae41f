-- The collateral baskets that are shown. The rows come only with the table: a
-- table that is there keeps the baskets it holds.
do $$
begin
  if not exists (select 1 from information_schema.tables where table_schema = current_schema()
                 and table_name = 'suo_visualized_baskets') then
    create table suo_visualized_baskets (
      collateral_code varchar(12) not null,
      constraint pk_suo_visualized_baskets_code primary key (collateral_code)
    );
    insert into suo_visualized_baskets (collateral_code) values
      ('GCOLLATERAL'), ('GCUSD'), ('GCUSDLONG'), ('GCFEDBONDS');
  end if;
end $$
go
