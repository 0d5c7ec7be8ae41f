-- The narrative of a block type in an instruction to deliver.
alter table pg_InstToDeliver add column if not exists block_type_narrative varchar(120) null
go
