-- The repository's client names take up to 302 characters.
drop view if exists v_repozit_client
go
alter table rpz_clients alter column full_name type varchar(302)
go
alter table rpz_clients alter column full_name_eng type varchar(302)
go
create view v_repozit_client as
  select rpztr_code as code, short_name, rpztr_code_action
    from rpz_clients
   where in_use = 'Y'
go
