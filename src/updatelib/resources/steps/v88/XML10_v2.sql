select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, os.SIGNATUR, od.ORDER_TYPE_ID as ORDER_T_ID, o.DEP_ACC_C, o.SEC_C, o.DEPONENT_C, o.LORO_SEC_C,
 o.LORO_DEPON, o.COR_ACC_C, CASE WHEN od.ORDER_TYPE_ID in ('12', '83/12') THEN '00000000000000000' ELSE o.COR_SEC_C END as cor_sec_c,
 o.CORR_CODE, o.LORO_ACC_C, o.BEN_SEC_C, o.BEN_CODE, o.BASE_ON, o.BASED_NUMB, o.BASED_DATE, o.pack_num, o.order_num_pack,
 o.order_count_pack, o.deal_reference, o.date_deal, s.SEC_CODE, s.QUANTITY, s.DOC_ID as SEC_ID
from ((orders as os inner join order10 as o on o.DOC_ID = os.DOC_ID)
 inner join order_descriptors as od on od.order_desc_id = os.order_desc_id)
 left outer join order_sec s on s.DOC_ID = o.DOC_ID
where o.DOC_ID = %d
