-- The key of certificates over key id and owner, and the crypto algorithm.
alter table certificates alter column key_id set not null
go
alter table certificates add constraint pk_certificates primary key (key_id, person_code)
go
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'certificates' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'crypto_algorithm' and att.attnum > 0 and not att.attisdropped) then
    alter table certificates add column crypto_algorithm varchar(4) not null constraint df_crtf_crypto_algorithm default 'GOST'
      constraint chk_crtf_crypto_algorithm check (crypto_algorithm in ('GOST', 'RSA'));
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'crl' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'crypto_algorithm' and att.attnum > 0 and not att.attisdropped) then
    alter table crl add column crypto_algorithm varchar(4) not null constraint df_crl_crypto_algorithm default 'GOST'
      constraint chk_crl_crypto_algorithm check (crypto_algorithm in ('GOST', 'RSA'));
  end if;
end $$
go
