-- Every repository message belongs to a document: rows left without one are
-- removed before the key that ties them is added.
do $$
begin
  if not exists (select 1 from information_schema.table_constraints
                  where table_schema = current_schema() and table_name = 'rpz2_docs'
                    and constraint_name = 'fk_rpz2d_documents') then
    delete from rpz2_docs r where not exists (select 1 from documents d where d.doc_id = r.doc_id);
    alter table rpz2_docs add constraint fk_rpz2d_documents foreign key (doc_id) references documents (doc_id);
  end if;
end $$
go
