-- The list of received tax-disclosure reports.
create table if not exists tax_disclosure_reports (
  doc_id          integer not null,
  iso_report_type varchar(35),
  notify_date     timestamp(3),
  reference       varchar(35),
  security_type   varchar(140),
  isin            varchar(12),
  security_code   varchar(35),
  issuer          varchar(350),
  fixation_date   timestamp(3),
  payment_date    timestamp(3),
  account_code    varchar(12),
  constraint pk_tax_disclosure_reports primary key (doc_id),
  constraint fk_tax_disclosure_reports_documents foreign key (doc_id) references documents (doc_id)
)
go
