select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, os.SIGNATUR, od.ORDER_TYPE_ID as ORDER_T_ID, o.REESTR_COD, o.OPER_NUM, o.OPER_DATE, o.DEP_ACC_C,
 o.DEPONENT_C, o.SEC_C, o.CLIENT_COD, o.client_name, o.client_bic, o.client_acc, o.SENDER_COD, o.FULL_NAME, o.OPER_MARK,
 o.SR_ACC_C, o.DOC_TYPE, o.DOC_NUM, o.DOC_DATE, o.DOC2_NUM, o.DOC2_DATE, o.DOC3_NUM, o.DOC3_DATE, o.REESTR_BIC,
 CASE WHEN o.OPER_MODE = 'X' THEN NULL ELSE o.OPER_MODE END as OPER_MODE, o.NEED_CVIT, o.ADD_INFO, o.BASE_ON, o.SECURITY_C,
 o.SECURITY_Q, o.SEC_PRICE, o.CURR_CODE, o.RECIV_PAYMENT, o.person_bic, o.pr_client_code, o.pr_client_name,
 o.pr_client_bic, o.pr_client_acc, o.deponent_bic, o.security_isin, o.date_deal, o.deal_reference, odb.*
from ((orders as os inner join order35 as o on o.DOC_ID = os.DOC_ID)
 inner join order_descriptors as od on od.order_desc_id = os.order_desc_id)
 left outer join order_doc_bases odb on os.doc_id = odb.doc_id
where o.DOC_ID = %d
