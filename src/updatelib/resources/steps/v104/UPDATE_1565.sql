-- Transit documents carry the currency-control mark; existing ones are unmarked.
alter table tranzit_docs add column if not exists currency_control varchar(2) not null default 'N'
go
