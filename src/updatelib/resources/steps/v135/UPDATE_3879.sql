-- Order 18/GET: the required sum and the securities picked as collateral.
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
                   and upper(a.attname) = upper('sum_required') and a.attnum > 0 and not a.attisdropped) then
    alter table order18 add column sum_required varchar(17);
  end if;
end $$
go
create table if not exists order18g_sec (
  order18g_sec_id integer not null,
  doc_id          integer not null,
  security_c      varchar(12),
  security_q      varchar(34),
  constraint pk_order18g_sec primary key (order18g_sec_id),
  constraint fk_order18g_sec_documents foreign key (doc_id) references documents (doc_id)
)
go
-- The closing part of the printed orders is the XSLT one now. The whole
-- template text is kept (no text is cut, however long it is).
do $$
begin
  if not exists (select 1 from xml_templates where xml_template_name = 'ORDER_BOTTOM_XSLT') then
    update xml_templates set xml_template_name = 'ORDER_BOTTOM_XSLT' where xml_template_name = 'ORDER_BOTTOM';
  end if;
  update xml_templates
     set xml_template = left(xml_template, length(xml_template) - length('ORDER_BOTTOM>')) || 'ORDER_BOTTOM_XSLT>'
   where xml_template_name in ('IF444_print_5', 'IF04C_print_3', 'IF444_print_6')
     and right(xml_template, length('ORDER_BOTTOM>')) = 'ORDER_BOTTOM>';
  delete from xml_templates where xml_template_name = 'ORDER_BOTTOM';
end $$
go
