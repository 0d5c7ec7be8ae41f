-- Order 26, the transfer with confirmation: its body and its securities.
create table if not exists order26 (
  doc_id integer not null,
  section_id varchar(8),
  dep_acc_c varchar(12),
  sec_c varchar(17),
  deponent_c varchar(12),
  corr_sec_id varchar(8),
  corr_acc_c varchar(12),
  corr_sec_c varchar(17),
  corr_code varchar(12),
  based_on varchar(254),
  based_numb varchar(25),
  based_date timestamp(3),
  deal_reference varchar(16),
  date_deal timestamp(3),
  add_info varchar(254),
  constraint pk_order26 primary key (doc_id),
  constraint fk_order26_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists order26_sec (
  order26_sec_id integer not null,
  doc_id integer not null,
  security_c varchar(12),
  security_q varchar(34),
  security_isin varchar(12),
  constraint pk_order26_sec primary key (order26_sec_id),
  constraint fk_order26_sec_documents foreign key (doc_id) references documents (doc_id)
)
go
