-- Tax disclosure: the account owner and the total balance of a report, the
-- number of the notification an order answers.
do $$
begin
  if f_column_exists('tax_disclosure_reports', 'account_owner') = 0 then
    alter table tax_disclosure_reports add account_owner varchar(35) null;
  end if;
  if f_column_exists('tax_disclosure_reports', 'total_balance') = 0 then
    alter table tax_disclosure_reports add total_balance varchar(35) null;
  end if;
  if f_column_exists('tax_orders', 'notification_doc_num') = 0 then
    alter table tax_orders add notification_doc_num varchar(18) null;
  end if;
end $$
go
