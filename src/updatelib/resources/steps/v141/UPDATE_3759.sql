-- The account of a meeting notification.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'meeting_notifications' and column_name = 'account_code') then
    alter table meeting_notifications add column account_code varchar(256);
  end if;
end $$
go
