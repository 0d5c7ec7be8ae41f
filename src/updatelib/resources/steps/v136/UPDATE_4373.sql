-- The meeting reference of a voting instruction; the transit voting
-- instructions keep the security code under its own name and get the ISIN.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_voting_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('reference') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_voting_instructions add column reference varchar(35);
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'I' and c.relname < 'J' or c.relname >= 'i' and c.relname < 'j'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('iso_trzt_voting_instructions')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('security_code') and a.attnum > 0 and not a.attisdropped) then
    alter table iso_trzt_voting_instructions rename column isin to security_code;
    alter table iso_trzt_voting_instructions add column isin varchar(12);
  end if;
end $$
go
