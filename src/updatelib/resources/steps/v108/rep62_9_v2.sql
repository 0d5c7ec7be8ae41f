select sh.ol_shareholder_id as REC_ID, ph.phone_num as PHONE_NUM, ph.phone_type as PHONE_TYPE,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = ph.phone_type and pd.partad_dict_id = 'PHNE' limit 1) as PHONE_TP_N
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join phones ph on (ph.person_type = 'O2' and ph.person_id = sh.ol_shareholder_id)
where o62.doc_id = %d
