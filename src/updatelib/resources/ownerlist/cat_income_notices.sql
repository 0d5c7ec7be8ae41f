select d.doc_id, d.doc_num, d.doc_date, d.doc_status, d.keep_status,
       ds.description as doc_status_desc, ks.description as keep_status_desc
from documents d
left join doc_status ds on ds.doc_status = d.doc_status
left join doc_keep_status ks on ks.keep_status = d.keep_status
where d.doc_type = 'NPTI'
