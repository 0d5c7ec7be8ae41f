-- The application block of the fund-unit orders 35 and 36 with the owners or
-- acquirers of the units, and the repairs of the shape an earlier build gave
-- these tables. Every change tests for itself.
create table if not exists order3536_request (
  doc_id        integer not null,
  appl_type     varchar(35),
  acc_balan     varchar(33),
  appl_att      varchar(1),
  att_info      varchar(254),
  appl_n_tc     varchar(12),
  appl_d_tc     timestamp(3),
  aadd_info     varchar(254),
  security_code varchar(12),
  constraint pk_order3536_request primary key (doc_id),
  constraint fk_order3536_request_documents foreign key (doc_id) references documents (doc_id),
  constraint chk_order3536_request_appl_att check (appl_att in ('N', 'Y'))
)
go
alter table order3536_request add column if not exists appl_n_tc varchar(12)
go
alter table order3536_request add column if not exists appl_d_tc timestamp(3)
go
alter table order3536_request add column if not exists security_code varchar(12)
go
create table if not exists order3536_request_owner (
  request_owner_id integer not null,
  doc_id           integer not null,
  opr_jur_or_ind   varchar(1),
  oclient_name     varchar(254),
  regist_dat       timestamp(3),
  tax_status       varchar(1),
  client_inn       varchar(12),
  jury_addr        varchar(120),
  post_addr        varchar(120),
  oclient_acc      varchar(35),
  okvb_code        varchar(4),
  odoc_name        varchar(210),
  odoc_ser         varchar(16),
  odoc_num         varchar(25),
  odoc_date        timestamp(3),
  register_organ   varchar(128),
  odoc_place       varchar(128),
  bank_name        varchar(120),
  bank_city        varchar(35),
  bank_bic         varchar(9),
  bank_corr        varchar(20),
  inn              varchar(12),
  pay_name         varchar(160),
  pay_account      varchar(20),
  kpp              varchar(9),
  facial_acc       varchar(20),
  constraint pk_order3536_request_owner primary key (request_owner_id),
  constraint fk_order3536_request_owner_documents foreign key (doc_id) references documents (doc_id),
  constraint chk_order3536_request_owner_opr_jur_or_ind check (opr_jur_or_ind in ('J', 'I')),
  constraint chk_order3536_request_owner_tax_status check (tax_status in ('1', '2'))
)
go
-- An earlier build named six owner columns without their "o" prefix. Their
-- values move with them: a column is renamed (and widened where it is shorter)
-- rather than dropped beside an empty new one.
do $$
declare
  pair text[];
  old_len integer;
begin
  foreach pair slice 1 in array array[['kvb_code', 'okvb_code', '4'], ['doc_name', 'odoc_name', '210'],
                                      ['doc_ser', 'odoc_ser', '16'], ['doc_num', 'odoc_num', '25'],
                                      ['doc_date', 'odoc_date', '0'], ['doc_place', 'odoc_place', '128']] loop
    if exists (select 1 from pg_attribute att
               where att.attrelid = any (array(
                       select rel.oid from pg_class rel
                       where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                         and rel.relname = 'order3536_request_owner' and rel.relkind in ('r', 'v', 'f', 'p')))
                 and att.attname = pair[1] and att.attnum > 0 and not att.attisdropped) then
      if exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'order3536_request_owner' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = pair[2] and att.attnum > 0 and not att.attisdropped) then
        execute format('update order3536_request_owner set %I = %I where %I is null', pair[2], pair[1], pair[2]);
        execute format('alter table order3536_request_owner drop column %I', pair[1]);
      else
        execute format('alter table order3536_request_owner rename column %I to %I', pair[1], pair[2]);
      end if;
    end if;
    if not exists (select 1 from pg_attribute att
                   where att.attrelid = any (array(
                           select rel.oid from pg_class rel
                           where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                             and rel.relname = 'order3536_request_owner' and rel.relkind in ('r', 'v', 'f', 'p')))
                     and att.attname = pair[2] and att.attnum > 0 and not att.attisdropped) then
      if pair[3] = '0' then
        execute format('alter table order3536_request_owner add column %I timestamp(3)', pair[2]);
      else
        execute format('alter table order3536_request_owner add column %I varchar(%s)', pair[2], pair[3]);
      end if;
    elsif pair[3] <> '0' then
      select information_schema._pg_char_max_length(information_schema._pg_truetypid(att.*, typ.*),
          information_schema._pg_truetypmod(att.*, typ.*)) into old_len
        from pg_attribute att join pg_class rel on rel.oid = att.attrelid
        join pg_namespace ns on ns.oid = rel.relnamespace join pg_type typ on typ.oid = att.atttypid
        where ns.nspname = current_schema() and rel.relname = 'order3536_request_owner' and att.attname = pair[2]
          and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped;
      if old_len is not null and old_len < pair[3]::integer then
        execute format('alter table order3536_request_owner alter column %I type varchar(%s)', pair[2], pair[3]);
      end if;
    end if;
  end loop;
end $$
go
-- An earlier build keyed the owners by their document; the key belongs on the
-- owner's own id.
do $$
begin
  if exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
               join pg_namespace ns on ns.oid = rel.relnamespace
               join pg_attribute att on att.attrelid = rel.oid and att.attnum = any (con.conkey)
               where ns.nspname = current_schema() and rel.relname = 'order3536_request_owner'
                 and con.conname = 'pk_order3536_request_owner' and att.attname = 'doc_id'
                 and con.contype in ('p', 'u', 'f') and rel.relkind in ('r', 'p') and not att.attisdropped) then
    alter table order3536_request_owner drop constraint pk_order3536_request_owner;
    alter table order3536_request_owner add constraint pk_order3536_request_owner primary key (request_owner_id);
  end if;
end $$
go
alter table order35 add column if not exists narrative varchar(210)
go
alter table order35 add column if not exists promise_ch varchar(1)
go
alter table order36 add column if not exists narrative varchar(210)
go
