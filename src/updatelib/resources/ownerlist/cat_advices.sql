select d.doc_id, d.doc_num, d.doc_date, d.doc_status, ds.description as doc_status_desc,
       a.reference, od.order_type_id as order_code, a.corp_add_t as advice_type, a.r_d_code, a.r_d_name,
       case a.provision when 'M' then 'Обязательно' when 'O' then 'Не обязательно' else 'Не требуется' end as provision_desc,
       to_char(a.finish_dat, 'DD.MM.YYYY') || ' ' || a.tfinish_da as finish_date,
       a.c_t_code, a.c_t_name, a.issuer_nam, a.investment, a.fixing_dat
from documents d
join ol_advice a on a.doc_id = d.doc_id
left join order_descriptors od on od.order_desc_id = a.order_desc_id
left join doc_status ds on ds.doc_status = d.doc_status
where d.doc_type = 'OLADVICE'
