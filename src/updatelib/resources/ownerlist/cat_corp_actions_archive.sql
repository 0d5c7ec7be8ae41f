select d.doc_id, d.doc_num, d.doc_date, d.doc_type, s.doc_status,
       dt.description as doc_type_desc, ds.description as doc_status_desc
from documents d
join q_corp_act_docs_status s on s.doc_id = d.doc_id
left join doc_types dt on dt.doc_type = d.doc_type
left join doc_status ds on ds.doc_status = s.doc_status
where d.keep_status = 'ARCHIVE' and d.doc_type in ('NPTI', 'OLADVICE', 'CORPACT', 'OWNREQ', 'OWNERNOT')
