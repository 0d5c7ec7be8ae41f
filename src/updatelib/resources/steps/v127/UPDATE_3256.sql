-- The values an order-93 parameter may take: the one written into the XML
-- file and the one shown to the user.
create table if not exists o93_change_param_values (
  field_code varchar(120) not null,
  im_value   varchar(200),
  user_value varchar(200),
  in_use     varchar(1) not null constraint chk_o93_change_param_values_in_use check (in_use in ('N', 'Y'))
)
go
-- The changed parameters of an order 93 (its securities rows) no longer have
-- to name a parameter of the directory.
alter table order_sec drop constraint if exists fk_o93_change_params_field_code
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'o93_change_params' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'is_required' and att.attnum > 0 and not att.attisdropped) then
    alter table o93_change_params add column is_required varchar(1) not null default 'N'
      constraint chk_o93_change_params_is_required check (is_required in ('N', 'Y'));
  end if;
end
$$
go
