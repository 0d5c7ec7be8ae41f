select sh.ol_shareholder_id as REC_ID, sh.sh_dtl_code as SH_ADD_ID, sh.sh_issuer as SH_ADD_ISS, sh.sh_scheme_name as SH_ADD_SCH
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
where o62.doc_id = %d
