create table ol_order62_rest (
  ol_order62_rest_id integer not null,
  doc_id             integer,
  security_code      varchar(12),
  state_regi         varchar(20),
  short_name         varchar(30),
  isin_code          varchar(12),
  rest               double precision,
  constraint ol_order62_rest$PrimaryKey primary key (ol_order62_rest_id),
  constraint fk_ol_order62_rest_order62 foreign key (doc_id) references ol_order62 (doc_id)
)
