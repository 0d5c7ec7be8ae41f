-- Erasing a document for good: the document and every row that refers to it
-- through foreign keys, children before the rows they refer to.
--
-- Key values travel as text and reach the dynamic statements only through
-- format() (%I for names, %L for values), so an apostrophe in a value is just a
-- character and no value can change the statement. A reference cycle in the
-- data (a row that, through its children, refers back to itself) is walked
-- once: a table, column and value already on the walk's path is not entered
-- again, and the delete that the cycle still blocks fails with the server's
-- foreign-key error instead of recursing without end.

drop procedure if exists p_erase_document(integer)
go
drop procedure if exists p_delete_record_cascade(varchar, varchar, varchar, text[])
go

-- Erases one document and everything that refers to it. The foreign keys of
-- the database's schema are listed, for this connection only, in the temporary
-- table table_references, which p_delete_record_cascade walks.
create procedure p_erase_document(doc_id integer)
language plpgsql
as $$
begin
  drop table if exists pg_temp.table_references;
  create temp table table_references (
    main_table   varchar(128),
    main_column  varchar(128),
    child_table  varchar(128),
    child_column varchar(128)
  );

  insert into table_references (main_table, main_column, child_table, child_column)
  select mt.relname, ma.attname, ct.relname, ca.attname
    from pg_constraint k
    join pg_class ct on ct.oid = k.conrelid
    join pg_class mt on mt.oid = k.confrelid
    join pg_namespace cn on cn.oid = ct.relnamespace
    cross join lateral unnest(k.conkey, k.confkey) as cols(child_attnum, main_attnum)
    join pg_attribute ca on ca.attrelid = k.conrelid and ca.attnum = cols.child_attnum
    join pg_attribute ma on ma.attrelid = k.confrelid and ma.attnum = cols.main_attnum
   where k.contype = 'f'
     and cn.nspname = current_schema()
   order by mt.relname, ct.relname;

  call p_delete_record_cascade('documents', 'doc_id', doc_id::varchar);
end;
$$
go

-- Deletes the rows of current_table whose key_column equals key_value, after
-- the rows of every table that refers to them (table_references, made by the
-- caller), depth first. path holds the table, column and value of the calls
-- above this one.
create procedure p_delete_record_cascade(current_table varchar(128), key_column varchar(128),
                                         key_value varchar(100), path text[] default '{}')
language plpgsql
as $$
declare
  ref   record;
  val   text;
  step  text := current_table || '.' || key_column || '=' || coalesce(key_value, '');
begin
  if step = any(path) then
    return;
  end if;
  path := path || step;

  for ref in select child_table, child_column, main_column
               from table_references
              where main_table = current_table
              order by child_table, child_column, main_column
  loop
    for val in execute format('select distinct %I::text from %I where %I = %L',
                              ref.main_column, current_table, key_column, key_value)
    loop
      if val is null then
        continue;
      end if;
      if exists (select 1 from table_references where main_table = ref.child_table) then
        call p_delete_record_cascade(ref.child_table, ref.child_column, val, path);
      else
        execute format('delete from %I where %I = %L', ref.child_table, ref.child_column, val);
      end if;
    end loop;
  end loop;

  execute format('delete from %I where %I = %L', current_table, key_column, key_value);
end;
$$
go
