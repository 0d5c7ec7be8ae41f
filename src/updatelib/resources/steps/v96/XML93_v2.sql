SELECT os.DOC_ID AS ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID AS ORDER_T_ID,
 os.EXECUTE_DT, os.EXPIRAT_DT, o.deponent_c, o.depo_acc_c, o.section_co, sec.field_code, sec.field_value
FROM orders os INNER JOIN order93 o ON o.DOC_ID = os.DOC_ID
 INNER JOIN order_descriptors od ON od.order_desc_id = os.order_desc_id
 LEFT JOIN order_sec sec ON sec.DOC_ID = os.DOC_ID
 LEFT JOIN o93_change_params cp ON cp.field_code = sec.field_code
WHERE os.DOC_ID = %d
