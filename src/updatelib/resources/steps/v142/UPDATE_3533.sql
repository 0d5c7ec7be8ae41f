-- The LEI verification request (order AC023), the verification report and the
-- orders a request relates to.
create table if not exists iso_ident_verification_request (
  doc_id                 integer not null,
  recipient              varchar(35) null,
  registration_num       varchar(35) null,
  doc_type               varchar(35) null,
  LEI_code               varchar(35) null,
  decl_organization_name varchar(350) null,
  create_date            timestamp(3) null,
  verify_status          varchar(12) null,
  reject_reason          varchar(2048) null,
  contact_FIO            varchar(140) null,
  contact_tel            varchar(35) null,
  contact_mobile_tel     varchar(35) null,
  contact_fax            varchar(35) null,
  contact_email          varchar(2048) null,
  contact_add_info       varchar(35) null,
  constraint pk_iso_ident_verification_request primary key (doc_id),
  constraint fk_iso_ident_verification_request_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_ident_verif_request_report (
  doc_id                 integer not null,
  iso_report_type        varchar(35) null,
  reject_reason_code     varchar(35) null,
  reject_reason_datetime timestamp(3) null,
  reject_reason_desc     varchar(2048) null,
  constraint pk_iso_ident_verif_request_report primary key (doc_id),
  constraint fk_iso_ident_verif_request_report_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists iso_ident_verif_related_orders (
  doc_id          integer not null,
  deposit_c       varchar(35) null,
  contrag_c       varchar(35) null,
  contr_d_id      varchar(35) null,
  iso_notify_type varchar(35) null,
  order_type_id   varchar(35) null,
  createdate      timestamp(3) null,
  constraint pk_iso_ident_verif_related_orders primary key (doc_id),
  constraint fk_iso_ident_verif_related_orders_documents foreign key (doc_id) references documents (doc_id)
)
go
