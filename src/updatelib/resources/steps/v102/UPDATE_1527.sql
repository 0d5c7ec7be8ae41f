-- Accounts managed by the attorney are marked; every account starts unmarked.
do $$
begin
  if not exists (select 1 from information_schema.columns
                 where table_schema = current_schema() and table_name = 'accounts' and column_name = 'managing_attorney') then
    alter table accounts add column managing_attorney varchar(1) null default 'N'
      constraint chk_accounts_managing_attorney check (managing_attorney in ('Y', 'N'));
  end if;
end $$
go
update accounts set managing_attorney = 'N' where managing_attorney is null
go
alter table persons add column if not exists entrustor_scheme varchar(4) null
go
