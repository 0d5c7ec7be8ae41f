-- Every repository message belongs to a document: rows left without one are
-- removed before the key that ties them is added.
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'rpz2_docs'
                     and con.conname = 'fk_rpz2d_documents' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    delete from rpz2_docs r where not exists (select 1 from documents d where d.doc_id = r.doc_id);
    alter table rpz2_docs add constraint fk_rpz2d_documents foreign key (doc_id) references documents (doc_id);
  end if;
end $$
go
