-- The issuer of the securities of a meeting.
do $$
begin
  if f_column_exists('meeting_notifications', 'issuer') = 0 then
    alter table meeting_notifications add column issuer varchar(350);
  end if;
end $$
go
