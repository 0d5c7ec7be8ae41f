SELECT o.DOC_ID AS ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID AS CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID AS ORDER_T_ID,
 os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, os.REJECTED, o.DEPO_ACC_C, o.SECTION_C, o.SECURITY_C, o.START_DATE,
 o.END_DATE, o.SECTION_T, o.REP_FORM, o.PERIOD, o.ON_FINISH, o."full", o.PERSON_C, o.OPEN_CLOSE, o.DPARAM, o.DEPOS_CODE,
 o.SEC_LIST, o.MAKE_TRANS, oc.order_name AS OPERAT_N, c1.SHORT_NAME AS DEPOSIT_N, c2.SHORT_NAME AS CONTRAG_N,
 osl.DESCRIPTION AS SEC_LIST_N, c3.SHORT_NAME AS PERSON_N, c4.SHORT_NAME AS DEPOS_N, sp.description as srv_place,
 '%s' AS SIGN_FIO, '%s' AS SIGN_POS
FROM orders os INNER JOIN order40 o ON o.DOC_ID = os.DOC_ID
 INNER JOIN order_descriptors od ON od.order_desc_id = os.order_desc_id
 INNER JOIN order_codes oc ON oc.order_type_id = od.order_type_id
 LEFT JOIN persons c1 ON c1.person_code = os.DEPOSIT_C
 LEFT JOIN persons c2 ON c2.person_code = os.CONTRAG_C
 LEFT JOIN persons c3 ON c3.person_code = o.PERSON_C
 LEFT JOIN persons c4 ON c4.person_code = o.DEPOS_CODE
 LEFT JOIN o_serv_place AS sp ON o.section_t = sp.servplace
 LEFT JOIN o_sec_list AS osl ON o.SEC_LIST = osl.SEC_LIST
WHERE o.DOC_ID = %d
