-- The encumbrance-type tables belong in the database's own schema. A table
-- that an earlier build made under another schema is made again here, its
-- rows copied over, and the other one dropped; tables already here stay.
do $$
declare
  other_schema text;
begin
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'ol_block_type'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table ol_block_type (
      ol_blocked_id        integer null,
      ol_block_type_id     integer not null,
      block_type_code      varchar(4) null,
      block_type_narrative varchar(120) null,
      restrictions         varchar(512) null,
      code                 varchar(255) null,
      organization         varchar(255) null,
      account_type         varchar(2) null,
      person_code          varchar(12) null,
      person_name          varchar(255) null,
      person_short_name    varchar(255) null,
      person_ogrn          varchar(13) null,
      country              varchar(2) null,
      postal_index         varchar(16) null,
      address              varchar(255) null,
      individual_or_entity varchar(4) null,
      narrative            varchar(254) null,
      pledgee_narrative    varchar(255) null,
      constraint pk_ol_block_type primary key (ol_block_type_id)
    );
    select ns.nspname into other_schema from pg_class rel join pg_namespace ns on ns.oid = rel.relnamespace
     where rel.relname = 'ol_block_type' and ns.nspname not in (current_schema(), 'pg_catalog', 'information_schema')
       and rel.relkind in ('r', 'v', 'f', 'p') and not pg_is_other_temp_schema(ns.oid)
       and (pg_has_role(rel.relowner, 'USAGE')
            or has_table_privilege(rel.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')
            or has_any_column_privilege(rel.oid, 'SELECT, INSERT, UPDATE, REFERENCES'))
     order by ns.nspname limit 1;
    if other_schema is not null then
      execute format('insert into %I.%I select * from %I.%I', current_schema(), 'ol_block_type', other_schema, 'ol_block_type');
      execute format('drop table %I.%I', other_schema, 'ol_block_type');
    end if;
  end if;
end $$
go
do $$
declare
  other_schema text;
begin
  if not exists (select 1 from pg_class rel
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'block_type'
                     and rel.relkind in ('r', 'v', 'f', 'p')) then
    create table block_type (
      tranzit_doc_id       integer null,
      ol_block_type_id     integer not null,
      block_type_code      varchar(4) null,
      block_type_narrative varchar(120) null,
      restrictions         varchar(512) null,
      code                 varchar(255) null,
      organization         varchar(255) null,
      account_type         varchar(2) null,
      person_code          varchar(12) null,
      person_name          varchar(255) null,
      person_short_name    varchar(255) null,
      person_ogrn          varchar(13) null,
      country              varchar(2) null,
      postal_index         varchar(16) null,
      address              varchar(255) null,
      individual_or_entity varchar(4) null,
      narrative            varchar(254) null,
      pledgee_narrative    varchar(255) null,
      constraint pk_block_type primary key (ol_block_type_id)
    );
    select ns.nspname into other_schema from pg_class rel join pg_namespace ns on ns.oid = rel.relnamespace
     where rel.relname = 'block_type' and ns.nspname not in (current_schema(), 'pg_catalog', 'information_schema')
       and rel.relkind in ('r', 'v', 'f', 'p') and not pg_is_other_temp_schema(ns.oid)
       and (pg_has_role(rel.relowner, 'USAGE')
            or has_table_privilege(rel.oid, 'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER')
            or has_any_column_privilege(rel.oid, 'SELECT, INSERT, UPDATE, REFERENCES'))
     order by ns.nspname limit 1;
    if other_schema is not null then
      execute format('insert into %I.%I select * from %I.%I', current_schema(), 'block_type', other_schema, 'block_type');
      execute format('drop table %I.%I', other_schema, 'block_type');
    end if;
  end if;
end $$
go
