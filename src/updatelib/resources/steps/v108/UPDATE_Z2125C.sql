-- The pledgee of an encumbrance in an owner list: its account, identifier,
-- organisation, person and address, its identity documents and e-mail
-- addresses; the print forms name the version of their layout.
alter table ol_blocked add column if not exists account_type varchar(2) null
go
alter table ol_blocked add column if not exists code varchar(255) null
go
alter table ol_blocked add column if not exists code_type varchar(4) null
go
alter table ol_blocked add column if not exists organization varchar(255) null
go
alter table ol_blocked add column if not exists scheme_name varchar(4) null
go
alter table ol_blocked add column if not exists person_code varchar(12) null
go
alter table ol_blocked add column if not exists person_name varchar(255) null
go
alter table ol_blocked add column if not exists country varchar(2) null
go
alter table ol_blocked add column if not exists postal_index varchar(16) null
go
alter table ol_blocked add column if not exists address varchar(255) null
go
alter table ol_blocked add column if not exists narrative varchar(254) null
go
create table if not exists pg_ident_docs (
  ol_blocked_id integer not null,
  ident_doc_id  integer not null,
  doc_id        varchar(40) null,
  id_type       varchar(4) null,
  narrative     varchar(254) null
)
go
create table if not exists pg_emails (
  ol_blocked_id integer not null,
  email_id      integer not null,
  email         varchar(80) null
)
go
create table if not exists pg_person_types (
  person_type      varchar(1) not null,
  person_type_name varchar(254) not null,
  constraint pk_pg_person_types primary key (person_type)
)
go
-- The dictionaries of both registrar formats in use, each row once.
drop view if exists v_partad_dicts_all_version
go
create view v_partad_dicts_all_version as
select distinct
  partad_dict_id, kvb_code, partad_code, display_value, partad_name, fixed_name, swift_code, swift_name,
  input_swift, base_price, base_agreem, base_kvb_code, base_unique_ord, display_order
from
  partad_dicts
where
  in_use = 'Y'
  and schema_type = 'PARTAD'
  and version in ('FRD_11_01', 'FCDR_12_02')
go
alter table rpt_templates add column if not exists version_cr varchar(2) null
go
