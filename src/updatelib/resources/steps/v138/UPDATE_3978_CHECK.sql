-- A denominator of 0 meant "none"; a negative one is refused with the check.
update securities set denominator = null where denominator = 0
go
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_namespace ns on ns.oid = con.connamespace
                   where ns.nspname = current_schema() and con.conname = 'check_securities_denominator_positive'
                     and con.contype = 'c') then
    alter table securities add constraint check_securities_denominator_positive check (denominator > 0);
  end if;
end $$
go
