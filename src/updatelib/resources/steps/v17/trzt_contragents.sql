-- Counterparties of the transit exchange.
create table trzt_contragents (
  person_code citext not null,
  short_name varchar(30),
  location varchar(120),
  address varchar(255),
  constraint trzt_contragents$PrimaryKey primary key (person_code)
)
