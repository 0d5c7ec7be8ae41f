-- The key of certificates over key id and owner, and the crypto algorithm.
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
