-- The execution priorities of settlement places (a sub-directory of the
-- settlement places), whether a settlement place allows additional fields, and
-- the ICSD pool and execution priority of orders 35 and 36.
do $$
begin
  if to_regclass('settl_places_priorities') is null then
    create table settl_places_priorities (
      exec_priority varchar(4) not null,
      name          varchar(50) null,
      constraint pk_s_p_p primary key (exec_priority)
    );
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'settl_places' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'allow_additional_fields' and att.attnum > 0 and not att.attisdropped) then
    alter table settl_places add column allow_additional_fields varchar(1) null;
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order35' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'pack_reference' and att.attnum > 0 and not att.attisdropped) then
    alter table order35 add column pack_reference varchar(16) null;
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order35' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'prior_ind' and att.attnum > 0 and not att.attisdropped) then
    alter table order35 add column prior_ind varchar(4) null;
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order36' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'pack_reference' and att.attnum > 0 and not att.attisdropped) then
    alter table order36 add column pack_reference varchar(16) null;
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order36' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'prior_ind' and att.attnum > 0 and not att.attisdropped) then
    alter table order36 add column prior_ind varchar(4) null;
  end if;
end $$
go
