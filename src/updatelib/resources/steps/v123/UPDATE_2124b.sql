-- The details of an owner list's encumbrance move from ol_blocked into a table
-- of their own, keyed by the same ids; the encumbrance types of transit
-- documents get the same table; the requisites of persons and of the
-- registrar's statements gain their document and fund columns.
do $$
declare
  moved text[] := array[]::text[];
  col text;
  blocked_counter integer;
  highest integer;
begin
  if to_regclass('ol_block_type') is null then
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
    -- Only the detail columns this database's ol_blocked really has are
    -- copied (and then dropped); the others stay empty.
    foreach col in array array['block_type_code', 'block_type_narrative', 'code', 'organization', 'account_type',
                               'person_code', 'person_name', 'country', 'postal_index', 'address', 'narrative'] loop
      if exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'ol_blocked' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = col and att.attnum > 0 and not att.attisdropped) then
        moved := moved || col;
      end if;
    end loop;
    execute format('insert into ol_block_type (ol_blocked_id, ol_block_type_id%s) select ol_blocked_id, ol_blocked_id%s '
                   'from ol_blocked',
                   (select coalesce(string_agg(', ' || quote_ident(c), ''), '') from unnest(moved) c),
                   (select coalesce(string_agg(', ' || quote_ident(c), ''), '') from unnest(moved) c));
    -- The new ids continue after the copied ones: the counter takes that of
    -- ol_blocked, and never less than the highest copied id.
    select max(counter_value) into blocked_counter from s_counters where counter_id = 'OL_BLOCKED_ID';
    select max(ol_block_type_id) into highest from ol_block_type;
    update s_counters set counter_value = greatest(coalesce(blocked_counter, 0), coalesce(highest, 0))
     where counter_id = 'OL_BLOCK_TYPE_ID';
    foreach col in array moved loop
      execute format('alter table ol_blocked drop column %I', col);
    end loop;
  end if;
end $$
go
alter table pg_ident_docs add column if not exists doc_date timestamp(3) null
go
alter table pg_ident_docs add column if not exists org varchar(255) null
go
alter table pg_ident_docs add column if not exists doc_type_name varchar(254) null
go
alter table pg_ident_docs add column if not exists doc_ser varchar(35) null
go
alter table pg_ident_docs add column if not exists doc_place varchar(254) null
go
alter table pg_ReqForStatement add column if not exists fcsm_code varchar(30) null
go
alter table pg_ReqForStatement add column if not exists ogrn_code varchar(35) null
go
alter table pg_ReqForStatement add column if not exists pif_reg_num varchar(254) null
go
alter table pg_ReqForStatement add column if not exists pif_name varchar(254) null
go
alter table pg_InstToDeliver add column if not exists fcsm_code varchar(30) null
go
alter table pg_InstToDeliver add column if not exists ogrn_code varchar(35) null
go
alter table pg_InstToDeliver add column if not exists pif_reg_num varchar(254) null
go
alter table pg_InstToDeliver add column if not exists pif_name varchar(254) null
go
create table if not exists block_type (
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
)
go
