-- Additional parameters of orders 35, 36 and 37: the directory of parameters,
-- their allowed values and the values given in one document.
-- A parameter that is not checked for SWIFT characters is '0': the default is
-- one of the values its own check allows, so a row written without the column
-- is accepted.
create table if not exists order35_add_param (
  code varchar(20) not null,
  item_name varchar(254) not null,
  f_active varchar(1) not null,
  param_type varchar(1) not null,
  f_multi varchar(1) not null,
  f_check_swift_symb varchar(1) not null default '0',
  param_value_length varchar(3) null,
  link_codes varchar(500) null,
  use_area varchar(900) null,
  in_use varchar(1) null,
  constraint chk_order35_add_param_status check (f_active in ('0', '1')),
  constraint chk_order35_add_param_value_type check (param_type in ('1', '2', '3', '4')),
  constraint chk_order35_add_param_multiplicity check (f_multi in ('0', '1', '2')),
  constraint chk_order35_add_param_check_for_swift_chars check (f_check_swift_symb in ('0', '1')),
  constraint chk_order35_add_param_value_max_length check (
    param_value_length ~ '^\s*[0-9]{1,3}\s*$' and cast(trim(param_value_length) as integer) between 0 and 254),
  constraint chk_order35_add_param_in_use check (in_use in ('N', 'Y'))
)
go
create table if not exists order35_add_param_values (
  param_code varchar(20) not null,
  param_name varchar(254) not null,
  param_value varchar(80) not null,
  in_use varchar(1) null,
  constraint chk_order35_add_param_value_in_use check (in_use in ('N', 'Y'))
)
go
create table if not exists order35_36_add_info (
  add_info_id integer not null,
  param_code varchar(254) not null,
  param_name varchar(254) null,
  param_value varchar(254) not null,
  doc_id integer not null,
  constraint pk_order35_36_add_info_id primary key (add_info_id)
)
go
alter table order35_add_param alter column f_check_swift_symb set default '0'
go
