-- Encumbrances of securities in orders 10, 16, 35, 36 and 37: the encumbrance,
-- its bases and its certifying documents, and the pledge reference tables.
-- Tables of an older build are brought to the present shape: their columns
-- renamed, the order's doc_id filled in, rows without an order removed, and
-- the foreign keys to documents added.

create table if not exists encumbrances (
  encum_id           integer not null,
  doc_id             integer not null,
  encum_code         varchar(4),
  encum_narr         varchar(254),
  encum_restr        varchar(254),
  encum_pled_code    varchar(12),
  encum_pled_ind_ent varchar(1) constraint chk_encumbrances_pled_ind_ent check (encum_pled_ind_ent in ('J', 'I')),
  encum_pled_name    varchar(254),
  constraint pk_encumbrances primary key (encum_id)
)
go
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'encumbrances' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'pled_ind_ent' and att.attnum > 0 and not att.attisdropped) then
    alter table encumbrances drop constraint if exists chk_encumbrances_pled_ind_ent;
    alter table encumbrances rename column pled_ind_ent to encum_pled_ind_ent;
    alter table encumbrances add constraint chk_encumbrances_pled_ind_ent check (encum_pled_ind_ent in ('J', 'I'));
    alter table encumbrances rename column pled_code to encum_pled_code;
    alter table encumbrances rename column pled_name to encum_pled_name;
  end if;
end
$$
go

alter table if exists encumbrances_bases drop constraint if exists fk_encumbrances_bases_encum_id
go
create table if not exists encumbrances_bases (
  encum_base_id  integer not null,
  encum_id       integer not null,
  doc_id         integer not null,
  eb_kvb_code    varchar(4),
  eb_partad_code varchar(4),
  eb_doc_name    varchar(210),
  eb_ddoc_num    varchar(25),
  eb_ddoc_date   timestamp(3),
  constraint pk_encumbrances_bases primary key (encum_base_id)
)
go
do $$
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'encumbrances_bases' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'kvb_code' and att.attnum > 0 and not att.attisdropped) then
    alter table encumbrances_bases rename column kvb_code to eb_kvb_code;
    alter table encumbrances_bases rename column partad_code to eb_partad_code;
    alter table encumbrances_bases rename column doc_name to eb_doc_name;
    alter table encumbrances_bases rename column ddoc_num to eb_ddoc_num;
    alter table encumbrances_bases rename column ddoc_date to eb_ddoc_date;
  end if;
end
$$
go

alter table if exists encumbrances_reg_docs drop constraint if exists fk_encumbrances_reg_docs_encum_id
go
create table if not exists encumbrances_reg_docs (
  encum_reg_doc_id  integer not null,
  encum_id          integer not null,
  doc_id            integer not null,
  erd_doc_type      varchar(4),
  erd_doc_ser       varchar(16),
  erd_doc_num       varchar(25),
  erd_doc_date      timestamp(3),
  erd_org           varchar(128),
  erd_doc_place     varchar(128),
  erd_doc_type_name varchar(60),
  erd_person_type   varchar(4),
  constraint pk_encumbrances_reg_docs primary key (encum_reg_doc_id)
)
go
do $$
declare
  col text;
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'encumbrances_reg_docs' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'doc_type' and att.attnum > 0 and not att.attisdropped) then
    foreach col in array array['doc_type', 'doc_ser', 'doc_num', 'doc_date', 'org', 'doc_place', 'doc_type_name', 'person_type']
    loop
      execute format('alter table encumbrances_reg_docs rename column %I to %I', col, 'erd_' || col);
    end loop;
  end if;
end
$$
go

create table if not exists pledge_accept_type (
  pledge_code      varchar(12) not null,
  order_type_code  varchar(8) not null,
  type_group_code  varchar(20) not null,
  f_allow_in_order numeric(1) not null default 0
                   constraint chk_pledge_accept_type_f_allow_in_order check (f_allow_in_order in (0, 1)),
  in_use           varchar(1) null default 'N' constraint chk_pledge_accept_type_in_use check (in_use in ('N', 'Y'))
)
go
create table if not exists pledge_limit (
  depo_acc_type_code varchar(20) not null,
  section_type_code  varchar(2) not null,
  pledge_code        varchar(12) not null,
  in_use             varchar(1) null default 'N' constraint chk_pledge_limit_in_use check (in_use in ('N', 'Y'))
)
go
create table if not exists pledge_accept_code_base (
  baco_code       varchar(12) not null,
  pledge_code     varchar(12) null,
  order_type_code varchar(8) not null,
  in_use          varchar(1) null default 'N' constraint chk_pledge_accept_code_base_in_use check (in_use in ('N', 'Y'))
)
go

-- The name of the operation's base, and the mark of securities encumbered by
-- obligations, whose default and allowed values the program now decides.
alter table order35 add column if not exists name_base_transactions varchar(210) null
go
alter table order36 add column if not exists name_base_transactions varchar(210) null
go
alter table order35 add column if not exists promise_ch varchar(1) null
go
alter table order10 add column if not exists promise_ch varchar(1) null
go
alter table order35 alter column promise_ch drop default
go
alter table order35 drop constraint if exists chk_order35_promise_ch
go
alter table order10 alter column promise_ch drop default
go
alter table order10 drop constraint if exists chk_order10_promise_ch
go

-- Bases and certifying documents of an older build carry no doc_id: they take
-- their encumbrance's; those whose encumbrance is gone are removed.
do $$
declare
  tab text;
begin
  foreach tab in array array['encumbrances_bases', 'encumbrances_reg_docs']
  loop
    if not exists (select 1 from pg_attribute att
                   where att.attrelid = any (array(
                           select rel.oid from pg_class rel
                           where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                             and rel.relname = tab and rel.relkind in ('r', 'v', 'f', 'p')))
                     and att.attname = 'doc_id' and att.attnum > 0 and not att.attisdropped) then
      execute format('alter table %I add column doc_id integer null', tab);
      execute format('update %I t set doc_id = e.doc_id from encumbrances e where e.encum_id = t.encum_id and t.doc_id is null', tab);
      execute format('delete from %I where doc_id is null', tab);
      execute format('alter table %I alter column doc_id set not null', tab);
    end if;
  end loop;
end
$$
go

delete from encumbrances where doc_id not in (select doc_id from documents)
go
delete from encumbrances_bases where encum_id not in (select encum_id from encumbrances)
go
delete from encumbrances_reg_docs where encum_id not in (select encum_id from encumbrances)
go

do $$
declare
  tab text;
begin
  foreach tab in array array['encumbrances', 'encumbrances_bases', 'encumbrances_reg_docs']
  loop
    if not exists (select 1 from pg_constraint k join pg_class c on c.oid = k.conrelid
                    where c.oid = to_regclass(tab) and k.conname = 'fk_' || tab || '_doc_id') then
      execute format('alter table %I add constraint %I foreign key (doc_id) references documents (doc_id)',
                     tab, 'fk_' || tab || '_doc_id');
    end if;
  end loop;
end
$$
go

-- Orders 36 of the new format still being edited: a mark other than '' or 'Y'
-- (or none) becomes ''. Only those orders: the mark of sent and archived ones
-- is what was sent and stays.
update order36 set promise_ch = ''
 where (promise_ch not in ('', 'Y') or promise_ch is null)
   and doc_id in (select d.doc_id
                    from documents d
                    join orders o on o.doc_id = d.doc_id
                   where d.doc_status = 'EDIT'
                     and o.order_desc_id = 526)
go
