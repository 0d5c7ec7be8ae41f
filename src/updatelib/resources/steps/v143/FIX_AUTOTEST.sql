-- The transaction type of a payment instruction.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and lower(rel.relname) = 'pg_insttodeliver' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and lower(att.attname) = 'transaction_type' and att.attnum > 0 and not att.attisdropped) then
    alter table pg_InstToDeliver add column transaction_type varchar(4) null;
  end if;
end $$
go
