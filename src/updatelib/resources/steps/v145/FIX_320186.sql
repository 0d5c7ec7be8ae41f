-- Erasing a document for good, with the package files it came in or went out
-- in: a received or sent package is erased with the document unless a file of
-- another document travelled in it too, so erasing one document never takes
-- another document's package with it.
--
-- The foreign keys of the database's schema are listed, for this connection
-- only, in the temporary table table_references, which p_delete_record_cascade
-- walks.

drop procedure if exists p_erase_document(integer)
go

create procedure p_erase_document(doc_id integer)
language plpgsql
as $$
#variable_conflict use_column
declare
  f record;
begin
  drop table if exists pg_temp.table_references;
  create temp table table_references (
    main_table   varchar(128),
    main_column  varchar(128),
    child_table  varchar(128),
    child_column varchar(128),
    m2m          varchar(1) default 'N'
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

  -- The files of the document (its own and those of its transit versions).
  drop table if exists pg_temp.erase_doc_files;
  create temp table erase_doc_files on commit drop as
    select df.file_id from doc_file df where df.doc_id = p_erase_document.doc_id
    union
    select tfd.file_id
      from tranzit_docs td
      join tranzit_files_dtl tfd on tfd.tranzit_doc_id = td.tranzit_doc_id
     where td.doc_id = p_erase_document.doc_id;

  -- Received files: the import journal's rows and the package they came in.
  -- The rows are read before anything is deleted.
  for f in
    select imf.imp_file_id, imf.file_id, ip.package_id, ip.file_id as package_file_id,
           exists (select 1
                     from imp_files o
                     join (select df2.doc_id, df2.file_id from doc_file df2
                           union
                           select td2.doc_id, tfd2.file_id
                             from tranzit_docs td2
                             join tranzit_files_dtl tfd2 on tfd2.tranzit_doc_id = td2.tranzit_doc_id) other
                       on other.file_id = o.file_id
                    where o.package_id = ip.package_id
                      and other.doc_id <> p_erase_document.doc_id) as shared
      from imp_files imf
      join imp_packages ip on ip.package_id = imf.package_id
      join files pf on pf.file_id = ip.file_id
     where imf.file_id in (select e.file_id from erase_doc_files e)
  loop
    delete from imp_files where imp_file_id = f.imp_file_id;
    if not f.shared then
      call p_delete_record_cascade('files', 'file_id', f.package_file_id::varchar);
      delete from imp_packages where package_id = f.package_id;
    end if;
    call p_delete_record_cascade('files', 'file_id', f.file_id::varchar);
  end loop;

  -- Sent files and the package they went out in (file_file links a package,
  -- file1_id, to each file it carried, file2_id).
  for f in
    select fx.file_id, ff.file1_id as package_file_id,
           exists (select 1 from files p where p.file_id = ff.file1_id) as package_exists,
           exists (select 1
                     from file_file ff2
                     join doc_file df2 on df2.file_id = ff2.file2_id
                    where ff2.file1_id = ff.file1_id
                      and df2.doc_id <> p_erase_document.doc_id) as shared
      from doc_file df
      join files fx on fx.file_id = df.file_id
      left join file_file ff on ff.file2_id = df.file_id
     where df.doc_id = p_erase_document.doc_id
  loop
    if f.package_file_id is not null and f.package_exists and not f.shared then
      call p_delete_record_cascade('files', 'file_id', f.package_file_id::varchar);
    end if;
    call p_delete_record_cascade('files', 'file_id', f.file_id::varchar);
  end loop;

  drop table if exists pg_temp.erase_doc_files;
  call p_delete_record_cascade('documents', 'doc_id', p_erase_document.doc_id::varchar);
end;
$$
go
grant execute on procedure p_erase_document(integer) to public
go
