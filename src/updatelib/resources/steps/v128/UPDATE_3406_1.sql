-- The meeting tables of an earlier build brought to their present shape. On
-- a database whose tables step 128 made, nothing here finds work to do.

do $$
begin
  if to_regclass('iso_bulletin_questions') is not null then
    alter table iso_bulletin_questions drop column if exists title;
    alter table iso_bulletin_questions drop column if exists securities;
    alter table iso_bulletin_questions drop column if exists security_desc;
    alter table iso_bulletin_questions add column if not exists description varchar(1025);
  end if;
  if to_regclass('iso_voting_details') is not null then
    alter table iso_voting_details add column if not exists description varchar(1025);
  end if;
  if to_regclass('iso_instructions') is not null then
    alter table iso_instructions add column if not exists storage_info varchar(35);
  end if;
  if to_regclass('iso_meeting_bulletin_info') is not null then
    alter table iso_meeting_bulletin_info add column if not exists issuer_code_type varchar(35);
  end if;
end
$$
go

-- Securities of a bulletin named by an identifier of their own: the ISIN
-- takes the identifiers that fit it before the old column goes.
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'iso_bulletin_securities' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'security_ident' and att.attnum > 0 and not att.attisdropped) then
    alter table iso_bulletin_securities add column if not exists isin varchar(12);
    update iso_bulletin_securities set isin = security_ident
     where isin is null and length(security_ident) <= 12;
    alter table iso_bulletin_securities drop column security_ident;
  end if;
end
$$
go

create table if not exists iso_bulletin_question_securities (
  bulletin_quest_sec_id integer not null,
  doc_id                integer not null,
  bulletin_questions_id integer not null,
  isin                  varchar(12),
  descr                 varchar(140),
  constraint pk_iso_bulletin_question_securities primary key (bulletin_quest_sec_id)
)
go
alter table iso_bulletin_question_securities
  drop constraint if exists fk_iso_bulletin_question_securities_iso_bulletin_questions
go
do $$
begin
  if not exists (select 1 from pg_constraint
                  where conrelid = to_regclass('iso_bulletin_question_securities')
                    and conname = 'fk_iso_bulletin_question_securities_documents') then
    alter table iso_bulletin_question_securities add constraint fk_iso_bulletin_question_securities_documents
      foreign key (doc_id) references documents (doc_id);
  end if;
end
$$
go

-- Transit meeting tables still keyed by the document: each row takes the
-- transit document of its document (0 when there is none, which the new key
-- then refuses), and the key moves to the transit document.
do $$
declare
  tab text;
  con record;
begin
  foreach tab in array array['iso_trzt_meeting_notifications', 'iso_trzt_voting_instructions',
                             'iso_trzt_processing_notifications']
  loop
    if exists (select 1 from pg_attribute att
               where att.attrelid = any (array(
                       select rel.oid from pg_class rel
                       where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                         and rel.relname = tab and rel.relkind in ('r', 'v', 'f', 'p')))
                 and att.attname = 'doc_id' and att.attnum > 0 and not att.attisdropped)
       and not exists (select 1 from pg_attribute att
                       where att.attrelid = any (array(
                               select rel.oid from pg_class rel
                               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                                 and rel.relname = tab and rel.relkind in ('r', 'v', 'f', 'p')))
                         and att.attname = 'tranzit_doc_id' and att.attnum > 0 and not att.attisdropped) then
      for con in select conname from pg_constraint
                  where conrelid = to_regclass(tab)
                    and (contype = 'p' or (contype = 'f' and confrelid = to_regclass('documents')))
      loop
        execute format('alter table %I drop constraint %I', tab, con.conname);
      end loop;
      execute format('alter table %I add column tranzit_doc_id integer not null default 0', tab);
      execute format('update %I t set tranzit_doc_id = (select max(td.tranzit_doc_id) from tranzit_docs td '
                     'where td.doc_id = t.doc_id) where exists (select 1 from tranzit_docs td where td.doc_id = t.doc_id)',
                     tab);
      execute format('alter table %I add constraint %I primary key (tranzit_doc_id)', tab, 'pk_' || tab);
      execute format('alter table %I add constraint %I foreign key (tranzit_doc_id) references tranzit_docs (tranzit_doc_id)',
                     tab, 'fk_' || tab || '_tranzit_docs');
      execute format('alter table %I drop column doc_id', tab);
    end if;
    if to_regclass(tab) is not null
       and not exists (select 1 from pg_attribute att
                       where att.attrelid = any (array(
                               select rel.oid from pg_class rel
                               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                                 and rel.relname = tab and rel.relkind in ('r', 'v', 'f', 'p')))
                         and att.attname = 'biz_svc' and att.attnum > 0 and not att.attisdropped) then
      execute format('alter table %I add column biz_svc varchar(35)', tab);
      execute format('update %I t set biz_svc = od.order_type_id from tranzit_docs td '
                     'join order_descriptors od on od.order_desc_id = td.order_desc_id '
                     'where td.tranzit_doc_id = t.tranzit_doc_id', tab);
    end if;
  end loop;
end
$$
go

create table if not exists iso_related_instructions (
  doc_id          integer not null,
  deposit_c       varchar(12),
  contrag_c       varchar(12),
  contr_d_id      varchar(18),
  iso_notify_type varchar(35),
  order_type_id   varchar(8),
  createdate      timestamp(3),
  constraint pk_iso_related_instructions primary key (doc_id),
  constraint fk_iso_related_instructions_documents foreign key (doc_id) references documents (doc_id)
)
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'iso_related_instructions' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'order_type_id' and att.attnum > 0 and not att.attisdropped) then
    alter table iso_related_instructions add column order_type_id varchar(8);
    update iso_related_instructions r set order_type_id = od.order_type_id
      from orders o join order_descriptors od on od.order_desc_id = o.order_desc_id
     where o.doc_id = r.doc_id;
  end if;
end
$$
go

alter table if exists meeting_notifications drop column if exists security_code
go
