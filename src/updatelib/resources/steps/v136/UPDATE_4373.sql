-- The meeting reference of a voting instruction; the transit voting
-- instructions keep the security code under its own name and get the ISIN.
do $$
begin
  if f_column_exists('iso_voting_instructions', 'reference') = 0 then
    alter table iso_voting_instructions add column reference varchar(35);
  end if;
  if f_column_exists('iso_trzt_voting_instructions', 'security_code') = 0 then
    alter table iso_trzt_voting_instructions rename column isin to security_code;
    alter table iso_trzt_voting_instructions add column isin varchar(12);
  end if;
end $$
go
