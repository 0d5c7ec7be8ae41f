select sh.ol_shareholder_id as REC_ID, te.tax_document_type_code as TAX_TYPE_C,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = te.tax_document_type_code and pd.partad_dict_id = 'TAXD' limit 1) as TAX_TYPE_N,
 te.narrative as TAX_NARRAT
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join ol_tax_exempts te on te.ol_shareholder_id = sh.ol_shareholder_id
where o62.doc_id = %d
