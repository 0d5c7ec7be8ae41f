-- Obligations of a performance report are grouped now: each group carries the
-- contracts it concerns. The pilot layout linked contracts to single obligation
-- rows (rpz_ciom_agrees); every such row becomes a group of its own.
create table if not exists rpz_clear_off_market_deals (
  com_deal_id integer not null,
  doc_id      integer not null,
  constraint pk_rpz_clear_off_market_deals primary key (com_deal_id),
  constraint fk_rpz_clear_off_market_deals_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_clear_off_market_deals_doc_id on rpz_clear_off_market_deals (doc_id)
go
create table if not exists rpz_clear_off_market_agrees (
  com_agree_id integer not null,
  com_deal_id  integer not null,
  doc_id       integer not null,
  agree_id     varchar(35) not null,
  constraint pk_rpz_clear_off_market_agrees primary key (com_agree_id),
  constraint fk_rpz_clear_off_market_agrees_rpz_clear_off_market_deals foreign key (com_deal_id)
    references rpz_clear_off_market_deals (com_deal_id),
  constraint fk_rpz_clear_off_market_agrees_documents foreign key (doc_id) references documents (doc_id)
)
go
create index if not exists i_rpz_clear_off_market_agrees_doc_id on rpz_clear_off_market_agrees (doc_id)
go
create index if not exists i_rpz_clear_off_market_agrees_com_deal_id on rpz_clear_off_market_agrees (com_deal_id)
go
alter table rpz_clear_info_off_markets add column if not exists com_deal_id integer
go
do $$
begin
  if exists (select 1 from pg_class rel
               join pg_namespace ns on ns.oid = rel.relnamespace
               where ns.nspname = current_schema() and rel.relname = 'rpz_ciom_agrees'
                 and rel.relkind in ('r', 'v', 'f', 'p')) then
    insert into rpz_clear_off_market_deals (com_deal_id, doc_id)
      select ciom_id, doc_id from rpz_clear_info_off_markets
      where ciom_id not in (select com_deal_id from rpz_clear_off_market_deals);
    execute 'insert into rpz_clear_off_market_agrees (com_agree_id, com_deal_id, doc_id, agree_id)
             select row_number() over (order by a.ciom_id, a.agree_id), a.ciom_id, m.doc_id, a.agree_id
             from rpz_ciom_agrees a join rpz_clear_info_off_markets m on m.ciom_id = a.ciom_id';
    update rpz_clear_info_off_markets set com_deal_id = ciom_id;
    -- A report about all contracts keeps one group (its smallest) and no
    -- contract list.
    update rpz_clear_info_off_markets m
      set com_deal_id = (select min(g.com_deal_id) from rpz_clear_off_market_deals g where g.doc_id = m.doc_id)
      where m.doc_id in (select doc_id from rpz_clear_off_market where f_all_deals = 'Y');
    delete from rpz_clear_off_market_agrees
      where doc_id in (select doc_id from rpz_clear_off_market where f_all_deals = 'Y');
    delete from rpz_clear_off_market_deals g
      where g.doc_id in (select doc_id from rpz_clear_off_market where f_all_deals = 'Y')
        and g.com_deal_id > (select min(h.com_deal_id) from rpz_clear_off_market_deals h where h.doc_id = g.doc_id);
    drop table rpz_ciom_agrees;
  end if;
  if exists (select 1 from pg_attribute att join pg_class rel on rel.oid = att.attrelid
               join pg_type typ on typ.oid = att.atttypid
               where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                 and rel.relname = 'rpz_clear_info_off_markets'
                 and att.attname = 'com_deal_id' and not (att.attnotnull or (typ.typtype = 'd' and typ.typnotnull))
                 and rel.relkind in ('r', 'v', 'f', 'p') and att.attnum > 0 and not att.attisdropped) then
    alter table rpz_clear_info_off_markets alter column com_deal_id set not null;
  end if;
  if not exists (select 1 from pg_constraint
                 where conrelid = 'rpz_clear_info_off_markets'::regclass
                   and conname = 'fk_rpz_clear_info_off_markets_rpz_clear_off_market_deals') then
    alter table rpz_clear_info_off_markets add constraint fk_rpz_clear_info_off_markets_rpz_clear_off_market_deals
      foreign key (com_deal_id) references rpz_clear_off_market_deals (com_deal_id);
  end if;
end $$
go
create index if not exists i_rpz_clear_info_off_markets_com_deal_id on rpz_clear_info_off_markets (com_deal_id)
go
