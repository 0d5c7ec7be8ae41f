select d.doc_id, d.doc_num, d.doc_date, d.doc_type, d.doc_status, d.keep_status,
       dt.description as doc_type_desc, ds.description as doc_status_desc, ks.description as keep_status_desc
from q_docs_corp_acts d
left join doc_types dt on dt.doc_type = d.doc_type
left join doc_status ds on ds.doc_status = d.doc_status
left join doc_keep_status ks on ks.keep_status = d.keep_status
where d.doc_type in ('NPTI', 'OLADVICE', 'CORPACT', 'OWNREQ', 'OWNERNOT')
