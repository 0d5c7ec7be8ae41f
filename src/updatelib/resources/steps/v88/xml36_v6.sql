select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, os.SIGNATUR, od.ORDER_TYPE_ID as ORDER_T_ID, o.DEP_ACC_C, o.DEPONENT_C, o.SEC_C, o.CLIENT_COD,
 o.client_name, o.client_bic, o.client_acc, o.REESTR_COD, o.FULL_NAME, o.IS_ACCOUNT, o.ACC_TYPE, o.RECV_ACC_C, o.RECV_NAME,
 o.RECV_NUM, o.RECV_PART, o.RECV_DATE, o.RECV_ORGAN, o.promise_ch, o.OPER_DATE, o.REESTR_BIC, o.NEED_CVIT, o.ADD_INFO,
 o.BASE_ON, o.SECURITY_C, o.SECURITY_Q, o.SEC_PRICE, o.CURR_CODE, o.pr_jur_or_ind, o.receiver_code, o.person_bic,
 o.pr_client_code, o.pr_client_name, o.pr_client_bic, o.pr_client_acc, o.deponent_bic, o.security_isin, o.date_deal,
 o.deal_reference, prd.*, odb.*
from (((orders as os inner join order36 as o on o.DOC_ID = os.DOC_ID)
 inner join order_descriptors as od on od.order_desc_id = os.order_desc_id)
 left outer join person_reg_docs prd on (os.doc_id = prd.person_id and prd.person_type = 'O'))
 left outer join order_doc_bases odb on os.doc_id = odb.doc_id
where o.DOC_ID = %d
