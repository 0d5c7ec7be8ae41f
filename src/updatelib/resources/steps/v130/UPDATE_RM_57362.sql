-- Lookups of repository messages by correlation id and of files by hash.
create index if not exists idx_rpz2_docs_correlation_id on rpz2_docs (correlation_id)
go
create index if not exists idx_files_hash on files (hash)
go
