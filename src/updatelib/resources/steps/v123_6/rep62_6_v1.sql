select sh.ol_shareholder_id as REC_ID, sb.proprietary_security_code as SECURITY_C, sb.ps_issuer as SECUR_ISSU,
 sb.ps_scheme_name as SECUR_SCH, sb.ISIN_identifier as ISIN_CODE, sb.state_reg_num as STATE_REGI,
 sb.security_classification as SEC_CLASSI,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_classification and pd.partad_dict_id = 'SCLS' limit 1) as SEC_CLF_NA,
 sb.security_category as SEC_CATEGO,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_category and pd.partad_dict_id = 'SCAT' limit 1) as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, sb.total_quantity as UNITS, 1 as REC_TYPE, '' as BLOCK_TYPE, '' as BLOCK_NAME,
 '' as IN_DOC_NUM, '' as PERSON_COD, sb.short_name as SHORT_NAME, cast(null as varchar(34)) as ADD_UNITS,
 sb.ol_sec_balance_id as SEC_ID
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join ol_sec_balances sb on sb.ol_shareholder_id = sh.ol_shareholder_id
where o62.doc_id = %0:d
union all
select sh.ol_shareholder_id as REC_ID, sb.proprietary_security_code as SECURITY_C, sb.ps_issuer as SECUR_ISSU,
 sb.ps_scheme_name as SECUR_SCH, sb.ISIN_identifier as ISIN_CODE, sb.state_reg_num as STATE_REGI,
 sb.security_classification as SEC_CLASSI,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_classification and pd.partad_dict_id = 'SCLS' limit 1) as SEC_CLF_NA,
 sb.security_category as SEC_CATEGO,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_category and pd.partad_dict_id = 'SCAT' limit 1) as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, bl.blocked_quantity as UNITS,
 case when bl.blocked_category = 'FRZ' then 3 else 2 end as REC_TYPE, bt.block_type_code as BLOCK_TYPE,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = bt.block_type_code and pd.partad_dict_id = 'BLOK' limit 1) as BLOCK_NAME,
 bl.order_reg_num as IN_DOC_NUM, '' as PERSON_COD, sb.short_name as SHORT_NAME, bl.blocked_quantity as ADD_UNITS,
 sb.ol_sec_balance_id as SEC_ID
from ol_order62 o62 inner join ol_register_list rl on rl.doc_id = o62.doc_id inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join ol_sec_balances sb on sb.ol_shareholder_id = sh.ol_shareholder_id
 inner join ol_blocked bl on bl.ol_sec_balance_id = sb.ol_sec_balance_id
 left join ol_block_type bt on bt.ol_blocked_id = bl.ol_blocked_id
where o62.doc_id = %0:d
order by REC_ID, REC_TYPE
