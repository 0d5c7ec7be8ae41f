-- The trade-repository module: the tables of the repository's questionnaires
-- and messages (format version 1), its clients and dictionaries, and the views
-- over them. Every table is created only when missing; a database that has one
-- keeps it as it is.

create table if not exists rpz_allow_action (
  doc_version_id integer not null,
  action         varchar(12) not null,
  state          varchar(20),
  f_client       varchar(1) constraint chk_rpzrmmav_client check (f_client in ('Y', 'N')),
  f_repozit      varchar(1) constraint chk_rpzrmmav_repozit check (f_repozit in ('Y', 'N')),
  constraint pk_rpz_rmm_action_version primary key (doc_version_id, action),
  constraint fk_aa_doc_version foreign key (doc_version_id) references doc_versions (doc_version_id)
)
go
alter table rpz_allow_action add column if not exists state varchar(20)
go

create table if not exists repozit_docs (
  doc_id         integer not null,
  order_desc_id  integer,
  doc_version_id integer,
  msgAction      varchar(4),
  msgSender      varchar(12),
  originator     varchar(12),
  msgReceiver    varchar(12),
  ref_doc_num    varchar(35),
  ref_doc_date   timestamp(3),
  reg_id         varchar(35),
  ma_id          varchar(35),
  constraint pk_repozit_docs primary key (doc_id),
  constraint fk_rpztd_documents foreign key (doc_id) references documents (doc_id),
  constraint fk_rpztd_order_descriptors foreign key (order_desc_id) references order_descriptors (order_desc_id),
  constraint fk_rpztd_doc_versions foreign key (doc_version_id) references doc_versions (doc_version_id)
)
go
create index if not exists i_rpztd_order_desc_id on repozit_docs (order_desc_id)
go
create index if not exists i_rpztd_doc_version_id on repozit_docs (doc_version_id)
go

