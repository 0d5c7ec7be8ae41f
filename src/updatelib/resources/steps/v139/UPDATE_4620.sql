-- Whether a repository document's contract has non-standard terms.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'rpz2_docs' and column_name = 'non_standard_terms') then
    alter table rpz2_docs add column non_standard_terms varchar(1) null
      constraint chk_rpz2_docs_non_standard_terms check (non_standard_terms in ('N', 'Y'));
  end if;
end $$
go
