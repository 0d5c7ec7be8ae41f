-- A denominator of 0 meant "none"; a negative one is refused with the check.
update securities set denominator = null where denominator = 0
go
do $$
begin
  if not exists (select 1 from information_schema.check_constraints where constraint_schema = current_schema()
                 and constraint_name = 'check_securities_denominator_positive') then
    alter table securities add constraint check_securities_denominator_positive check (denominator > 0);
  end if;
end $$
go
