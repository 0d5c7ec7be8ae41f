select sh.ol_shareholder_id as REC_ID, sh.email as E_MAIL
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
WHERE sh.email <> '' and o62.doc_id = %d
