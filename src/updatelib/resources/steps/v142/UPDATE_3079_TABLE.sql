-- The format of a system message's text: TEXT or HTML.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'system_messages' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'message_format' and att.attnum > 0 and not att.attisdropped) then
    alter table system_messages add column message_format varchar(4) null;
  end if;
end $$
go
