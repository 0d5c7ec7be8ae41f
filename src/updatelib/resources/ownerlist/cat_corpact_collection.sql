select d.doc_id as doc_id, d.keep_status, d.finish_date, d.transf_pro_desc, d.provision_desc, d.doc_status,
       ds.description as doc_status_desc, ca.*
from q_corp_acts d
join ol_corp_actions ca on ca.doc_id = d.doc_id
join doc_status ds on ds.doc_status = d.doc_status
where d.keep_status = 'WORK'
