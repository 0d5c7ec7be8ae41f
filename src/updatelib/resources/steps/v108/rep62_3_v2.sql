select sh.ol_shareholder_id as REC_ID, pr.doc_type as DOC_TYPE, pr.doc_type_name as DOC_TP_NAR,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = pr.doc_type and pd.partad_dict_id = 'LEGL' limit 1) as DOC_TP_NAM,
 pr.doc_num as REG_NUM, pr.doc_ser as REG_DOC_PA, to_char(pr.doc_date, 'DD.MM.YYYY') as DATE_OF_IN, pr.org as REG_ORG
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join person_reg_docs pr on (pr.person_id = sh.ol_shareholder_id and pr.person_type = 'O2')
where sh.individual_or_entity = 'LEGL' and o62.doc_id = %d
