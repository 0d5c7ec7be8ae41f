-- Each document's type and code, as the rights are given: orders by their
-- descriptor's order type (the owner-list orders 62 and 63 as type DIRECT),
-- reports by their form, transit and repository documents by their
-- descriptor's order type, corporate actions and advices by their type, files
-- by the type of their file.
-- The columns stay as they are, so that the view is replaced in place (the
-- closing steps replace an earlier one in a database at the last version).
create or replace view v_order_type_codes as
select
  d.doc_id,
  case
    when d.doc_type = 'ORDER' and od.order_type_id in ('62', '63') then 'DIRECT'::citext
    else d.doc_type::citext
  end as doc_type,
  case
    when d.doc_type = 'ORDER' then od.order_type_id::citext
    when d.doc_type in ('CORPACT', 'OLADVICE') then d.doc_type::citext
    else x.order_type_id
  end as order_type_id
from
  documents d
  left join orders o on o.doc_id = d.doc_id and d.doc_type = 'ORDER'
  left join order_descriptors od on od.order_desc_id = o.order_desc_id
  -- The codes looked up in the kind's own table, once per document and only
  -- in the table its type names (offset 0 keeps the lookup in one place:
  -- merged into the query, it would be repeated wherever the code is used).
  left join lateral
    (select
       case
         when d.doc_type = 'REPORT' then
           (select r.order_t_id from reports r where r.doc_id = d.doc_id order by r.report_id limit 1)::citext
         when d.doc_type = 'TRANZIT' then
           (select tod.order_type_id
            from tranzit_docs t
            join order_descriptors tod on tod.order_desc_id = t.order_desc_id
            where t.doc_id = d.doc_id and t.is_current = 'Y'
            order by t.tranzit_doc_id desc limit 1)::citext
         when d.doc_type = 'REPOZIT' then
           (select rod.order_type_id
            from repozit_docs rd
            join order_descriptors rod on rod.order_desc_id = rd.order_desc_id
            where rd.doc_id = d.doc_id)::citext
         when d.doc_type = 'FILES' then
           (select f.file_type
            from doc_file df
            join files f on f.file_id = df.file_id
            where df.doc_id = d.doc_id
            order by df.file_id limit 1)::citext
       end as order_type_id
     offset 0) x on true
go
