select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, od.ORDER_TYPE_ID as ORDER_T_ID, o.DEAL_NUM, o.CON_CODE, o.DEAL_DATE, o.SEN_ACC, o.REC_ACC,
 o.PAY_SUM, o.PAY_CURR, o.DEP_ACC_C, o.COR_ACC_C, o.SEC_C, o.COR_SEC_C, o.BASE_ON, o.CR_DATE_IN, o.CR_DATE_OU,
 o.ADD_PERCEN, o.CURR_CREDI, o.SUM_CREDIT, o.RATE_CREDI, o.STATE_DEAL, o.DEPONENT1, o.DEPONENT2, o.REP_FORM, o.SEN_BIC,
 o.REC_BIC, o.ADD_INFO, o.BLOCK_SECURITIES as block_sec, o.union_direction, oc.order_name as OPERAT_N, c0.SHORT_NAME as CON_COD_N,
 c1.SHORT_NAME as DEPOSIT_N, c2.SHORT_NAME as CONTRAG_N, c3.SHORT_NAME as DEP1SNAME, c4.SHORT_NAME as DEP2SNAME,
 s.sec_dir AS PAWN_LIST, s.sec_code AS Security_c, s.quantity AS Security_q, s.DISCOUNT_I, s.DISCOUNT_O, s.MAX_COST,
 o.pack_num as pack_ref, o.order_num_pack as pack_num, o.order_count_pack as pack_count,
 cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS
from orders os inner join order170 o on o.DOC_ID = os.DOC_ID
 inner join order_descriptors od on od.order_desc_id = os.order_desc_id
 inner join order_codes oc on oc.order_type_id = od.order_type_id
 left join order_sec s on s.DOC_ID = o.DOC_ID
 left join persons c0 on c0.person_code = o.CON_CODE
 left join persons c1 on c1.person_code = os.DEPOSIT_C
 left join persons c2 on c2.person_code = os.CONTRAG_C
 left join persons c3 on c3.person_code = o.DEPONENT1
 left join persons c4 on c4.person_code = o.DEPONENT2
where o.DOC_ID = %d
