-- A settlement place's execution priority names its settlement place and can be
-- put out of use; the priority code alone is no longer the key.
alter table settl_places_priorities drop constraint if exists pk_s_p_p
go
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'settl_places_priorities' and column_name = 'settl_place_id') then
    alter table settl_places_priorities add column settl_place_id bigint;
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'settl_places_priorities' and column_name = 'in_use') then
    alter table settl_places_priorities add column in_use varchar(1) not null
      constraint df_settl_places_priorities_in_use default 'Y'
      constraint chk_settl_places_priorities_in_use check (in_use in ('N', 'Y'));
  end if;
end $$
go
