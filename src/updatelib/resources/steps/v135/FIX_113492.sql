-- Clients of the trade repository are looked up by code and in-use flag.
create index if not exists idx_rpz_clients$rpzt_cd_in_use on rpz_clients (rpztr_code, in_use)
go
