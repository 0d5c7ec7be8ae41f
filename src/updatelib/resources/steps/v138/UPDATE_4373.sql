-- The reference of a voting instruction; the transit voting instruction keeps
-- its security code apart from the ISIN (the meeting notification's reference
-- is widened by the step itself, which keeps the views built on it).
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'iso_voting_instructions' and column_name = 'reference') then
    alter table iso_voting_instructions add column reference varchar(35);
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'iso_trzt_voting_instructions' and column_name = 'security_code') then
    alter table iso_trzt_voting_instructions rename column isin to security_code;
    alter table iso_trzt_voting_instructions add column isin varchar(12);
  end if;
end $$
go
