-- Deletes the document's information rows of the type; with a text, only the
-- rows that carry that text.
create function p_docs_info_delete(doc_id integer, info_type varchar(12), info_text varchar(255))
returns void
language sql
as $$
  delete from docs_info i
   where i.doc_id = p_docs_info_delete.doc_id
     and i.info_type = p_docs_info_delete.info_type
     and (p_docs_info_delete.info_text is null or i.info_text = p_docs_info_delete.info_text);
$$
go
grant execute on function p_docs_info_delete(integer, varchar, varchar) to public
