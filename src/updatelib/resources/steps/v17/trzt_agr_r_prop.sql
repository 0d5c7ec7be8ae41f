-- Rouble bank requisites of each party of a sale agreement (S seller, B buyer,
-- C clearing organisation).
create table trzt_agr_r_prop (
  tranzit_doc_id integer not null,
  seller_or_buyer varchar(1) not null,
  bank_name varchar(120),
  bank_city varchar(120),
  bank_bic varchar(9),
  bank_corr varchar(35),
  inn varchar(12),
  pay_name varchar(120),
  pay_accoun varchar(35),
  addition varchar(80),
  constraint trzt_agr_r_prop$PrimaryKey primary key (tranzit_doc_id, seller_or_buyer)
)
