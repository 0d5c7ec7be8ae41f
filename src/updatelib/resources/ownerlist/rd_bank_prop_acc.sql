create table rd_bank_prop_acc (
  bank_prop_acc_id integer not null,
  bank_prop_id     integer,
  account_type     varchar(2),
  account_code     varchar(12),
  constraint rd_bank_prop_acc$PrimaryKey primary key (bank_prop_acc_id),
  constraint fk_rd_bank_prop_acc foreign key (bank_prop_id) references rd_bank_prop (bank_prop_id)
)
