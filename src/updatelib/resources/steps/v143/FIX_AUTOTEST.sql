-- The transaction type of a payment instruction.
do $$
begin
  if not exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
                   where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                     and lower(rel.relname) = 'pg_insttodeliver'
                     and lower(att.attname) = 'transaction_type' and rel.relkind in ('r', 'v', 'f', 'p')
                     and att.attnum > 0 and not att.attisdropped) then
    alter table pg_InstToDeliver add column transaction_type varchar(4) null;
  end if;
end $$
go
