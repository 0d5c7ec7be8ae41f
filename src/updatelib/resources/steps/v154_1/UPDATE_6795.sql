-- Order 65/3N (a change of a tax deduction granted before) with the documents
-- attached to it, and the depositor's clients.
create table if not exists tax_deduction_change_order (
  doc_id integer not null,
  outgoing_number varchar(16) null,
  deponent varchar(12) null,
  section_id varchar(8) null,
  account varchar(12) null,
  section varchar(17) null,
  action_type varchar(4) null,
  reference varchar(16) null,
  isin varchar(12) null,
  security_code varchar(12) null,
  option_number varchar(4) null,
  option_type varchar(4) null,
  securities_quantity numeric(15) null,
  old_beneficiary_code varchar(12) null,
  old_withholding_tax_rate numeric(13, 10) null,
  new_beneficiary_code varchar(12) null,
  new_withholding_tax_rate numeric(13, 10) null,
  withholding_tax_currency varchar(3) null,
  constraint pk_tax_deduction_change_order primary key (doc_id),
  constraint fk_tax_deduction_change_order_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists tax_deduction_change_order_docs (
  refered_doc_id integer not null,
  doc_id integer not null,
  doc_name varchar(210) null,
  doc_number varchar(25) null,
  doc_date timestamp(3) null,
  constraint pk_tax_deduction_change_order_docs primary key (refered_doc_id),
  constraint fk_tax_deduction_change_order foreign key (doc_id) references tax_deduction_change_order (doc_id)
)
go
create table if not exists deponent_clients (
  code varchar(12) not null,
  short_name varchar(120) null,
  f_or_p varchar(4) null,
  country_code varchar(3) null,
  client_date timestamp(3) null,
  anket_reg_date timestamp(3) null,
  anket_change_date timestamp(3) null,
  w8tx_reg_date timestamp(3) null,
  w8tx_end_date timestamp(3) null,
  request_date timestamp(3) null,
  constraint pk_deponent_clients primary key (code)
)
go
-- An intermediary of a beneficiary order no longer needs a beneficiary row.
do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'beneficiary_order_intermediaries'
                 and att.attname = 'beneficiary_order_beneficiaries_id'
                 and (att.attnotnull or (typ.typtype = 'd' and typ.typnotnull))
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table beneficiary_order_intermediaries alter column beneficiary_order_beneficiaries_id drop not null;
  end if;
end $$
go
