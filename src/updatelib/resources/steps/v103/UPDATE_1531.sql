-- Groups of account types for the registrars' formats, and the columns the
-- new format versions of orders 35 and 36 and the registrar messages carry.
create table if not exists account_type_groups (
  code      varchar(20),
  item_name varchar(254),
  in_use    varchar(1) default 'Y'
)
go
create table if not exists rmm_depo_acc_type_group (
  type_code       varchar(20),
  type_group_code varchar(20),
  in_use          varchar(1) default 'Y'
)
go
alter table securities add column if not exists type_nd varchar(4) null
go
alter table securities add column if not exists date_begin_nd timestamp(3) null
go
alter table order35 add column if not exists pr_jur_or_ind varchar(1) null
go
alter table order35 add column if not exists sr_acc_type varchar(2) null
go
alter table pg_InstToDeliver add column if not exists acc_hldr_short_name varchar(254) null
go
alter table pg_InstToDeliver add column if not exists contrag_short_name varchar(254) null
go
alter table pg_ReqForStatement add column if not exists acc_hldr_short_name varchar(254) null
go
alter table pg_ReqForStatement add column if not exists contrag_short_name varchar(254) null
go
alter table pg_person_dtl_info add column if not exists short_name varchar(254) null
go
