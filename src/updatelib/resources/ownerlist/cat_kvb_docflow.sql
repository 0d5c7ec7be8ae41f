select d.doc_id, d.doc_date, d.doc_num, d.doc_type, d.doc_status, d.keep_status,
       ds.description as description, dt.description as doc_type_str,
       o.order_desc_id, r.out_form, r.order_doc_id
from q_docs_corp_acts q
join documents d on d.doc_id = q.doc_id
left join orders o on o.doc_id = d.doc_id
left join reports r on r.doc_id = d.doc_id
left join doc_status ds on ds.doc_status = q.doc_status
left join doc_types dt on dt.doc_type = d.doc_type
where d.keep_status = 'WORK'
  and d.doc_type in ('ORDER', 'REPORT', 'INFOLET', 'OWNREQ', 'UVED', 'NPTI', 'OWNERNOT', 'OLADVICE', 'CORPACT')
