-- The format of a system message's text: TEXT or HTML.
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'system_messages' and column_name = 'message_format') then
    alter table system_messages add column message_format varchar(4) null;
  end if;
end $$
go
