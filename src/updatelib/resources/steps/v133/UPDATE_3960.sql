-- A voting instruction names the foreign shareholder it is given for.
alter table iso_voting_instructions add column if not exists foreign_shareholder_name varchar(140) null
go
alter table iso_voting_instructions add column if not exists foreign_shareholder_lei varchar(20) null
go
