-- The code of the basis of transactions in instructions to deliver and in
-- orders 35 and 36, and the fund details of the registrar's owner list.
alter table pg_InstToDeliver add column if not exists code_base_transactions varchar(254) null
go
alter table pg_register_of_shareholders add column if not exists ogrn_code varchar(254) null
go
alter table pg_register_of_shareholders add column if not exists pif_reg_num varchar(254) null
go
alter table pg_register_of_shareholders add column if not exists pif_name varchar(254) null
go
alter table order36 add column if not exists code_base_transactions varchar(4) null
go
alter table order35 add column if not exists code_base_transactions varchar(4) null
go
-- Which order types a dictionary code applies to.
drop table if exists t_rmm_partad_code_ot
go
create table if not exists rmm_partad_code_ot (
  partad_dict_id varchar(100) not null,
  kvb_code       varchar(20) not null,
  partad_code    varchar(12) not null,
  version        varchar(12) not null,
  ot_code        varchar(8) not null
)
go
-- The dictionaries of every active depository schema version.
create or replace view v_partad_dicts_all_version as
  select distinct partad_dict_id, kvb_code, partad_code, display_value, partad_name, fixed_name, swift_code, swift_name,
         input_swift, base_price, base_agreem, base_kvb_code, base_unique_ord, display_order
    from partad_dicts
   where in_use = 'Y' and schema_type = 'PARTAD'
     and version in (select version from xml_schemas where schema_type = 'PARTAD' and isactive = 'Y')
go
-- The state registration number of an issuer takes up to 35 characters.
do $$
begin
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'issuers' and att.attname = 'ogrn'
                 and information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
                     information_schema._pg_truetypmod(att.*, typ.*)) < 35
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table issuers alter column ogrn type varchar(35);
  end if;
end $$
go
alter table rmm_partad_code_ot add column if not exists in_use varchar(1) null
go
