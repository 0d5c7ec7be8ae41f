-- The unnamed ORDER_XML files of the meeting instructions are their source files.
update doc_file df set relation_type = 'SRC_XML'
  from files f, orders o, order_descriptors od
 where df.file_id = f.file_id and df.relation_type = 'ORDER_XML'
   and o.doc_id = df.doc_id and od.order_desc_id = o.order_desc_id
   and od.order_type_id in ('CA041', 'CA042', 'CA043') and f.file_name is null
go
-- Corporate-action instructions still being edited: the file is the source.
update doc_file df set relation_type = 'SRC_XML'
  from orders o, documents d, order_descriptors od
 where o.doc_id = df.doc_id and d.doc_id = o.doc_id and od.order_desc_id = o.order_desc_id
   and od.order_type_id in ('CA401', 'CA331') and df.relation_type = 'ORDER_XML' and d.doc_status = 'EDIT'
go
-- In any other status the signed file stays ORDER_XML and a copy of it (no
-- name, no hash) becomes the source. A document that has a source already
-- gets no second one.
do $$
declare
  pair record;
  new_file_id integer;
begin
  for pair in
    select df.doc_id, df.file_id from doc_file df
      join orders o on o.doc_id = df.doc_id
      join documents d on d.doc_id = o.doc_id
      join order_descriptors od on od.order_desc_id = o.order_desc_id
     where od.order_type_id in ('CA401', 'CA331') and df.relation_type = 'ORDER_XML' and d.doc_status <> 'EDIT'
       and not exists (select 1 from doc_file s where s.doc_id = df.doc_id and s.relation_type = 'SRC_XML')
     order by df.doc_id, df.file_id
  loop
    insert into files (file_type, file_body, compressed)
      select 'XML', f.file_body, f.compressed from files f where f.file_id = pair.file_id
      returning file_id into new_file_id;
    insert into doc_file (doc_id, file_id, relation_type) values (pair.doc_id, new_file_id, 'SRC_XML');
  end loop;
end $$
go
