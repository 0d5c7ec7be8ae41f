alter table repozit_docs add column if not exists ref_msg_action varchar(4)
go
alter table rpz_clients add column if not exists rpztr_code_action varchar(254)
go
alter table rpz_clear_off_market add column if not exists payer varchar(6)
go
drop view if exists v_repozit_client
go
create view v_repozit_client as
  select rpztr_code as code, short_name, rpztr_code_action from rpz_clients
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
