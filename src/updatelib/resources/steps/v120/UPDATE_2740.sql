-- The marking of resources for the selection of securities (order 18/MARK):
-- the marking rows with their general-agreement codes, and the deal service
-- parameters (order 18/PAR) in the body of the 18 orders.

create table if not exists order18m_markup (
  order_markup_id integer not null,
  doc_id          integer not null,
  acc_code        varchar(12) null,
  section_code    varchar(17) null,
  security_code   varchar(12) null,
  quantity1       varchar(20) null,
  priority        varchar(20) null,
  constraint pk_order18m_markup primary key (order_markup_id),
  constraint fk_order18m_markup_documents foreign key (doc_id) references documents (doc_id)
)
go
create table if not exists order18m_agr (
  order_agr_id    integer not null,
  order_markup_id integer not null,
  doc_id          integer not null,
  code            varchar(4) null,
  constraint pk_order18m_agr primary key (order_agr_id),
  constraint fk_order18m_agr_documents foreign key (doc_id) references documents (doc_id)
)
go
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'O' and c.relname < 'P' or c.relname >= 'o' and c.relname < 'p'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('order18')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('acc_out') and a.attnum > 0 and not a.attisdropped) then
    alter table order18 add acc_out varchar(12) null, add section_out varchar(17) null,
      add cfee numeric(1) null, add chn_collat varchar(1) null;
  end if;
end
$$
go
