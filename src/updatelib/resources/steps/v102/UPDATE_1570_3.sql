-- The pilot layout kept the obligation amounts as decimals; they are texts in
-- the workstation's notation now (a comma before the fraction). The columns
-- change type in place, so no amount is lost on the way.
do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'rpz_clear_info_off_markets'
                 and att.attname = 'total_amount'
                 and information_schema._pg_truetypid(att.*, typ.*) = 'numeric'::regtype
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table rpz_clear_info_off_markets
      alter column total_amount type varchar(32)
        using replace(cast(cast(total_amount as numeric(18, 2)) as varchar(32)), '.', ','),
      alter column accum_amount type varchar(32)
        using replace(cast(cast(accum_amount as numeric(18, 2)) as varchar(32)), '.', ',');
    alter table rpz_clear_info_off_markets alter column total_amount drop not null;
    alter table rpz_clear_info_off_markets alter column accum_amount drop not null;
  end if;
end $$
go
