-- The initial database: the tables that no version step creates. It leaves the
-- database at schema version 1; the version steps take it on from there.
-- Names are unquoted (PostgreSQL folds them to lower case). Texts that the
-- program compares without regard to case are citext.

create extension if not exists citext
go

-- Program-wide and per-installation settings: one row per variable, grouped by
-- systemid ("SYS" for program-wide switches).
create table control (
  systemid    citext not null,
  varname     citext not null,
  VarValue    varchar(254),
  Description text,
  vardata     bytea,
  constraint control_key primary key (systemid, varname)
)
go

insert into control (systemid, varname, VarValue) values ('SYS', 'SCHEMA_VERSION', '1')
go
