-- The key of the dictionaries goes, whatever its name, before its columns widen.
do $$
declare
  pk_name text;
begin
  select c.conname into pk_name from pg_constraint c
    where c.conrelid = 'partad_dicts'::regclass and c.contype = 'p';
  if pk_name is not null then
    execute format('alter table partad_dicts drop constraint %I', pk_name);
  end if;
end $$
go
