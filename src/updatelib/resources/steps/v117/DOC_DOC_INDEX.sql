-- Links between documents are looked up by their second document too.

do $$
declare
  found integer;
begin
  call p_index_exists('doc_doc', 'idx_doc_doc_doc2_id', found);
  if found = 0 then
    create index idx_doc_doc_doc2_id on doc_doc (doc2_id);
  end if;
end
$$
go
