-- Cash accounts named in documents.
create table if not exists cashacct (
  doc_id     integer not null,
  ow_acc     varchar(35) null,
  ow_acc_n   varchar(70) null,
  currency_c varchar(3) null,
  constraint pk_cashacct primary key (doc_id),
  constraint fk_cashacct_docid foreign key (doc_id) references documents (doc_id)
)
go
