-- ISO 20022 corporate actions: the instructions table under its right name,
-- its new columns, the transit tables of notifications and instructions, the
-- document version of an order, and the indexes on the message kinds.
do $$
begin
  if to_regclass('iso_corp_action_instructions') is null and to_regclass('iso_corp_action_insructions') is not null then
    alter table iso_corp_action_insructions rename to iso_corp_action_instructions;
  end if;
  if to_regclass('iso_corp_action_instructions') is not null then
    if to_regclass('pk_iso_corp_action_instructions') is null
       and exists (select 1 from pg_constraint where conrelid = 'iso_corp_action_instructions'::regclass
                   and conname = 'pk_iso_corp_action_insructions') then
      alter table iso_corp_action_instructions rename constraint pk_iso_corp_action_insructions
        to pk_iso_corp_action_instructions;
    end if;
    if not exists (select 1 from pg_constraint where conname = 'fk_iso_corp_action_instructions_documents'
                   and connamespace = current_schema()::regnamespace)
       and exists (select 1 from pg_constraint where conrelid = 'iso_corp_action_instructions'::regclass
                   and conname = 'fk_iso_corp_action_insructions_documents') then
      alter table iso_corp_action_instructions rename constraint fk_iso_corp_action_insructions_documents
        to fk_iso_corp_action_instructions_documents;
    end if;
  end if;
end $$
go
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_corp_action_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('corp_action_option_code') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_corp_action_instructions add column corp_action_option_code varchar(4);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_corp_action_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('corp_action_option_flag') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_corp_action_instructions add column corp_action_option_flag varchar(4);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_corp_action_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('isin') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_corp_action_instructions add column isin varchar(12);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_corp_action_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('security_code') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_corp_action_instructions add column security_code varchar(140);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_corp_action_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('account_code') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_corp_action_instructions add column account_code varchar(35);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_corp_action_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('unit') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_corp_action_instructions add column unit varchar(20);
  end if;
end $$
go
create table if not exists iso_trzt_corp_action_notifications (
  iso_notify_type varchar(35),
  notify_id       varchar(35),
  reference       varchar(35),
  action_type     varchar(4),
  voluntary       varchar(4),
  security_code   varchar(12),
  isin            varchar(12),
  payment_agent   varchar(350),
  sender          varchar(35) null,
  receiver        varchar(35) null,
  tranzit_doc_id  integer not null,
  biz_svc         varchar(35) null,
  constraint pk_iso_trzt_corp_action_notifications primary key (tranzit_doc_id),
  constraint fk_iso_trzt_corp_action_notifications_tranzit_docs foreign key (tranzit_doc_id)
    references tranzit_docs (tranzit_doc_id)
)
go
create table if not exists iso_trzt_corp_action_instructions (
  iso_notify_type         varchar(35) null,
  corp_action_reference   varchar(35) null,
  corp_action_type_code   varchar(4) null,
  corp_action_option_code varchar(4) null,
  corp_action_option_flag varchar(4) null,
  isin                    varchar(12) null,
  security_code           varchar(140) null,
  account_code            varchar(35) null,
  unit                    varchar(20) null,
  sender                  varchar(35) null,
  receiver                varchar(35) null,
  tranzit_doc_id          integer not null,
  biz_svc                 varchar(35) null,
  constraint pk_iso_trzt_corp_action_instructions primary key (tranzit_doc_id),
  constraint fk_iso_trzt_corp_action_instructions_tranzit_docs foreign key (tranzit_doc_id)
    references tranzit_docs (tranzit_doc_id)
)
go
do $$
begin
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'O' and c.relname < 'P' or c.relname >= 'o' and c.relname < 'p'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('orders')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('doc_version_id') and a.attnum > 0 and not a.attisdropped) then
    alter table orders add column doc_version_id integer null;
  end if;
end $$
go
create index if not exists i_corp_action_notifications_action_type on corp_action_notifications (action_type)
go
create index if not exists i_meeting_notifications_action_type on meeting_notifications (action_type)
go
create index if not exists i_iso_trzt_meeting_notifications_notify_type on iso_trzt_meeting_notifications (notify_type)
go
create index if not exists i_iso_trzt_voting_instructions_instruction_type
  on iso_trzt_voting_instructions (instruction_type)
go
create index if not exists i_iso_trzt_corp_action_notifications_action_type
  on iso_trzt_corp_action_notifications (action_type)
go
create index if not exists i_iso_trzt_corp_action_instructions_corp_action_type_code
  on iso_trzt_corp_action_instructions (corp_action_type_code)
go
