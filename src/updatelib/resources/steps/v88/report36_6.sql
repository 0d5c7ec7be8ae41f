select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N,
 os.REG_DT, os.REJECTED, od.ORDER_TYPE_ID as ORDER_T_ID, o.DEP_ACC_C, o.DEPONENT_C, o.SEC_C, o.CLIENT_COD, o.client_name,
 o.client_bic, o.client_acc, o.REESTR_COD, o.FULL_NAME, o.IS_ACCOUNT, o.ACC_TYPE, o.RECV_ACC_C, o.RECV_NAME, o.RECV_NUM,
 o.RECV_PART, o.RECV_DATE, o.RECV_ORGAN, o.PROMISE_CH, o.DOC_TYPE, o.DOC_NUM, o.DOC_DATE, o.DOC2_NUM, o.DOC2_DATE,
 o.DOC3_NUM, o.DOC3_DATE, o.FAX, o.EMAIL, o.OPER_DATE, o.REESTR_BIC, o.OPER_MODE, o.NEED_CVIT, o.ADD_INFO, o.BASE_ON,
 o.SECURITY_C, o.SECURITY_Q, o.SEC_PRICE, o.CURR_CODE, oc.order_name as OPERAT_N, c1.SHORT_NAME as DEPOSIT_N,
 c2.SHORT_NAME as CONTRAG_N, c3.SHORT_NAME as DEPONENT_N, c4.SHORT_NAME as REESTR_N,
 cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS,
 o.pr_jur_or_ind as pr_j_or_i, o.receiver_code as receiver_c, o.person_bic, o.pr_client_code as pr_cli_c,
 o.pr_client_name as pr_cli_n, o.pr_client_bic as pr_cli_bic, o.pr_client_acc as pr_cli_a, o.deponent_bic as dep_bic,
 o.security_isin as sec_isin, odb.kvb_code, odb.partad_code as partad_c, pd.display_value as doc_name_1,
 odb.doc_name as doc_name_2, odb.ddoc_num, odb.ddoc_date, prd.doc_type as pdoc_type, prd.doc_date as pdoc_date, prd.org,
 prd.doc_place as pdoc_place, pdj.display_value as pdt_name_j, pdi.display_value as pdt_name_i,
 prd.doc_type_name as pdt_name_2, prd.doc_num as pdoc_num, prd.doc_ser as pdoc_ser, odb.order_doc_base_id as odb_id,
 prd.person_reg_doc_id as prd_id, o.date_deal, o.deal_reference as deal_ref
from orders os inner join order36 o on o.DOC_ID = os.DOC_ID
 inner join order_descriptors od on od.order_desc_id = os.order_desc_id
 inner join order_codes oc on oc.order_type_id = od.order_type_id
 left outer join person_reg_docs prd on (os.doc_id = prd.person_id and prd.person_type = 'O')
 left outer join order_doc_bases odb on os.doc_id = odb.doc_id
 left join persons c1 on c1.person_code = os.DEPOSIT_C
 left join persons c2 on c2.person_code = os.CONTRAG_C
 left join persons c3 on c3.person_code = o.DEPONENT_C
 left join persons c4 on c4.person_code = o.REESTR_COD
 left join v_partad_dicts pd on (odb.partad_code = pd.partad_code and odb.kvb_code = pd.kvb_code and pd.partad_dict_id = 'BASE')
 left join v_partad_dicts pdj on (prd.doc_type = pdj.partad_code and pdj.partad_dict_id = 'LEGL')
 left join v_partad_dicts pdi on (prd.doc_type = pdi.partad_code and pdi.partad_dict_id = 'INDV')
where o.DOC_ID = %d
