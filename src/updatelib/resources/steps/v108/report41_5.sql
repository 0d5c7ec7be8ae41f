select o.doc_id as ID, b.quantity as QUANTITY, o.deposit_c as DEPOSIT_C, o.contrag_c as CONTRAG_C, o.contr_d_id as CONTR_D_ID,
 o.createdate as CREATEDATE, od.order_type_id as ORDER_T_ID, o.execute_dt as EXECUTE_DT, o.expirat_dt as EXPIRAT_DT,
 o.reg_n as REG_N, o.reg_dt as REG_DT, o.rejected as REJECTED,
 b.depo_acc_c as DEPO_ACC_C, b.section_c as SECTION_C, b.security_c as SECURITY_C, b.start_date as START_DATE,
 b.end_date as END_DATE, b.section_t as SECTION_T, b.rep_form as REP_FORM, b.period as PERIOD, b.on_finish as ON_FINISH,
 b."full" as "full", b.person_c as PERSON_C, b.open_close as OPEN_CLOSE, b.dparam as DPARAM, b.depos_code as DEPOS_CODE,
 b.sec_list as SEC_LIST, b.make_trans as MAKE_TRANS, oc.order_name as OPERAT_N,
 p1.short_name as DEPOSIT_N, p2.short_name as CONTRAG_N, sl.description as SEC_LIST_N, p3.short_name as PERSON_N,
 p4.short_name as DEPOS_N, sp.description as srv_place, cast(null as varchar(12)) as sec_isin,
 b.corporate_action_reference_KVB as CORP_REF, b.zero_sec as zero_sec,
 cast('%s' as varchar(255)) as SIGN_FIO, cast('%s' as varchar(255)) as SIGN_POS,
 b.client_name as client_name, b.reg_document as reg_document, b.jury_addr as jury_addr, b.post_addr as post_addr,
 b.incl_bal as incl_bal
from orders o
 inner join order40 b on b.doc_id = o.doc_id
 inner join order_descriptors od on od.order_desc_id = o.order_desc_id
 inner join order_codes oc on oc.order_type_id = od.order_type_id
 left join persons p1 on p1.person_code = o.deposit_c
 left join persons p2 on p2.person_code = o.contrag_c
 left join persons p3 on p3.person_code = b.person_c
 left join persons p4 on p4.person_code = b.depos_code
 left join o_serv_place sp on sp.servplace = b.section_t
 left join o_sec_list sl on sl.sec_list = b.sec_list
where o.doc_id = %d
