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
alter table certificates alter column key_id type varchar(16)
go
alter table certificates alter column key_id set not null
go
alter table certificates add constraint pk_certificates primary key (key_id, person_code)
go
do $$
begin
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'certificates' and column_name = 'crypto_algorithm') then
    alter table certificates add column crypto_algorithm varchar(4) not null constraint df_crtf_crypto_algorithm default 'GOST'
      constraint chk_crtf_crypto_algorithm check (crypto_algorithm in ('GOST', 'RSA'));
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'crl' and column_name = 'crypto_algorithm') then
    alter table crl add column crypto_algorithm varchar(4) not null constraint df_crl_crypto_algorithm default 'GOST'
      constraint chk_crl_crypto_algorithm check (crypto_algorithm in ('GOST', 'RSA'));
  end if;
end $$
go
