create table rd_owner_account (
  owner_account_id   integer not null,
  owner_list_id      integer,
  account_type       varchar(1),
  account_code       varchar(12),
  base_num           varchar(35),
  base_date          timestamp(3),
  tax_concession     varchar(1),
  tax_exemption      varchar(255),
  comment            varchar(120),
  add_info           varchar(255),
  authorizat_receipt varchar(1),
  transfer_income    varchar(1),
  object_name        varchar(120),
  constraint rd_owner_account$PrimaryKey primary key (owner_account_id),
  constraint fk_rd_owner_account foreign key (owner_list_id) references rd_owner_list (owner_list_id)
)
