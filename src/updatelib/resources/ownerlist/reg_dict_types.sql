create table reg_dict_types (
  reg_dict_code varchar(4) not null,
  reg_dict_name varchar(255),
  dict_order    integer,
  in_use        varchar(1),
  constraint reg_dict_types$PrimaryKey primary key (reg_dict_code)
)
