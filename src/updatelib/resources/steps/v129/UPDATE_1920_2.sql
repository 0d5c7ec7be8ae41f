-- Groups of section types, and which types each group holds.
create table if not exists section_type_groups (
  code      varchar(20) not null,
  item_name varchar(254) not null,
  constraint pk_section_type_groups primary key (code)
)
go
create table if not exists rmm_sec_type_group (
  type_group_code varchar(20) not null,
  type_code       varchar(2) not null,
  constraint pk_rmm_sec_type_group primary key (type_group_code, type_code)
)
go
