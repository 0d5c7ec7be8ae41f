-- Whether a repository document's contract has non-standard terms.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'rpz2_docs' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'non_standard_terms' and att.attnum > 0 and not att.attisdropped) then
    alter table rpz2_docs add column non_standard_terms varchar(1) null
      constraint chk_rpz2_docs_non_standard_terms check (non_standard_terms in ('N', 'Y'));
  end if;
end $$
go
