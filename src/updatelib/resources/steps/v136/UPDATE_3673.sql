-- Order 94: the sections of depo accounts to disclose.
create table if not exists order94 (
  doc_id     integer not null,
  deponent_c varchar(12) null,
  oper_type  varchar(1) null constraint chk_order94_oper_type check (oper_type in ('', '1', '2')),
  constraint pk_order94 primary key (doc_id),
  constraint fk_order94_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists order94_depo_account (
  depo_account_id integer not null,
  doc_id          integer not null,
  all_depo_acc_c  varchar(1) null constraint chk_order94_depo_account_all_depo_acc_c check (all_depo_acc_c in ('Y', 'N')),
  dep_acc_c       varchar(12) null,
  all_sec_c       varchar(1) null constraint chk_order94_depo_account_all_sec_c check (all_sec_c in ('Y', 'N')),
  constraint pk_order94_depo_account primary key (depo_account_id),
  constraint fk_order94_depo_account_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists order94_depo_account_section (
  depo_account_section_id integer not null,
  depo_account_id         integer not null,
  doc_id                  integer not null,
  sec_c                   varchar(2) null,
  constraint pk_order94_depo_account_section primary key (depo_account_section_id),
  constraint fk_order94_depo_account_section_documents foreign key (doc_id) references documents (doc_id)
)
go
