-- Request 42, kind 8: on accounts and account sections; whether to show the
-- accounts with their sections.
insert into o_rep_forms (rep_form, order_type, description, version)
select '8', '42', 'О счетах/ разделах счетов депо', 1
 where not exists (select 1 from o_rep_forms where rep_form = '8' and order_type = '42')
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order40' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'acc_with_sec' and att.attnum > 0 and not att.attisdropped) then
    alter table order40 add column acc_with_sec varchar(1) null
      constraint chk_order40_acc_with_sec check (acc_with_sec in ('N', 'Y') or acc_with_sec is null);
  end if;
end
$$
go
