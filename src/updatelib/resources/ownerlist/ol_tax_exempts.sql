create table ol_tax_exempts (
  ol_shareholder_id      integer,
  ol_tax_exempt_id       integer not null,
  tax_document_type_code varchar(4),
  narrative              varchar(120),
  comment                varchar(120),
  constraint ol_tax_exempts$PrimaryKey primary key (ol_tax_exempt_id),
  constraint fk_ol_tax_exempts_shareholders foreign key (ol_shareholder_id) references ol_shareholders (ol_shareholder_id)
)
