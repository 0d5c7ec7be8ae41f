-- Order 530 marks the orders the program created by itself.
do $$
begin
  if f_column_exists('order530', 'created_automatically') = 0 then
    alter table order530 add column created_automatically varchar(1)
      constraint df_o530_created_automatically default 'N'
      constraint chk_o530_created_automatically check (created_automatically in ('N', 'Y'));
  end if;
end $$
go
