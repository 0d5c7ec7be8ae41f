-- The account of a meeting notification.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'meeting_notifications' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'account_code' and att.attnum > 0 and not att.attisdropped) then
    alter table meeting_notifications add column account_code varchar(256);
  end if;
end $$
go
