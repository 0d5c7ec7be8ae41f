-- The reference of a voting instruction; the transit voting instruction keeps
-- its security code apart from the ISIN (the meeting notification's reference
-- is widened by the step itself, which keeps the views built on it).
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'iso_voting_instructions' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'reference' and att.attnum > 0 and not att.attisdropped) then
    alter table iso_voting_instructions add column reference varchar(35);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'iso_trzt_voting_instructions' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'security_code' and att.attnum > 0 and not att.attisdropped) then
    alter table iso_trzt_voting_instructions rename column isin to security_code;
    alter table iso_trzt_voting_instructions add column isin varchar(12);
  end if;
end $$
go
