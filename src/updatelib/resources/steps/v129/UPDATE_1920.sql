-- Order 90/ECS, opening and closing sections of a special type: the depositor,
-- the action and the bank accounts of the order.
alter table order90 add column if not exists deponent_c varchar(12)
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order90' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'action' and att.attnum > 0 and not att.attisdropped) then
    alter table order90 add column action varchar(1) null constraint chk_order90_action check (action in ('1', '2'));
  end if;
end
$$
go
create table if not exists o90ecs_bank_accounts (
  doc_id   integer not null,
  bank_acc varchar(20) not null
)
go
