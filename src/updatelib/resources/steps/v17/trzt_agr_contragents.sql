-- The participants that have signed a general agreement.
create table trzt_agr_contragents (
  agrement_code citext not null,
  person_code citext not null,
  commentary varchar(128),
  constraint trzt_agr_contragents$PrimaryKey primary key (agrement_code, person_code)
)
