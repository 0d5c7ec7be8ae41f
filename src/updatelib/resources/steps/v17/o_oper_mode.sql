-- Settlement modes of orders 35 to 38 (X none, D daylight, O overnight).
create table o_oper_mode (
  oper_mode citext not null,
  description varchar(50),
  constraint o_oper_mode$PrimaryKey primary key (oper_mode)
)
