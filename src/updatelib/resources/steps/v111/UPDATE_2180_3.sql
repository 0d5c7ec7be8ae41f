-- A message's product type must exist: a reference to a product type that is
-- gone is cleared before the key is restored.
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'rpz2_docs'
                     and con.conname = 'fk_rpz2d_product_type' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    update rpz2_docs r set product_type_id = null
     where product_type_id is not null
       and not exists (select 1 from rpz2_product_type p where p.id = r.product_type_id);
    alter table rpz2_docs add constraint fk_rpz2d_product_type foreign key (product_type_id) references rpz2_product_type (id);
  end if;
end $$
go
alter table rpz2_docs drop constraint if exists chk_rpz2_docs_events_model
go
call p_drop_column_stat('rpz2_docs', 'events_model')
go
-- The purpose takes the codes of the event models, up to 100 characters.
do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'rpz2_docs' and att.attname = 'events_model'
                 and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                     information_schema._pg_truetypmod(att.*, typ.*)) < 100
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table rpz2_docs alter column events_model type varchar(100);
  end if;
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'rpz2_docs'
                     and con.conname = 'fk_rpz2d_events_model' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    alter table rpz2_docs add constraint fk_rpz2d_events_model foreign key (events_model) references rpz2_events_model (code);
  end if;
end $$
go
