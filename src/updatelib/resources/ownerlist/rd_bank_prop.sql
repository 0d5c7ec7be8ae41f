create table rd_bank_prop (
  bank_prop_id       integer not null,
  owner_list_id      integer,
  proper_cod         varchar(30),
  account_type       varchar(2),
  account_code       varchar(12),
  bank_name          varchar(120),
  bank_city          varchar(120),
  bank_bic           varchar(9),
  bank_corr          varchar(35),
  inn                varchar(12),
  pay_name           varchar(120),
  pay_accoun         varchar(35),
  addition           varchar(70),
  authorization_info varchar(120),
  constraint rd_bank_prop$PrimaryKey primary key (bank_prop_id),
  constraint fk_rd_bank_prop foreign key (owner_list_id) references rd_owner_list (owner_list_id)
)
