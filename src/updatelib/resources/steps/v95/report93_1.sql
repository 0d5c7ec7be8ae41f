SELECT os.DOC_ID AS ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID AS ORDER_T_ID,
 os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, os.REJECTED, o93.deponent_c AS dep_code, o93.depo_acc_c,
 cp.name_param, sec.field_value, oc.order_name AS OPERAT_N, c1.SHORT_NAME AS DEPOSIT_N, c2.SHORT_NAME AS CONTRAG_N,
 '%s' AS SIGN_FIO, '%s' AS SIGN_POS, c3.SHORT_NAME AS deponent_n
FROM orders os INNER JOIN order93 o93 ON o93.DOC_ID = os.DOC_ID
 INNER JOIN order_descriptors od ON od.order_desc_id = os.order_desc_id
 INNER JOIN order_codes oc ON oc.order_type_id = od.order_type_id
 LEFT JOIN order_sec sec ON sec.DOC_ID = os.DOC_ID
 LEFT JOIN o93_change_params cp ON cp.field_code = sec.field_code
 LEFT JOIN persons c1 ON c1.person_code = os.DEPOSIT_C
 LEFT JOIN persons c2 ON c2.person_code = os.CONTRAG_C
 LEFT JOIN persons c3 ON c3.person_code = o93.deponent_c
WHERE os.DOC_ID = %d
