select o.doc_id as ID, o.deposit_c as DEPOSIT_C, o.contrag_c as CONTRAG_C, o.contr_d_id as CONTR_D_ID,
 o.createdate as CREATEDATE, od.order_type_id as ORDER_T_ID, o.execute_dt as EXECUTE_DT, o.expirat_dt as EXPIRAT_DT,
 o.reg_n as REG_N, o.reg_dt as REG_DT, o.rejected as REJECTED, o.signatur as SIGNATUR,
 b.depo_acc_c as DEPO_ACC_C, b.section_c as SECTION_C, b.security_c as SECURITY_C, b.start_date as START_DATE,
 b.end_date as END_DATE, b.section_t as SECTION_T, b.rep_form as REP_FORM, b.period as PERIOD, b.on_finish as ON_FINISH,
 b."full" as "full", b.depos_code as DEPOS_CODE, b.sec_list as SEC_LIST, b.make_trans as MAKE_TRANS,
 cast(null as varchar(30)) as security_isin, cast(null as varchar(12)) as CORPORATE_ACTION_REFERENCE_KVB,
 b.incl_bal as incl_bal
from orders o
 inner join order40 b on b.doc_id = o.doc_id
 inner join order_descriptors od on od.order_desc_id = o.order_desc_id
where o.doc_id = %d
