-- The summary of a marking order's rows in its list columns, and the codes of
-- each marking row in one column. Runs once: only while the marking rows have
-- no codelist yet.
--
-- The list columns of orders and codelist hold 255 characters; a summary that
-- is longer is shown cut to that width (the rows themselves stay whole).

do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'O' and c.relname < 'P' or c.relname >= 'o' and c.relname < 'p'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('order18m_markup')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('codelist') and a.attnum > 0 and not a.attisdropped) then
    alter table order18m_markup add codelist varchar(255);

    update orders o
    set depo_acc_code = left(l.accounts, 255),
        section_code = left(l.sections, 255),
        sec_code_count = left(l.quantities, 255),
        secur_name = left(l.names, 255)
    from (select m.doc_id,
                 string_agg(nullif(m.acc_code, ''), '; ' order by m.order_markup_id) as accounts,
                 string_agg(nullif(m.section_code, ''), '; ' order by m.order_markup_id) as sections,
                 string_agg(nullif(trim(coalesce(m.security_code, '') || ' ' || coalesce(m.quantity1, '')), ''), '; '
                            order by m.order_markup_id) as quantities,
                 string_agg(nullif(s.short_name, ''), '; ' order by m.order_markup_id) as names
          from order18m_markup m
          join orders mo on mo.doc_id = m.doc_id
          join order_descriptors od on od.order_desc_id = mo.order_desc_id
          left join v_securities s on s.security_c = m.security_code
          where od.order_type_id = '18/MARK'
          group by m.doc_id) l
    where o.doc_id = l.doc_id
      and (l.accounts is not null or l.sections is not null or l.quantities is not null or l.names is not null);

    update order18m_markup m
    set codelist = left(c.codes, 255)
    from (select order_markup_id, string_agg(nullif(code, ''), ', ' order by order_agr_id) as codes
          from order18m_agr
          group by order_markup_id) c
    where c.order_markup_id = m.order_markup_id and c.codes is not null;
  end if;
end
$$
go
