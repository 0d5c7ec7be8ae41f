-- The information request 40 names the depositor's client and addresses.
alter table order40 add column if not exists client_name varchar(254) null
go
alter table order40 add column if not exists reg_document varchar(254) null
go
alter table order40 add column if not exists jury_addr varchar(254) null
go
alter table order40 add column if not exists post_addr varchar(254) null
go
