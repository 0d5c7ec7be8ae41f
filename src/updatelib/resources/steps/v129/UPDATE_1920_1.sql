-- The bank accounts of an order are found by its document; they carry no key.
create index if not exists o90ecs_bank_accounts_doc_id on o90ecs_bank_accounts (doc_id)
go
alter table o90ecs_bank_accounts drop constraint if exists pk_o90ecs_bank_accounts
go
