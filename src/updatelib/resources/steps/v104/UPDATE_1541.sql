-- The registrar's processing-status message and the types of document
-- information.
create table if not exists pg_status_processing_advice (
  tranzit_doc_id     integer not null,
  status_code        varchar(12),
  xtnded_status_code varchar(254),
  status_datetime    timestamp(3),
  out_doc_num        varchar(254),
  in_doc_num         varchar(254),
  out_doc_date       timestamp(3),
  in_reg_date        timestamp(3),
  add_info           varchar(254),
  constraint pk_status_processing_advice primary key (tranzit_doc_id),
  constraint fk_spa_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
alter table pg_status_processing_advice alter column out_doc_date type timestamp(3) using out_doc_date::timestamp(3)
go
alter table pg_status_processing_advice alter column in_reg_date type timestamp(3) using in_reg_date::timestamp(3)
go
create table if not exists pg_spa_reason (
  spa_reason_id      integer not null,
  tranzit_doc_id     integer not null,
  reason_code        varchar(12),
  xtnded_reason_code varchar(254),
  constraint pk_spa_reason primary key (spa_reason_id),
  constraint fk_spa_reason_spa foreign key (tranzit_doc_id) references pg_status_processing_advice (tranzit_doc_id)
)
go
create index if not exists i_spar_tranzit_doc_id on pg_spa_reason (tranzit_doc_id)
go
do $$
begin
  if exists (select 1 from pg_class rel
               join pg_namespace ns on ns.oid = rel.relnamespace
               where ns.nspname = current_schema() and rel.relname = 'di_info_types'
                 and rel.relkind in ('r', 'v', 'f', 'p')) then
    if coalesce((select information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                                                               information_schema._pg_truetypmod(att.*, typ.*))
                 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace join pg_type typ on typ.oid = att.atttypid
                 where ns.nspname = current_schema() and rel.relname = 'di_info_types' and att.attname = 'info_type'
                   and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped), 0) < 12 then
      alter table di_info_types alter column info_type type varchar(12);
    end if;
    alter table di_info_types alter column info_type set not null;
  else
    create table di_info_types (
      info_type   varchar(12) not null,
      description varchar(255),
      constraint pk_di_info_types primary key (info_type)
    );
  end if;
end $$
go
