-- Payment orders 07 and 19/9 carry the payment's code.
alter table o07_payment_req add column if not exists payment_code varchar(25) null
go
alter table order199 add column if not exists payment_code varchar(25) null
go
