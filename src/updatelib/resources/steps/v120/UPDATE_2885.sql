-- The Federal Treasury account extract: its header and its operations.

create table if not exists tranzit_4fkotch (
  tranzit_doc_id        integer not null,
  doc_date              timestamp(3) null,
  doc_ver               varchar(5) null,
  delivery_mode         varchar(1) null,
  delivery_confirmation varchar(1) null,
  doc_type              varchar(25) null,
  doc_name              varchar(128) null,
  sender_doc_id         varchar(50) null,
  sender_id             varchar(10) null,
  sender_name           varchar(50) null,
  receiver_id           varchar(10) null,
  receiver_name         varchar(50) null,
  part_code             varchar(10) null,
  acc_owner             varchar(250) null,
  account               varchar(20) null,
  acc_name              varchar(250) null,
  in_balance            varchar(21) null,
  out_balance           varchar(21) null,
  select_date           timestamp(3) null,
  total_sum_debet       varchar(21) null,
  total_sum_credit      varchar(21) null,
  records               integer null,
  executor_name         varchar(50) null,
  executor_phone        varchar(50) null,
  constraint pk_tranzit_4fkotch primary key (tranzit_doc_id),
  constraint fk_tranzit_4fkotch_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
create table if not exists tranzit_4fkotch_account_operations (
  account_operation_id integer not null,
  tranzit_doc_id       integer not null,
  doc_num              varchar(5) null,
  corr_acc             varchar(20) null,
  oper_sum             varchar(21) null,
  line_code            varchar(2) null,
  line_type            varchar(50) null,
  kbk_code             varchar(20) null,
  separate_acc         varchar(11) null,
  dep_docnum           varchar(8) null,
  dep_docdate          timestamp(3) null,
  oper_purpose         varchar(250) null,
  constraint pk_tranzit_4fkotch_account_operations primary key (account_operation_id),
  constraint fk_tranzit_4fkotch_account_operations_tranzit_docs foreign key (tranzit_doc_id)
    references tranzit_docs (tranzit_doc_id)
)
go
