-- The obligation details of order 19 (delivery and receipt of obligations).
alter table order19 add column if not exists obligation_type varchar(4) null
go
alter table order19 add column if not exists exposure_num varchar(16) null
go
alter table order19 add column if not exists termntn_dt timestamp(3) null
go
alter table order19 add column if not exists cash_curr varchar(3) null
go
alter table order19 add column if not exists cash_amount numeric(15, 2) null
go
alter table order19 add column if not exists annu_rate varchar(12) null
go
alter table order19 add column if not exists pack_reference varchar(16) null
go
alter table order19 add column if not exists pack_order_num varchar(3) null
go
alter table order19 add column if not exists pack_order_count varchar(3) null
go
alter table order19 add column if not exists threshold varchar(12) null
go
alter table order19 add column if not exists without_suo varchar(1) null
go
alter table order19 add column if not exists shift_term_dt varchar(1) null
go
alter table order19 add column if not exists keep_bad_sec varchar(1) null
go
