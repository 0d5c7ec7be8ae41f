-- Order 97 (how reports are sent), its directories, the addresses of the
-- "send to" blocks of the report requests, and the repairs of tables that an
-- earlier build made in another shape. Every change tests for itself, so the
-- script can run again and change nothing.
drop table if exists o97_report_type
go
alter table doc_type_code_reference add column if not exists name varchar(200) null
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order40' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'reciv_bik' and att.attnum > 0 and not att.attisdropped) then
    alter table order40 add column reciv_bik varchar(11) null;
    alter table order40 add column if not exists destination varchar(8) null;
  end if;
end $$
go
alter table order4C add column if not exists reciv_bik varchar(11) null
go
create table if not exists order97 (
  doc_id     integer not null,
  reciv_code varchar(12) null,
  constraint pk_order97 primary key (doc_id),
  constraint fk_order97_doc_id foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists order97_change_rule (
  order_change_rule_id integer not null,
  doc_id               integer not null,
  priority             integer,
  prolong              varchar(1),
  depo_acc_c           varchar(12),
  sec_c                varchar(17),
  direction            varchar(1),
  report_group         varchar(2),
  report_type          varchar(5),
  instr_type           varchar(8),
  oper_type            varchar(1),
  reciv_new            varchar(12),
  send_mode            varchar(1),
  doc_format           varchar(20),
  reciv_bic            varchar(11),
  no_encrypt           varchar(1),
  email_id             integer,
  email_list           varchar(999),
  constraint fk_order97_change_rule_doc_id foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists order97_swift_report (
  order_swift_report_id integer not null,
  doc_id                integer not null,
  s_priority            integer,
  s_prolong             varchar(1),
  s_depo_acc_c          varchar(12),
  s_sec_c               varchar(17),
  s_direction           varchar(1),
  s_report_type         varchar(5),
  s_instr_type          varchar(8),
  s_swift_type          varchar(5),
  s_oper_type           varchar(1),
  s_sabst_swift_type    varchar(5),
  constraint fk_order97_swift_report_doc_id foreign key (doc_id) references documents (doc_id)
)
go
-- An earlier build named the SWIFT report columns without their "s_" prefix.
do $$
declare
  old_name text;
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order97_swift_report' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 's_priority' and att.attnum > 0 and not att.attisdropped) then
    alter table order97_swift_report drop constraint if exists fk_order97_swift_report_doc_id;
    foreach old_name in array array['priority', 'prolong', 'depo_acc_c', 'sec_c', 'direction', 'report_type',
                                    'instr_type', 'swift_type', 'oper_type', 'sabst_swift_type'] loop
      if exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order97_swift_report' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = old_name and att.attnum > 0 and not att.attisdropped) then
        execute format('alter table order97_swift_report rename column %I to %I', old_name, 's_' || old_name);
      end if;
    end loop;
    alter table order97_swift_report add constraint fk_order97_swift_report_doc_id
      foreign key (doc_id) references documents (doc_id);
  end if;
end $$
go
create table if not exists o97_swift_type (
  code varchar(10) not null,
  name varchar(210) not null,
  constraint pk_o97_swift_code primary key (code)
)
go
-- An earlier build keyed the SWIFT types by a surrogate id.
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'o97_swift_type' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'id' and att.attnum > 0 and not att.attisdropped) then
    alter table o97_swift_type drop constraint if exists pk_o97_swift_type_id;
    alter table o97_swift_type drop column id;
    if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                     join pg_namespace ns on ns.oid = rel.relnamespace
                     where ns.nspname = current_schema() and rel.relname = 'o97_swift_type'
                       and con.conname = 'pk_o97_swift_code' and rel.relkind in ('r', 'p')
                       and con.contype not in ('t', 'x')) then
      alter table o97_swift_type add constraint pk_o97_swift_code primary key (code);
    end if;
  end if;
end $$
go
create table if not exists o97_report_config (
  report_group_code varchar(2) not null,
  report_group_name varchar(210) not null,
  order_type_code   varchar(8) null,
  report_type_code  varchar(20) null,
  swift_type_code   varchar(10) null,
  in_use            varchar(2) null,
  constraint pk_o97_report_config_unique_key unique nulls not distinct
    (report_group_code, order_type_code, report_type_code, swift_type_code)
)
go
-- An earlier build keyed the report settings by a surrogate id and had no in_use.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'o97_report_config' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'in_use' and att.attnum > 0 and not att.attisdropped) then
    alter table o97_report_config drop constraint if exists pk_o97_report_config_id;
    alter table o97_report_config drop column if exists id;
    alter table o97_report_config add column in_use varchar(1) null;
    if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                     join pg_namespace ns on ns.oid = rel.relnamespace
                     where ns.nspname = current_schema() and rel.relname = 'o97_report_config'
                       and con.conname = 'pk_o97_report_config_unique_key' and rel.relkind in ('r', 'p')
                       and con.contype not in ('t', 'x')) then
      alter table o97_report_config add constraint pk_o97_report_config_unique_key unique nulls not distinct
        (report_group_code, order_type_code, report_type_code, swift_type_code);
    end if;
  end if;
end $$
go
create table if not exists order_emails (
  email_id             integer not null,
  order_change_rule_id integer null,
  doc_id               integer not null,
  email_name           varchar(255) null,
  constraint pk_order_emails primary key (email_id),
  constraint fk_order_emails_doc_id foreign key (doc_id) references documents (doc_id)
)
go
