create table ol_register_list (
  doc_id                 integer,
  ol_register_id         integer not null,
  register_list_category varchar(3),
  constraint ol_register_list$PrimaryKey primary key (ol_register_id),
  constraint fk_ol_reg_list_order foreign key (doc_id) references documents (doc_id)
)
