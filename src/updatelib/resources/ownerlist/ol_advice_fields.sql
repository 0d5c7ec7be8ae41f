create table ol_advice_fields (
  doc_id      integer,
  ol_field_id integer not null,
  RP_REG_FIE  integer,
  BLOCK_NAME  varchar(128),
  REG_FIELD_  varchar(128),
  "order"     integer,
  JURY_RES    varchar(1),
  PERS_RES    varchar(1),
  JURY_NRES   varchar(1),
  PERS_NRES   varchar(1),
  constraint ol_advice_fields$PrimaryKey primary key (ol_field_id),
  constraint fk_ol_fields_advice foreign key (doc_id) references ol_advice (doc_id)
)
