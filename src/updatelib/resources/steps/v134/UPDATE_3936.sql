-- The interest-rate terms of order 19: the base rates by currency and the
-- methods of calculating the interest.
do $$
begin
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'interest_rate_type'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table interest_rate_type (
      code varchar(8) not null,
      item_name varchar(256) null,
      currency_code varchar(3) null,
      in_use varchar(1) null,
      source varchar(1) null,
      ticker varchar(60) null,
      constraint uk_interest_rate_type unique (code, currency_code)
    );
  end if;
  -- The first form had a status in place of in_use and a key on the code alone;
  -- its rows stay.
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'interest_rate_type' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'status' and att.attnum > 0 and not att.attisdropped)
     and not exists (select 1 from pg_attribute att
                     where att.attrelid = any (array(
                             select rel.oid from pg_class rel
                             where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                               and rel.relname = 'interest_rate_type' and rel.relkind in ('r', 'v', 'f', 'p')))
                       and att.attname = 'in_use' and att.attnum > 0 and not att.attisdropped) then
    alter table interest_rate_type rename column status to in_use;
  end if;
  if exists (select 1 from pg_constraint where conrelid = to_regclass('interest_rate_type')
             and conname = 'pk_interest_rate_type') then
    alter table interest_rate_type drop constraint pk_interest_rate_type;
    if not exists (select 1 from pg_constraint where conrelid = to_regclass('interest_rate_type')
                   and conname = 'uk_interest_rate_type') then
      alter table interest_rate_type add constraint uk_interest_rate_type unique (code, currency_code);
    end if;
  end if;
end $$
go
do $$
begin
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'methods_calculation_percent'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table methods_calculation_percent (
      code varchar(8) not null,
      swift_code varchar(4) null,
      base_name varchar(256) null,
      constraint pk_methods_calculation_percent primary key (code)
    );
  end if;
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'methods_calculation_percent' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'status' and att.attnum > 0 and not att.attisdropped) then
    alter table methods_calculation_percent drop column status;
  end if;
end $$
go
-- The first form of the currency table named its method column differently; it
-- is made again, empty.
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'methods_calculation_percent_tabl' and rel.relkind in ('r', 'v', 'f', 'p')))
               and upper(att.attname) = 'METHODS_CALCULATION_PERCENT_CODE' and att.attnum > 0 and not att.attisdropped) then
    drop table methods_calculation_percent_tabl;
  end if;
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'methods_calculation_percent_tabl'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table methods_calculation_percent_tabl (
      code varchar(8) not null,
      currency_code varchar(3) not null,
      constraint pk_methods_calculation_percent_tabl primary key (code, currency_code),
      constraint fk_methods_calculation_percent_tabl_methods_calculation_percent foreign key (code)
        references methods_calculation_percent (code)
    );
  end if;
end $$
go
alter table order19 add column if not exists base_rate varchar(8) null
go
alter table order19 add column if not exists spread_rate varchar(17) null
go
alter table order19 add column if not exists int_meth varchar(8) null
go
