select d.doc_id, d.doc_num, d.doc_date, d.doc_status, ds.description as doc_status_desc,
       '62' as order_type, o.message_function as c_destination, ca.issuer_nam, ca.fixing_dat,
       to_char(ca.finish_dat, 'DD.MM.YYYY') || ' ' || ca.tfinish_da as finish_red,
       o.account_code, o.total_rest, ca.c_t_code as c_d_code, ca.c_t_name as c_d_code_desc,
       ca.reference, o.in_doc_num as reg_num, o.in_reg_date as reg_date
from documents d
join ol_order62 o on o.doc_id = d.doc_id
left join ol_corp_actions ca on ca.corp_action_id = o.corp_action_id
left join doc_status ds on ds.doc_status = d.doc_status
where d.keep_status = 'DEL' and d.doc_type = 'ORDER'
