select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, os.SIGNATUR, od.ORDER_TYPE_ID as ORDER_T_ID, o.DEP_ACC_C, o.SEC_C, o.COR_ACC_C, o.COR_SEC_C,
 o.DEAL_NUM, o.DEAL_DATE, o.CON_CODE, o.SEN_ACC, o.SEN_BIC, o.REC_ACC, o.REC_BIC, o.PAY_SUM, o.PAY_CURR, o.ADD_INFO,
 o.BASE_ON, o.BLOCK_SECURITIES, o.union_direction, o.pack_num, o.order_num_pack, o.order_count_pack, o.CR_DATE_IN, o.CR_DATE_OU, o.ADD_PERCEN,
 o.CURR_CREDI, o.SUM_CREDIT, o.RATE_CREDI, o.STATE_DEAL, s.DISCOUNT_I, s.DISCOUNT_O, s.MAX_COST, s.Sec_Dir AS SEC_DIR,
 s.sec_code, s.quantity
from ((orders as os inner join order170 as o on o.DOC_ID = os.DOC_ID)
 inner join order_descriptors as od on od.order_desc_id = os.order_desc_id)
 left outer join order_sec s on s.DOC_ID = o.DOC_ID
where o.DOC_ID = %d
order by s.sec_dir, s.sec_code
