-- The date a repository contract questionnaire was taken off the register.
alter table rpz2_ankets add column if not exists unreg_date timestamp(3)
go
