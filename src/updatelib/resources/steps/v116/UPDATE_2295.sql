-- Payments by sections or sub-accounts of an account type, and how incomes
-- are paid on a section type.
do $$
begin
  if f_column_exists('account_types', 'f_payment') = 0 then
    alter table account_types add column f_payment integer not null default 0;
    comment on column account_types.f_payment is 'Возможна выплата по разделам/субсчетам: 0-нет, 1-да.';
  end if;
  if f_column_exists('section_types', 'income_type') = 0 then
    alter table section_types add column income_type integer not null default 0;
    comment on column section_types.income_type is 'Выплата доходов по разделу (субсчету): 0–нет, 1-по разделу, 2-по субсчету. Поле используется в проверках в 07 операции,а также для определения способа выплаты доходов и при поиске банковских реквизитов.';
  end if;
  if f_column_exists('section_types', 'in_use') = 0 then
    alter table section_types add column in_use varchar(1) not null default 'Y';
  end if;
end $$
go
