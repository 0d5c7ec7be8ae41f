create table ol_advice_secur (
  doc_id      integer,
  ol_secur_id integer not null,
  security_c  varchar(12),
  isin        varchar(12),
  state_regi  varchar(20),
  short_name  varchar(30),
  constraint ol_advice_secur$PrimaryKey primary key (ol_secur_id),
  constraint fk_ol_secur_advice foreign key (doc_id) references ol_advice (doc_id)
)
