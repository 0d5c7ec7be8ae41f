drop view if exists v_repozit_client
go
create view v_repozit_client as
  select rpztr_code as code, short_name from rpz_clients
go
