-- Accounts managed by the attorney are marked; every account starts unmarked.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'accounts' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'managing_attorney' and att.attnum > 0 and not att.attisdropped) then
    alter table accounts add column managing_attorney varchar(1) null default 'N'
      constraint chk_accounts_managing_attorney check (managing_attorney in ('Y', 'N'));
  end if;
end $$
go
update accounts set managing_attorney = 'N' where managing_attorney is null
go
alter table persons add column if not exists entrustor_scheme varchar(4) null
go
