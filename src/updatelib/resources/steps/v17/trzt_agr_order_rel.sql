-- The agreement types a general agreement allows (relation RUB, CUR or LIST).
create table trzt_agr_order_rel (
  agrement_code citext not null,
  order_type_id citext not null,
  relation_type varchar(12),
  constraint trzt_agr_order_rel$PrimaryKey primary key (agrement_code, order_type_id)
)
