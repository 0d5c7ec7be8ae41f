-- Settlement-place ids take bigint values. While the id is still integer, the
-- table's primary key (whatever its name) is dropped, the column widened and
-- the key made again as pk_settl_places; keys of other tables that refer to
-- it are made again the same way around the change.
do $$
declare
  key_name text;
  refs record;
  saved text[] := array[]::text[];
  saved_def text;
begin
  if exists (select 1 from information_schema.columns where table_schema = current_schema()
             and table_name = 'settl_places' and column_name = 'settl_place_id' and data_type = 'integer') then
    for refs in
      select c.conrelid::regclass::text as tab, c.conname, pg_get_constraintdef(c.oid) as def
        from pg_constraint c
       where c.contype = 'f' and c.confrelid = to_regclass('settl_places')
    loop
      saved := saved || format('alter table %s add constraint %I %s', refs.tab, refs.conname, refs.def);
      execute format('alter table %s drop constraint %I', refs.tab, refs.conname);
    end loop;
    select constraint_name into key_name from information_schema.table_constraints
     where table_schema = current_schema() and table_name = 'settl_places' and constraint_type = 'PRIMARY KEY';
    if key_name is not null then
      execute format('alter table settl_places drop constraint %I', key_name);
    end if;
    alter table settl_places alter column settl_place_id type bigint;
    alter table settl_places alter column settl_place_id set not null;
    alter table settl_places add constraint pk_settl_places primary key (settl_place_id);
    foreach saved_def in array saved loop
      execute saved_def;
    end loop;
  end if;
end $$
go
