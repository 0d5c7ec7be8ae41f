-- FATCA questionnaires sent as transit documents, and their receipts.

create table if not exists tranzit_fatca_anketa (
  tranzit_doc_id        integer not null,
  fatca_reg_no          varchar(20) null,
  fatca_reg_date        timestamp(3) null,
  fatca_response_code   varchar(4) null,
  fatca_response_name   varchar(25) null,
  fatca_response_date   timestamp(3) null,
  fatca_status_assigned varchar(500) null,
  fatca_status_changed  varchar(500) null,
  constraint pk_tranzit_fatca_anketa primary key (tranzit_doc_id),
  constraint fk_tranzit_fatca_anketa_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)
)
go
create table if not exists tranzit_fatca_ticket (
  tranzit_doc_id         integer null,
  ticket_id              integer not null,
  doc_id                 integer not null,
  receive_date           timestamp(3) null,
  create_date            timestamp(3) null,
  fatca_response_date    timestamp(3) null,
  fatca_response_code    varchar(4) null,
  fatca_response_name    varchar(25) null,
  fatca_status           varchar(500) null,
  fatca_response_reason  varchar(250) null,
  fatca_response_comment varchar(250) null,
  constraint pk_tranzit_fatca_ticket primary key (ticket_id),
  constraint fk_tranzit_fatca_ticket_tranzit_docs foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id),
  constraint fk_tranzit_fatca_ticket_documents foreign key (doc_id) references documents (doc_id)
)
go

-- A receipt table of an earlier build lacks its document and receipt date.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'T' and c.relname < 'U' or c.relname >= 't' and c.relname < 'u'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('tranzit_fatca_ticket')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('doc_id') and a.attnum > 0 and not a.attisdropped) then
    alter table tranzit_fatca_ticket add doc_id integer not null,
      add constraint fk_tranzit_fatca_ticket_documents foreign key (doc_id) references documents (doc_id);
    alter table tranzit_fatca_ticket add column if not exists receive_date timestamp(3) null;
  end if;
end
$$
go

-- The statuses take 500 characters (a longer column keeps its length).
do $$
declare
  c record;
begin
  for c in select rel.relname as table_name, att.attname as column_name
           from pg_attribute att join pg_class rel on rel.oid = att.attrelid
             join pg_namespace ns on ns.oid = rel.relnamespace join pg_type typ on typ.oid = att.atttypid
           where ns.nspname = current_schema()
             and ((rel.relname = 'tranzit_fatca_ticket' and att.attname = 'fatca_status')
               or (rel.relname = 'tranzit_fatca_anketa' and att.attname in ('fatca_status_assigned', 'fatca_status_changed')))
             and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                 information_schema._pg_truetypmod(att.*, typ.*)) < 500
             and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped
  loop
    execute format('alter table %I alter column %I type varchar(500)', c.table_name, c.column_name);
  end loop;
end
$$
go