create table if not exists rpz_persons (
  person_id     integer not null,
  doc_id        integer,
  person_type   varchar(9),
  code          varchar(12),
  client        varchar(35),
  tradeRef      varchar(35),
  base_reporter varchar(12),
  tradeId       varchar(35),
  rep_dfi_type  varchar(4),
  rep_party     varchar(6),
  constraint pk_rpz_persons primary key (person_id),
  constraint fk_rpz_persons_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_persons_doc_id on rpz_persons (doc_id)
go

create table if not exists rpz_declaration_dtls (
  doc_id              integer not null,
  dealFileName        varchar(254),
  maRealDate          timestamp(3),
  dealDate            timestamp(3),
  effectiveDate       timestamp(3),
  terminationDate     timestamp(3),
  dfiState            varchar(12),
  dealStatus          varchar(1),
  reconciliation_type varchar(4),
  constraint pk_rpz_declaration_dtls primary key (doc_id),
  constraint fk_rpz_declaration_dtls_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_prices (
  price_id         integer not null,
  doc_id           integer,
  price_type       varchar(1),
  price            varchar(21),
  ccy              varchar(3),
  paymentCurrency  varchar(3),
  conversion_price varchar(27),
  conversion_date  timestamp(3),
  paymentFrequency varchar(8),
  constraint pk_rpz_prices primary key (price_id),
  constraint fk_rpz_prices_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_prices_doc_id on rpz_prices (doc_id)
go

create table if not exists rpz_baseassetinbasket (
  baseasset_id            integer not null,
  doc_id                  integer,
  baseAssetRepositoryCode varchar(16),
  baseAssetCode           varchar(35),
  unit_code               varchar(35),
  quantity                varchar(21),
  constraint pk_rpz_baseassetinbasket primary key (baseasset_id),
  constraint fk_rpz_baseassetinbasket_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_baseassetinbasket_doc_id on rpz_baseassetinbasket (doc_id)
go

create table if not exists rpz_change_rates (
  change_rate_id     integer not null,
  doc_id             integer,
  change_rate_type   varchar(12),
  change_rate_period varchar(12),
  change_rate_amount varchar(27),
  constraint pk_rpz_change_rates primary key (change_rate_id),
  constraint fk_rpz_change_rates_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_change_rates_doc_id on rpz_change_rates (doc_id)
go

create table if not exists rpz_settlements (
  settlement_id       integer not null,
  doc_id              integer,
  settlement_type     varchar(1),
  deliveryDate        timestamp(3),
  delivery_start_date timestamp(3),
  delivery_end_date   timestamp(3),
  paymentDate         timestamp(3),
  payment_start_date  timestamp(3),
  payment_end_date    timestamp(3),
  constraint pk_rpz_settlements primary key (settlement_id),
  constraint fk_rpz_settlements_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_settlements_doc_id on rpz_settlements (doc_id)
go

create table if not exists rpz_settlement_amounts (
  settlement_amount_id   integer not null,
  doc_id                 integer,
  settlement_amount_type varchar(1),
  amount_party1          varchar(21),
  amount_party2          varchar(21),
  conversion_price       varchar(21),
  conversion_cur         varchar(3),
  conversion_cur_unit    varchar(3),
  payment_type           varchar(6),
  paymentDate            timestamp(3),
  payment_start_date     timestamp(3),
  payment_end_date       timestamp(3),
  constraint pk_rpz_settlement_amounts primary key (settlement_amount_id),
  constraint fk_rpz_settlement_amounts_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_settlement_amounts_doc_id on rpz_settlement_amounts (doc_id)
go

create table if not exists rpz_deals (
  doc_id                 integer not null,
  rate_type              varchar(5),
  Rate                   varchar(21),
  depreciation_key_rate  varchar(254),
  key_float              varchar(34),
  spread                 varchar(21),
  spread_unit            varchar(34),
  spread_type            varchar(34),
  depreciation_key_float varchar(254),
  floorRate              varchar(21),
  capRate                varchar(21),
  settlement_type        varchar(6),
  repo_term_type         varchar(5),
  execution_date         timestamp(3),
  constraint pk_rpz_deals primary key (doc_id),
  constraint fk_rpz_deals_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_clearinfogroups (
  doc_id           integer not null,
  clearSettlType   varchar(3),
  clearSettlMethod varchar(1),
  clearOrgCode     varchar(35),
  clearCCPCode     varchar(35),
  clearConfirmDate timestamp(3),
  constraint pk_rpz_clearinfogroups primary key (doc_id),
  constraint fk_rpz_clearinfogroups_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_margins (
  doc_id             integer not null,
  independentAmount  varchar(21),
  independentccy     varchar(3),
  frequencyValuation varchar(8),
  priceSource        varchar(254),
  constraint pk_rpz_margins primary key (doc_id),
  constraint fk_rpz_margins_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_clear_off_market_deals (
  com_deal_id integer not null,
  doc_id      integer not null,
  constraint pk_rpz_clear_off_market_deals primary key (com_deal_id),
  constraint fk_rpz_clear_off_market_deals_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_clear_off_market_deals_doc_id on rpz_clear_off_market_deals (doc_id)
go

create table if not exists rpz_clear_info_off_markets (
  ciom_id        integer not null,
  com_deal_id    integer not null,
  doc_id         integer not null,
  recipient      varchar(35),
  payer          varchar(35),
  baseAssetCode  varchar(35),
  total_amount   varchar(32),
  accum_amount   varchar(32),
  estimated_date timestamp(3),
  constraint pk_rpz_clear_info_off_markets primary key (ciom_id),
  constraint fk_rpz_clear_info_off_markets_rpz_clear_off_market_deals foreign key (com_deal_id)
    references rpz_clear_off_market_deals (com_deal_id),
  constraint fk_rpz_clear_info_off_markets_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_clear_info_off_markets_doc_id on rpz_clear_info_off_markets (doc_id)
go
create index if not exists i_rpz_clear_info_off_markets_com_deal_id on rpz_clear_info_off_markets (com_deal_id)
go

create table if not exists rpz_clear_off_market_agrees (
  com_agree_id integer not null,
  com_deal_id  integer not null,
  doc_id       integer not null,
  agree_id     varchar(35) not null,
  constraint pk_rpz_clear_off_market_agrees primary key (com_agree_id),
  constraint fk_rpz_clear_off_market_agrees_rpz_clear_off_market_deals foreign key (com_deal_id)
    references rpz_clear_off_market_deals (com_deal_id),
  constraint fk_rpz_clear_off_market_agrees_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_clear_off_market_agrees_doc_id on rpz_clear_off_market_agrees (doc_id)
go
create index if not exists i_rpz_clear_off_market_agrees_com_deal_id on rpz_clear_off_market_agrees (com_deal_id)
go

create table if not exists rpz_payments (
  payment_id     integer not null,
  doc_id         integer,
  payer_code     varchar(12),
  payer_name     varchar(254),
  payment_date   timestamp(3),
  payment_amount varchar(21),
  payment_ccy    varchar(3),
  constraint pk_rpz_payments primary key (payment_id),
  constraint fk_rpz_payments_rpz_persons foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_payments_doc_id on rpz_payments (doc_id)
go

create table if not exists rpz_liability_party_money (
  money_id            integer not null,
  doc_id              integer,
  person_type         varchar(6),
  agreedMoney         varchar(19),
  agreedMoneyccy      varchar(3),
  transferredMoney    varchar(19),
  transferredMoneyccy varchar(3),
  constraint pk_rpz_liability_party_money primary key (money_id),
  constraint fk_rpz_liability_party_money_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_liability_party_money_doc_id on rpz_liability_party_money (doc_id)
go

create table if not exists rpz_liability_party_baseasset (
  asset_id                 integer not null,
  doc_id                   integer,
  person_type              varchar(6),
  agreedbaseAssetCode      varchar(35),
  agreedunit_code          varchar(35),
  agreedquantity           varchar(19),
  transferredbaseAssetCode varchar(35),
  transferredunit_code     varchar(35),
  transferredquantity      varchar(19),
  constraint pk_rpz_liability_party_baseasset primary key (asset_id),
  constraint fk_rpz_liability_party_baseasset_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_liability_party_baseasset_doc_id on rpz_liability_party_baseasset (doc_id)
go

create table if not exists rpz_ma_reg_request (
  doc_id          integer not null,
  maId            varchar(35),
  maDate          timestamp(3),
  maFileName      varchar(254),
  maExpireDate    timestamp(3),
  maRealDate      timestamp(3),
  templateDetails varchar(254),
  match_type      varchar(4),
  effectiveDate   timestamp(3),
  ma_payer        varchar(6),
  constraint pk_rpz_ma_reg_request primary key (doc_id),
  constraint fk_rpz_ma_reg_request_documents foreign key (doc_id) references documents (doc_id)
)
go
alter table rpz_ma_reg_request add column if not exists ma_payer varchar(6)
go

create table if not exists rpz_repo_request (
  doc_id  integer not null,
  maId    varchar(35),
  dealUTI varchar(35),
  constraint pk_rpz_repo_request primary key (doc_id),
  constraint fk_rpz_repo_request_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_swapcurrency_request (
  doc_id        integer not null,
  maId          varchar(35),
  dealUTI       varchar(35),
  dfi_code      varchar(9),
  relation_code varchar(35),
  cur_first     varchar(3),
  cur_second    varchar(3),
  cur_base      varchar(3),
  constraint pk_rpz_swapcurrency_request primary key (doc_id),
  constraint fk_rpz_swapcurrency_request_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_clt_ma_trade_status_advice (
  doc_id           integer not null,
  status_datetime  timestamp(3),
  type_reason_clt  varchar(4),
  reason_narrative varchar(254),
  constraint pk_rpz_clt_ma_trade_status_advice primary key (doc_id),
  constraint fk_rpz_clt_ma_trade_status_advice_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_ma_trade_statement_request (
  doc_id           integer not null,
  statement_type   varchar(4),
  reason_narrative varchar(254),
  date             timestamp(3),
  start_date       timestamp(3),
  end_date         timestamp(3),
  ref_doc_num      varchar(35),
  ref_doc_date     timestamp(3),
  ref_name         timestamp(3),
  constraint pk_rpz_ma_trade_statement_request primary key (doc_id),
  constraint fk_rpz_ma_trade_statement_request_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_matsr_doc_id on rpz_ma_trade_statement_request (doc_id)
go

create table if not exists rpz_clear_off_market (
  doc_id           integer not null,
  client           varchar(35),
  counterparty     varchar(35),
  cntr_affrm_party varchar(35),
  f_all_deals      varchar(1),
  constraint pk_rpz_clear_off_market primary key (doc_id),
  constraint fk_rpz_clear_off_market_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_contract_info_list (
  doc_id                integer not null,
  maId                  varchar(35),
  dealsUTI              varchar(35),
  startDate             timestamp(3),
  endDate               timestamp(3),
  NumberOptionContracts varchar(9),
  NumberSwapContracts   varchar(9),
  NumberOtherContracts  varchar(9),
  constraint pk_rpz_contract_info_list primary key (doc_id),
  constraint fk_rpz_contract_info_list_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists rpz_status_advice (
  doc_id   integer not null,
  maId     varchar(35),
  dealUTI  varchar(35),
  maState  varchar(50),
  reg_date timestamp(3),
  constraint pk_rpz_status_advice primary key (doc_id),
  constraint fk_rpz_status_advice_documents foreign key (doc_id) references documents (doc_id)
)
go

create table if not exists repozit_ankets (
  doc_id           integer not null,
  order_desc_id    integer,
  register_doc_id  integer not null,
  candidate_doc_id integer,
  anketa_type      citext,
  reg_date         timestamp(3),
  trade_ref        varchar(35),
  constraint pk_rpz_ankets primary key (doc_id),
  constraint fk_rpz_ankets_documents1 foreign key (doc_id) references documents (doc_id),
  constraint fk_rpz_ankets_order_descriptors foreign key (order_desc_id) references order_descriptors (order_desc_id),
  constraint fk_rpz_ankets_documents2 foreign key (register_doc_id) references documents (doc_id),
  constraint fk_rpz_ankets_documents3 foreign key (candidate_doc_id) references documents (doc_id),
  constraint pk_order_codes foreign key (anketa_type) references order_codes (order_type_id)
)
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'repozit_ankets' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'anketa_type' and att.attnum > 0 and not att.attisdropped) then
    alter table repozit_ankets add column anketa_type citext;
    alter table repozit_ankets add constraint pk_order_codes foreign key (anketa_type) references order_codes (order_type_id);
    alter table repozit_ankets add column if not exists reg_date timestamp(3);
    alter table repozit_ankets add column if not exists trade_ref varchar(35);
  end if;
end $$
go

create table if not exists rpz_clients (
  kvb_code       varchar(12),
  rpztr_code     varchar(20),
  short_name     varchar(120),
  full_name      varchar(254),
  short_name_eng varchar(120),
  full_name_eng  varchar(254),
  f_or_p         varchar(1),
  inn            varchar(24),
  swift          varchar(22),
  bic            varchar(22),
  ogrn           varchar(26),
  is_ccp         varchar(1),
  is_clearingorg varchar(1),
  in_use         varchar(1) default 'Y'
)
go

drop view if exists v_repozit_client
go
create view v_repozit_client as
  select person_code as code, short_name from persons
go

drop view if exists v_repozit_dicts
go
create view v_repozit_dicts as
  select partad_dict_id as dict_id, kvb_code as code, display_value, version
  from partad_dicts
  where schema_type = 'REPOZIT'
go

drop function if exists f_get_own_code()
go
create function f_get_own_code() returns varchar(12)
language sql stable as $$
  select cast(varvalue as varchar(12)) from control where systemid = 'SYS' and varname = 'OWN_CODE' limit 1
$$
go
grant execute on function f_get_own_code() to public
go

-- The descriptor of every document: of its file document, its order, its
-- current transit row or its repository header, the first one found.
drop view if exists doc_order_desc
go
do $$
declare
  has_files boolean := exists (select 1 from pg_class rel
                                 join pg_namespace ns on ns.oid = rel.relnamespace
                                 where ns.nspname = current_schema() and rel.relname = 'document_file'
                                   and rel.relkind in ('r', 'v', 'f', 'p'));
  has_transit boolean := exists (select 1 from pg_class rel
                                   join pg_namespace ns on ns.oid = rel.relnamespace
                                   where ns.nspname = current_schema() and rel.relname = 'v_current_trzt_docs'
                                     and rel.relkind = 'v');
begin
  execute 'create view doc_order_desc as select d.*, coalesce('
       || case when has_files then 'f.order_desc_id, ' else '' end
       || 'o.order_desc_id, '
       || case when has_transit then 't.order_desc_id, ' else '' end
       || 'rd.order_desc_id) as order_desc_id from documents d'
       || case when has_files then ' left join document_file f on f.doc_id = d.doc_id' else '' end
       || ' left join orders o on o.doc_id = d.doc_id'
       || case when has_transit then ' left join v_current_trzt_docs t on t.doc_id = d.doc_id' else '' end
       || ' left join repozit_docs rd on rd.doc_id = d.doc_id';
end $$
go

drop view if exists v_repozit_docs
go
create view v_repozit_docs as
  select d.doc_id, d.doc_type, d.doc_num, d.doc_date, d.doc_status,
         s.description as doc_status_desc, t.description as doc_type_desc,
         oc.order_type_id, oc.order_name,
         r.order_desc_id, r.doc_version_id, r.msgAction, r.msgSender, r.originator, r.msgReceiver,
         r.ref_doc_num, r.ref_doc_date, r.reg_id, r.ma_id
  from documents d
  join repozit_docs r on r.doc_id = d.doc_id
  join order_descriptors od on od.order_desc_id = r.order_desc_id
  join order_codes oc on oc.order_type_id = od.order_type_id
  join doc_status s on s.doc_status = d.doc_status
  join doc_types t on t.doc_type = d.doc_type
  where d.doc_type in ('REPOZIT', 'RPZTANKT')
go
