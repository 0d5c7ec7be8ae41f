-- The output form of an order code takes up to 50 characters.
call p_drop_column_stat('order_codes', 'out_form')
go
do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'order_codes' and att.attname = 'out_form'
                 and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                     information_schema._pg_truetypmod(att.*, typ.*)) < 50
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table order_codes alter column out_form type varchar(50);
  end if;
end $$
go
-- The correlation of the message a repository message continues.
alter table rpz2_docs add column if not exists parent_correlation_id varchar(100)
go
-- Product types no longer offered stay for the documents that name them.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'R' and c.relname < 'S' or c.relname >= 'r' and c.relname < 's'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('rpz2_product_type')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('in_use') and a.attnum > 0 and not a.attisdropped) then
    alter table rpz2_product_type add column in_use varchar(1) not null constraint df_rpz2pt_in_use default 'Y';
  end if;
end $$
go
