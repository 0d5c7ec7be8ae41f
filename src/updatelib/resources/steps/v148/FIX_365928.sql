-- A settlement place's execution priority names its settlement place and can be
-- put out of use; the priority code alone is no longer the key.
alter table settl_places_priorities drop constraint if exists pk_s_p_p
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'settl_places_priorities' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'settl_place_id' and att.attnum > 0 and not att.attisdropped) then
    alter table settl_places_priorities add column settl_place_id bigint;
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'settl_places_priorities' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'in_use' and att.attnum > 0 and not att.attisdropped) then
    alter table settl_places_priorities add column in_use varchar(1) not null
      constraint df_settl_places_priorities_in_use default 'Y'
      constraint chk_settl_places_priorities_in_use check (in_use in ('N', 'Y'));
  end if;
end $$
go
