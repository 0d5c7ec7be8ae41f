do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'rpz_swapcurrency_request'
                 and att.attname = 'relation_code'
                 and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                     information_schema._pg_truetypmod(att.*, typ.*)) < 35
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table rpz_swapcurrency_request alter column relation_code type varchar(35);
    alter table rpz_swapcurrency_request alter column relation_code drop not null;
  end if;
end $$
go
drop view if exists v_repozit_docs
go
create view v_repozit_docs as
  select d.doc_id, d.doc_type, d.doc_num, d.doc_date, d.doc_status,
         s.description as doc_status_desc, t.description as doc_type_desc,
         oc.order_type_id, oc.order_name,
         r.order_desc_id, r.doc_version_id, r.msgAction, r.msgSender, r.originator, r.msgReceiver,
         r.ref_doc_num, r.ref_doc_date, r.reg_id, r.ma_id
  from documents d
  join repozit_docs r on r.doc_id = d.doc_id
  join order_descriptors od on od.order_desc_id = r.order_desc_id
  join order_codes oc on oc.order_type_id = od.order_type_id
  join doc_status s on s.doc_status = d.doc_status
  join doc_types t on t.doc_type = d.doc_type
  where d.doc_type in ('REPOZIT', 'RPZTANKT')
go
drop view if exists v_repozit_client
go
create view v_repozit_client as
  select rpztr_code as code, short_name from rpz_clients
go
