create table rd_tax_exemption (
  owner_account_id   integer,
  tax_exemption_id   integer not null,
  tax_exemption      varchar(2),
  tax_exemption_name varchar(60),
  comment            varchar(120),
  constraint rd_tax_exemption$PrimaryKey primary key (tax_exemption_id),
  constraint fk_rd_tax_exemption foreign key (owner_account_id) references rd_owner_account (owner_account_id)
)
