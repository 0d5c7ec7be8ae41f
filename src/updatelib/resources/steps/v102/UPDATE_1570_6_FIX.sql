-- A view v_repozit_docs may stand in any schema of the database; every one
-- goes, so that one is made again in the database's own schema.
do $$
declare
  r record;
begin
  for r in select n.nspname, c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace
           where c.relkind = 'v' and c.relname = 'v_repozit_docs'
             and n.nspname not in ('pg_catalog', 'information_schema') loop
    execute format('drop view %I.%I', r.nspname, r.relname);
  end loop;
end $$
go
