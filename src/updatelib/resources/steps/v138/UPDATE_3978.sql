-- The integer part of a fractional security's depository code and the
-- denominator of its fraction; a denominator is positive or absent.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'securities' and column_name = 'integer_part_fi_kvb_code') then
    alter table securities add column integer_part_fi_kvb_code varchar(12);
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'securities' and column_name = 'denominator') then
    alter table securities add column denominator bigint;
  end if;
end $$
go
