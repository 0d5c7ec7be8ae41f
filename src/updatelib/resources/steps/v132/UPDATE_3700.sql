-- Tax disclosure: notifications, the orders 65/2 with their rows and related
-- messages, and the further fields of received disclosure reports.
create table if not exists tax_disclosure_notifications (
  doc_id integer not null,
  reference varchar(35) null,
  action_type varchar(4) null,
  action_type_name varchar(254) null,
  fixation_date timestamp(3) null,
  constraint pk_tax_disclosure_notifications primary key (doc_id),
  constraint fk_tax_disclosure_notifications_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists tax_orders (
  doc_id integer not null,
  internal_reference varchar(35) null,
  external_reference varchar(35) null,
  action_type varchar(4) null,
  action_name varchar(256) null,
  fixation_date timestamp(3) null,
  format varchar(10) null,
  deponent varchar(16) null,
  account varchar(12) null,
  section varchar(17) null,
  isin varchar(12) null,
  security_code varchar(12) null,
  security_unit varchar(34) null,
  undisclosured_security_unit varchar(34) null,
  addition_info varchar(1025) null,
  constraint pk_tax_orders primary key (doc_id),
  constraint fk_tax_orders_documents foreign key (doc_id) references documents (doc_id)
)
go
alter table tax_orders add column if not exists action_name varchar(256) null
go
alter table tax_orders add column if not exists deponent varchar(16) null
go
create table if not exists tax_order_details (
  tax_order_detail_id integer not null,
  doc_id integer not null,
  ident varchar(16) null,
  individual varchar(3) null,
  tax_jurisdiction varchar(2) null,
  tax_jurisdiction_desc varchar(256) null,
  unit varchar(36) null,
  rate varchar(12) null,
  owner varchar(256) null,
  article varchar(4) null,
  topic varchar(4) null,
  subtopic varchar(4) null,
  constraint pk_tax_order_details primary key (tax_order_detail_id),
  constraint fk_tax_order_details_documents foreign key (doc_id) references documents (doc_id)
)
go
alter table tax_order_details add column if not exists tax_jurisdiction_desc varchar(256) null
go
-- The rows of an order were once tied to the order's body; they belong to the
-- document itself.
do $$
begin
  if exists (select 1 from pg_constraint c
             where c.conrelid = to_regclass('tax_order_details') and c.conname = 'fk_tax_order_details_tax_orders') then
    alter table tax_order_details drop constraint fk_tax_order_details_tax_orders;
    if not exists (select 1 from pg_constraint c
                   where c.conrelid = to_regclass('tax_order_details') and c.conname = 'fk_tax_order_details_documents') then
      alter table tax_order_details add constraint fk_tax_order_details_documents
        foreign key (doc_id) references documents (doc_id);
    end if;
  end if;
end $$
go
create table if not exists tax_related_orders (
  doc_id integer not null,
  deposit_c varchar(12) null,
  contrag_c varchar(12) null,
  contr_d_id varchar(18) null,
  iso_notify_type varchar(35) null,
  order_type_id varchar(8) null,
  createdate timestamp(3) null,
  constraint pk_tax_related_orders primary key (doc_id),
  constraint fk_tax_related_orders_documents foreign key (doc_id) references documents (doc_id)
)
go
alter table tax_disclosure_reports add column if not exists external_reference varchar(35) null
go
alter table tax_disclosure_reports add column if not exists section varchar(17) null
go
alter table tax_disclosure_reports add column if not exists format varchar(10) null
go
alter table tax_disclosure_reports add column if not exists action_type varchar(4) null
go
alter table tax_disclosure_reports add column if not exists action_type_name varchar(254) null
go
alter table tax_disclosure_reports add column if not exists currency varchar(3) null
go
alter table tax_disclosure_reports add column if not exists profit_kind varchar(120) null
go
alter table tax_disclosure_reports add column if not exists closing_date timestamp(3) null
go
alter table tax_disclosure_reports add column if not exists security_short_name varchar(30) null
go
