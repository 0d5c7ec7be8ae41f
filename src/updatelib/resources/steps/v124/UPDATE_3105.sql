-- The creditors' baskets: the basket of order 18 and the criteria of the
-- markup rows.
alter table order18 add column if not exists basket_code varchar(12) null
go
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'order18' and column_name = 'basket_name') then
    alter table order18 add column basket_name varchar(64) null;
    alter table order18 add column if not exists no_public varchar(1) null;
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'order18m_markup' and column_name = 'security_type') then
    alter table order18m_markup add column security_type varchar(4) null;
    alter table order18m_markup add column if not exists issuer_code varchar(12) null;
    alter table order18m_markup add column if not exists issuer_country varchar(2) null;
    alter table order18m_markup add column if not exists security_isin varchar(12) null;
    alter table order18m_markup add column if not exists nominal_cur varchar(3) null;
    alter table order18m_markup add column if not exists discount varchar(12) null;
  end if;
  -- A discount an earlier build made numeric becomes text (never cut).
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'order18m_markup' and column_name = 'discount' and data_type = 'numeric') then
    alter table order18m_markup alter column discount type varchar(12) using discount::text;
  end if;
end $$
go
alter table order18m_markup add column if not exists rule varchar(1) null
go
