-- Order 65/3 (disclosure of beneficiaries of US securities) with its
-- beneficiaries and intermediaries, the directory of intermediaries, and the
-- option and section columns of tax disclosure reports.
create table if not exists beneficiary_order (
  doc_id            integer not null,
  outgoing_number   varchar(35) null,
  deponent          varchar(12) null,
  section_id        varchar(8) null,
  account           varchar(12) null,
  section           varchar(17) null,
  account_euroclear varchar(35) null,
  total_quantity    varchar(20) null,
  action_type       varchar(4) null,
  reference         varchar(35) null,
  fixation_date     timestamp(3) null,
  security_code     varchar(12) null,
  isin              varchar(12) null,
  option_number     varchar(3) null,
  option_type       varchar(4) null,
  constraint pk_beneficiary_order primary key (doc_id),
  constraint fk_beneficiary_order_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists beneficiary_order_beneficiaries (
  beneficiary_order_beneficiaries_id integer not null,
  doc_id                             integer not null,
  beneficiary_code                   varchar(12) null,
  beneficiary_name                   varchar(120) null,
  quantity                           varchar(20) null,
  constraint pk_beneficiary_order_beneficiaries primary key (beneficiary_order_beneficiaries_id),
  constraint fk_beneficiary_order_beneficiaries_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists beneficiary_order_intermediaries (
  beneficiary_order_intermediaries_id integer not null,
  doc_id                              integer not null,
  beneficiary_order_beneficiaries_id  integer not null,
  intermediary_number                 varchar(1) null,
  intermediary_code                   varchar(12) null,
  intermediary_name                   varchar(120) null,
  constraint pk_beneficiary_order_intermediaries primary key (beneficiary_order_intermediaries_id),
  constraint fk_beneficiary_order_intermediaries_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists intermediaries (
  intm_code      citext not null,
  intm_name      varchar(120) null,
  intm_depo_code varchar(30) null,
  intm_ogrn      varchar(35) null,
  intm_inn       varchar(12) null,
  constraint pk_intermediaries primary key (intm_code)
)
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'tax_disclosure_reports' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'section_id' and att.attnum > 0 and not att.attisdropped) then
    alter table tax_disclosure_reports add column section_id varchar(8) null;
    alter table tax_disclosure_reports add column account_euroclear varchar(35) null;
    alter table tax_disclosure_reports add column option_number varchar(3) null;
    alter table tax_disclosure_reports add column option_type varchar(4) null;
  end if;
end $$
go
-- The directory of intermediaries under the root of all directories, with the
-- rights of three groups; nothing is added twice.
insert into dictionaries (code, name, visible, parent_id, sort_order)
select 'Intermediaries', 'Посредники', 'Y', (select r.rec_id from dictionaries r where r.code = 'rootAllDictionaries'), 21
 where not exists (select 1 from dictionaries d where d.code = 'Intermediaries')
go
insert into s_users_dictionaries_rights (group_id, dictionary_rec_id)
select g.group_id, d.rec_id
  from s_groups g
  join dictionaries d on d.code = 'Intermediaries'
 where g.group_name in ('Администраторы', 'Все разрешения', 'Все справочники')
   and not exists (select 1 from s_users_dictionaries_rights r
                    where r.group_id = g.group_id and r.dictionary_rec_id = d.rec_id)
go
