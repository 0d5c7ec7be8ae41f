select d.doc_num as DOC_NUM, to_char(d.doc_date, 'DD.MM.YYYY') as DOC_DATE,
 od.order_type_id as ORD_TP_ID,
 (select oc.order_name from order_codes oc where oc.order_type_id = od.order_type_id) as ORD_TP_NAM,
 o62.message_function as MESSAGE_FU,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = o62.message_function and pd.partad_dict_id = 'MESF' limit 1) as MESS_FNC_N,
 o.deposit_c as RECEIVER_C,
 (select p.short_name from persons p where p.person_code = o.deposit_c order by p.person_id limit 1) as RECEIVER_N,
 o.contrag_c as INIT_CODE,
 (select p.short_name from persons p where p.person_code = o.contrag_c order by p.person_id limit 1) as INIT_NAME,
 o62.account_code as DEPO_ACC_C,
 o62.information_indicator as REG_DICT_C,
 (select pd.display_value from v_partad_dicts pd where pd.kvb_code = o62.information_indicator and pd.partad_dict_id = 'INFR' limit 1) as REG_DICT_N,
 xt.xml_version as XML_VER,
 o62.in_doc_num as INQUIRY_NO, o62.out_doc_num as INQ_REG_NO, o62.out_doc_date as INQUIRY_DA, o62.in_reg_date as INQ_REG_DA,
 o62.issuer_code as ISSUER_COD, o62.issuer_name as ISSUER_NAM,
 o62.corporate_action_reference_KVB as REFERENCE, ca.fixing_dat as FIXING_DAT,
 o62.corporate_action_code as CRP_TP_COD,
 (select pd.display_value from v_partad_dicts pd where pd.kvb_code = o62.corporate_action_code and pd.partad_dict_id = 'EVNT' limit 1) as CRP_TP_NAM,
 o62.corporate_action_reference as OUTER_REFE,
 o62.currency_code as currency_c,
 cast('%s' as varchar(255)) as SIGN_FIO, cast('%s' as varchar(255)) as SIGN_POS
from ol_order62 o62
 inner join documents d on d.doc_id = o62.doc_id
 inner join orders o on o.doc_id = o62.doc_id
 inner join order_descriptors od on od.order_desc_id = o.order_desc_id
 inner join XML_Templates xt on xt.xml_template_id = od.xml_template_id
 left join ol_corp_actions ca on ca.corp_action_id = o62.corp_action_id
where o62.doc_id = %d
