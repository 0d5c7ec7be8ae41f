-- The body of the registrar's free-format message (a transit document) with
-- the registration details, phones, e-mail addresses and issuers it carries.
create table if not exists pg_free_format_message (
  tranzit_doc_id              integer not null,
  ref_doc_num                 varchar(25),
  ref_doc_date                timestamp(3),
  ref_name                    varchar(60),
  reg_code                    varchar(12),
  reg_name                    varchar(254),
  reg_individual_or_entity    varchar(4),
  account_id                  varchar(35),
  account_issuer              varchar(254),
  account_scheme_name         varchar(4),
  account_type_code           varchar(2),
  account_narrative           varchar(254),
  account_holder_id           varchar(30),
  account_holder_id_type      varchar(4),
  account_holder_id_narrative varchar(254),
  account_holder_id_date      timestamp(3),
  message_type                varchar(3),
  message_text                varchar(4000),
  constraint pk_pg_free_format_message primary key (tranzit_doc_id),
  constraint fk_pg_free_format_message_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
-- Each row table gets its id counter when it is made.
do $$
begin
  if to_regclass('pg_ffm_entity_reg_details') is null then
    create table pg_ffm_entity_reg_details (
      ffmerd_id             integer not null,
      tranzit_doc_id        integer not null,
      reg_doc_type          varchar(4),
      reg_num               varchar(25),
      date_of_incorporation timestamp(3),
      reg_org               varchar(128),
      constraint pk_pg_ffm_entity_reg_details primary key (ffmerd_id),
      constraint fk_pg_ffm_entity_reg_pg_free_format_message foreign key (tranzit_doc_id)
        references pg_free_format_message (tranzit_doc_id)
    );
    insert into s_counters (counter_id, counter_date, counter_value, system, caption)
    select 'FFMERD_ID', current_date, 0, 'Y', 'ID сведений о регистрации'
     where not exists (select 1 from s_counters where counter_id = 'FFMERD_ID');
  end if;
  if to_regclass('pg_ffm_phone') is null then
    create table pg_ffm_phone (
      ffm_phone_id   integer not null,
      tranzit_doc_id integer not null,
      phone_num      varchar(30),
      phone_type     varchar(4),
      constraint pk_pg_ffm_phone primary key (ffm_phone_id),
      constraint fk_pg_ffm_phone_pg_free_format_message foreign key (tranzit_doc_id)
        references pg_free_format_message (tranzit_doc_id)
    );
    insert into s_counters (counter_id, counter_date, counter_value, system, caption)
    select 'FFM_PHONE_ID', current_date, 0, 'Y', 'ID телефонного номера'
     where not exists (select 1 from s_counters where counter_id = 'FFM_PHONE_ID');
  end if;
  if to_regclass('pg_ffm_email') is null then
    create table pg_ffm_email (
      ffm_email_id   integer not null,
      tranzit_doc_id integer not null,
      e_mail         varchar(80),
      constraint pk_pg_ffm_email primary key (ffm_email_id),
      constraint fk_pg_ffm_email_pg_free_format_message foreign key (tranzit_doc_id)
        references pg_free_format_message (tranzit_doc_id)
    );
    insert into s_counters (counter_id, counter_date, counter_value, system, caption)
    select 'FFM_EMAIL_ID', current_date, 0, 'Y', 'ID email'
     where not exists (select 1 from s_counters where counter_id = 'FFM_EMAIL_ID');
  end if;
  if to_regclass('pg_ffm_issuer') is null then
    create table pg_ffm_issuer (
      ffm_issuer_id  integer not null,
      tranzit_doc_id integer not null,
      code           varchar(12),
      name           varchar(254),
      id             varchar(12),
      issuer         varchar(254),
      scheme_name    varchar(4),
      constraint pk_pg_ffm_issuer primary key (ffm_issuer_id),
      constraint fk_pg_ffm_issuer_pg_free_format_message foreign key (tranzit_doc_id)
        references pg_free_format_message (tranzit_doc_id)
    );
    insert into s_counters (counter_id, counter_date, counter_value, system, caption)
    select 'FFM_ISSUER_ID', current_date, 0, 'Y', 'ID эмитента'
     where not exists (select 1 from s_counters where counter_id = 'FFM_ISSUER_ID');
  end if;
end $$
go
