-- A certificate is known by its key id and its owner; certificates and
-- revocation lists name their crypto algorithm (every existing one is GOST).
do $$
declare
  pk_name text;
begin
  select c.conname into pk_name from pg_constraint c where c.conrelid = 'certificates'::regclass and c.contype = 'p';
  if pk_name is null then
    alter table certificates drop constraint pk_certificates;
  else
    execute format('alter table certificates drop constraint %I', pk_name);
  end if;
end $$
go
