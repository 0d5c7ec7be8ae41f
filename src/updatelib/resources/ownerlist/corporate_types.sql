create table corporate_types (
  corp_type_code varchar(7) not null,
  corp_type_name varchar(128),
  in_use         varchar(1),
  constraint corporate_types$PrimaryKey primary key (corp_type_code)
)
