-- Service places of the participants' questionnaires (a questionnaire's
-- SERV_PLACE names one); the reference texts name the depository.
create table serv_places (
  serv_place  citext not null,
  description varchar(120),
  constraint pk_serv_places primary key (serv_place)
)
go

-- The issuer's name and the registrar that keeps a security's register (a
-- participant's code) with its name; the securities view and the registrar
-- lookups read them.
alter table securities add issuer_name varchar(254)
go
alter table securities add registrator_code citext
go
alter table securities add registrator_name varchar(254)
go
