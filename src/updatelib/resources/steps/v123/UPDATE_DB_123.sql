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
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'settl_places'
                 and att.attname = 'settl_place_id'
                 and information_schema._pg_truetypid(att.*, typ.*) = 'integer'::regtype
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    for refs in
      select c.conrelid::regclass::text as tab, c.conname, pg_get_constraintdef(c.oid) as def
        from pg_constraint c
       where c.contype = 'f' and c.confrelid = to_regclass('settl_places')
    loop
      saved := saved || format('alter table %s add constraint %I %s', refs.tab, refs.conname, refs.def);
      execute format('alter table %s drop constraint %I', refs.tab, refs.conname);
    end loop;
    select con.conname into key_name from pg_constraint con join pg_class rel on rel.oid = con.conrelid
      join pg_namespace ns on ns.oid = rel.relnamespace
      where ns.nspname = current_schema() and rel.relname = 'settl_places' and con.contype = 'p'
        and rel.relkind in ('r', 'p');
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
