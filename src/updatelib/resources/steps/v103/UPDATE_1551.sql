-- Obligation orders, resource markings of credit-deal transit documents and
-- the obligation types.
create table if not exists order18 (
  doc_id          integer not null,
  deponent_c      varchar(12),
  dep_acc_c       varchar(12),
  con_code        varchar(12),
  con_acc_c       varchar(12),
  sec_c           varchar(17),
  con_sec_c       varchar(17),
  obligation_type varchar(4),
  exposure_num    varchar(16),
  termntn_dt      timestamp(3),
  sctr_ref        varchar(16),
  termntn_flag    varchar(1),
  add_info        varchar(128),
  constraint pk_order18 primary key (doc_id),
  constraint fk_order18_doc_id foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists rc_credi_mark (
  tranzit_doc_id integer not null,
  credi_mark_id  integer not null,
  ga_code        varchar(4),
  constraint pk_credi_mark primary key (credi_mark_id),
  constraint uk_credi_mark unique (tranzit_doc_id, ga_code),
  constraint fk_credi_mark_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
create table if not exists suo_agreem (
  code   varchar(4) not null,
  name   varchar(255),
  in_use varchar(1) not null constraint df_suo_agreem_in_use default 'Y'
         constraint chk_suo_agreem_in_use check (in_use in ('Y', 'N')),
  constraint pk_suo_agreem primary key (code)
)
go
create table if not exists suo_agreem_ps (
  agreem_code   varchar(4) not null,
  depo_acc_type varchar(20) not null,
  section_type  varchar(2) not null,
  in_use        varchar(1) not null constraint df_suo_agreem_ps_in_use default 'Y'
                constraint chk_suo_agreem_ps_in_use check (in_use in ('Y', 'N')),
  constraint pk_suo_agreem_ps primary key (agreem_code, depo_acc_type, section_type)
)
go
create table if not exists rc_credi_mark_header (
  tranzit_doc_id integer not null,
  out_acc_code   varchar(12) null,
  out_sec_code   varchar(17) null,
  constraint pk_credi_mark_header primary key (tranzit_doc_id),
  constraint fk_cmh_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'rc_resource' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'credi_mark_id' and att.attnum > 0 and not att.attisdropped) then
    alter table rc_resource add column credi_mark_id integer;
    alter table rc_resource add constraint fk_credi_mark_resource foreign key (credi_mark_id)
      references rc_credi_mark (credi_mark_id);
  end if;
end $$
go
alter table rc_resource add column if not exists quantity varchar(34)
go
-- The transit link of a resource row is checked against the rows it holds.
do $$
begin
  if exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
               join pg_namespace ns on ns.oid = rel.relnamespace
               where ns.nspname = current_schema() and rel.relname = 'rc_resource'
                 and con.conname = 'fr_rsrc_tranzit_doc_id' and rel.relkind in ('r', 'p')
                 and con.contype not in ('t', 'x')) then
    alter table rc_resource drop constraint fr_rsrc_tranzit_doc_id;
    alter table rc_resource add constraint fr_rsrc_tranzit_doc_id foreign key (tranzit_doc_id)
      references tranzit_docs (tranzit_doc_id);
  end if;
end $$
go
drop table if exists obligation_types
go
alter table rc_credi_mark drop column if exists acc_code
go
alter table rc_credi_mark drop column if exists sec_code
go
