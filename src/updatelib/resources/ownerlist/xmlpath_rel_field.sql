create table xmlpath_rel_field (
  order_desc_id integer not null,
  xml_path      varchar(254) not null,
  field_name    varchar(64) not null,
  table_name    varchar(64) not null,
  constraint xmlpath_rel_field$PrimaryKey primary key (order_desc_id, xml_path, field_name, table_name),
  constraint fk_xp_rel_f_order_desc foreign key (order_desc_id) references order_descriptors (order_desc_id)
)
