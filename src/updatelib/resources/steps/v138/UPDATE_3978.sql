-- The integer part of a fractional security's depository code and the
-- denominator of its fraction; a denominator is positive or absent.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'securities' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'integer_part_fi_kvb_code' and att.attnum > 0 and not att.attisdropped) then
    alter table securities add column integer_part_fi_kvb_code varchar(12);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'securities' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'denominator' and att.attnum > 0 and not att.attisdropped) then
    alter table securities add column denominator bigint;
  end if;
end $$
go
