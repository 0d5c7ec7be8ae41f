-- The collateral baskets that are shown. The rows come only with the table: a
-- table that is there keeps the baskets it holds.
do $$
begin
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'suo_visualized_baskets'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table suo_visualized_baskets (
      collateral_code varchar(12) not null,
      constraint pk_suo_visualized_baskets_code primary key (collateral_code)
    );
    insert into suo_visualized_baskets (collateral_code) values
      ('GCOLLATERAL'), ('GCUSD'), ('GCUSDLONG'), ('GCFEDBONDS');
  end if;
end $$
go
