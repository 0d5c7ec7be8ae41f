select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, od.ORDER_TYPE_ID as ORDER_T_ID, o.DEP_ACC_C, o.COR_ACC_C, o.SEC_C, o.COR_SEC_C, o.BASE_ON,
 o.DEPONENT_C, o.LORO_DEPOS, o.LORO_ACC_C, o.LORO_SEC_C, o.LORO_DEPON, o.BEN_ACC_C, o.BEN_SEC_C, o.BEN_CODE, o.CORR_CODE,
 o.BASED_NUMB, o.BASED_DATE, o.pack_num as pack_ref, o.order_num_pack as pack_num, o.order_count_pack as pack_count,
 o.deal_reference as deal_ref, o.date_deal, s.SEC_CODE as SECURITY_C, s.QUANTITY as SECURITY_Q, s.DOC_ID as SEC_ID,
 cast(null as varchar(254)) as GARB, oc.order_name as OPERAT_N, c1.SHORT_NAME as DEPOSIT_N, c2.SHORT_NAME as CONTRAG_N,
 c3.SHORT_NAME as DEPON_C_N, c4.SHORT_NAME as CORR_C_N, c5.SHORT_NAME as LORO_DEP_N, c6.SHORT_NAME as BEN_CODE_N,
 cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS
from orders os inner join order10 o on o.DOC_ID = os.DOC_ID
 inner join order_descriptors od on od.order_desc_id = os.order_desc_id
 inner join order_codes oc on oc.order_type_id = od.order_type_id
 left join order_sec s on s.DOC_ID = o.DOC_ID
 left join persons c1 on c1.person_code = os.DEPOSIT_C
 left join persons c2 on c2.person_code = os.CONTRAG_C
 left join persons c3 on c3.person_code = o.DEPONENT_C
 left join persons c4 on c4.person_code = o.CORR_CODE
 left join persons c5 on c5.person_code = o.LORO_DEPON
 left join persons c6 on c6.person_code = o.BEN_CODE
where o.DOC_ID = %d
