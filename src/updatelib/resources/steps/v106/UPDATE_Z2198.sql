-- Owners and person types of the registrar's transfer instruction.
create table if not exists pg_owners (
  tranzit_doc_id integer not null,
  id             integer not null,
  owner          varchar(254) null,
  constraint fk_owners_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
alter table pg_InstToDeliver add column if not exists Common_Id varchar(16) null
go
create table if not exists pg_person_types (
  person_type      varchar(1) not null,
  person_type_name varchar(254) not null,
  constraint pk_pg_person_types primary key (person_type)
)
go
