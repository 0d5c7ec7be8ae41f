select d.doc_id, d.doc_date, d.doc_num, d.doc_status, ds.description as doc_status_desc,
       o.out_doc_num as order_num_out, r.order_reg_no as order_num, r.order_t_id as code_tran,
       r.order_t_n as name_tran, o.message_function as code_ass, r.out_form,
       ca.reference, ca.c_t_code as c_d_code, ca.c_t_name as c_d_code_desc, ca.issuer_nam, o.code_rest, ca.fixing_dat
from documents d
join reports r on r.doc_id = d.doc_id
left join ol_order62 o on o.doc_id = r.order_doc_id
left join ol_corp_actions ca on ca.corp_action_id = o.corp_action_id
left join doc_status ds on ds.doc_status = d.doc_status
where d.keep_status = 'WORK' and d.doc_type = 'REPORT' and r.order_t_id = '62'
