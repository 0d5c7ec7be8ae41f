select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, os.SIGNATUR, od.ORDER_TYPE_ID as ORDER_T_ID, o.REESTR_COD, o.OPER_NUM, o.OPER_DATE, o.DEP_ACC_C,
 o.DEPONENT_C, o.SEC_C, o.CLIENT_COD, o.client_name, o.client_bic, o.client_acc, o.SENDER_COD, o.FULL_NAME, o.OPER_MARK,
 o.SR_ACC_C, o.DOC_TYPE, o.DOC_NUM, o.DOC_DATE, o.DOC2_NUM, o.DOC2_DATE, o.DOC3_NUM, o.DOC3_DATE, o.BASE_ON, o.SECURITY_C,
 o.SECURITY_Q, o.SEC_PRICE, o.CURR_CODE, o.REESTR_BIC, o.OPER_MODE, o.NEED_CVIT, o.ADD_INFO, o.RECIV_PAYMENT as RECIV_PAY,
 oc.order_name as OPERAT_N, c1.SHORT_NAME as DEPOSIT_N, c2.SHORT_NAME as CONTRAG_N, c3.SHORT_NAME as DEPONENT_N,
 c4.SHORT_NAME as REESTR_N, o.person_bic, o.pr_client_code as pr_cli_c, o.pr_client_name as pr_cli_n,
 o.pr_client_bic as pr_cli_bic, o.pr_client_acc as pr_cli_a, o.deponent_bic as dep_bic, o.security_isin as sec_isin,
 odb.kvb_code, odb.partad_code as partad_c, pd.display_value as doc_name_1, odb.doc_name as doc_name_2, odb.ddoc_num,
 odb.ddoc_date, o.date_deal, o.deal_reference as deal_ref, cast('%s' as varchar(254)) as SIGN_FIO,
 cast('%s' as varchar(254)) as SIGN_POS
from orders os inner join order35 o on o.DOC_ID = os.DOC_ID
 inner join order_descriptors od on od.order_desc_id = os.order_desc_id
 inner join order_codes oc on oc.order_type_id = od.order_type_id
 left outer join order_doc_bases odb on os.doc_id = odb.doc_id
 left join persons c1 on c1.person_code = os.DEPOSIT_C
 left join persons c2 on c2.person_code = os.CONTRAG_C
 left join persons c3 on c3.person_code = o.DEPONENT_C
 left join persons c4 on c4.person_code = o.REESTR_COD
 left join v_partad_dicts pd on (odb.partad_code = pd.partad_code and odb.kvb_code = pd.kvb_code and pd.partad_dict_id = 'BASE')
where o.DOC_ID = %d
