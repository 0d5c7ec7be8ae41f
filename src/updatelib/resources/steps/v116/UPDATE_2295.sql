-- Payments by sections or sub-accounts of an account type, and how incomes
-- are paid on a section type.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'A' and c.relname < 'B' or c.relname >= 'a' and c.relname < 'b'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('account_types')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('f_payment') and a.attnum > 0 and not a.attisdropped) then
    alter table account_types add column f_payment integer not null default 0;
    comment on column account_types.f_payment is 'Возможна выплата по разделам/субсчетам: 0-нет, 1-да.';
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'S' and c.relname < 'T' or c.relname >= 's' and c.relname < 't'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('section_types')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('income_type') and a.attnum > 0 and not a.attisdropped) then
    alter table section_types add column income_type integer not null default 0;
    comment on column section_types.income_type is 'Выплата доходов по разделу (субсчету): 0–нет, 1-по разделу, 2-по субсчету. Поле используется в проверках в 07 операции,а также для определения способа выплаты доходов и при поиске банковских реквизитов.';
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'S' and c.relname < 'T' or c.relname >= 's' and c.relname < 't'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('section_types')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('in_use') and a.attnum > 0 and not a.attisdropped) then
    alter table section_types add column in_use varchar(1) not null default 'Y';
  end if;
end $$
go
