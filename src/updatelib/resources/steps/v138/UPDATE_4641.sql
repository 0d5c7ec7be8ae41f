-- The security to be acquired and the payment reference of corporate-action
-- instructions, the related reference of a corporate-action notification, and
-- the received ISO 20022 processing notifications.
do $$
declare
  t text;
begin
  foreach t in array array['iso_corp_action_instructions', 'iso_trzt_corp_action_instructions'] loop
    if not exists (select 1 from pg_attribute att
                   where att.attrelid = any (array(
                           select rel.oid from pg_class rel
                           where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                             and rel.relname = t and rel.relkind in ('r', 'v', 'f', 'p')))
                     and att.attname = 'acquirable_security' and att.attnum > 0 and not att.attisdropped) then
      execute format('alter table %I add column acquirable_security varchar(140)', t);
    end if;
    if not exists (select 1 from pg_attribute att
                   where att.attrelid = any (array(
                           select rel.oid from pg_class rel
                           where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                             and rel.relname = t and rel.relkind in ('r', 'v', 'f', 'p')))
                     and att.attname = 'payment_reference' and att.attnum > 0 and not att.attisdropped) then
      execute format('alter table %I add column payment_reference varchar(35)', t);
    end if;
  end loop;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'corp_action_notifications' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'related_reference' and att.attnum > 0 and not att.attisdropped) then
    alter table corp_action_notifications add column related_reference varchar(35);
  end if;
end $$
go
-- One row per received processing notification document.
create table if not exists iso_processing_notifications (
  doc_id                    integer not null,
  sender                    varchar(35) null,
  receiver                  varchar(35) null,
  biz_svc                   varchar(35) null,
  iso_notify_type           varchar(35) null,
  event_id                  varchar(4),
  event_description         varchar(350),
  event_parameter           varchar(350),
  linked_message_reference  varchar(35),
  reject_reason             varchar(35),
  reject_reason_description varchar(350),
  reject_date               timestamp(3),
  related_iso_notify_type   varchar(35),
  related_doc_num           varchar(35),
  constraint pk_iso_processing_notifications primary key (doc_id),
  constraint fk_iso_processing_notifications_documents foreign key (doc_id) references documents (doc_id)
)
go
