select sh.ol_shareholder_id as REC_ID, sb.proprietary_security_code as SECURITY_C, sb.ps_issuer as SECUR_ISSU,
 sb.ps_scheme_name as SECUR_SCH, sb.ISIN_identifier as ISIN_CODE, sb.state_reg_num as STATE_REGI,
 sb.security_classification as SEC_CLASSI,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_classification and pd.partad_dict_id = 'SCLS' limit 1) as SEC_CLF_NA,
 sb.security_category as SEC_CATEGO,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_category and pd.partad_dict_id = 'SCAT' limit 1) as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, sb.total_quantity as UNITS, 1 as REC_TYPE, cast(null as integer) as ol_blocked_id,
 sb.short_name as SHORT_NAME, sb.ol_sec_balance_id as SEC_ID,
 '' as BLOCK_TYPE, '' as BLOCKTYPE, '' as BLOCK_NAME, '' as BL_TYPE_NARR, '' as IN_DOC_NUM, '' as PERSON_COD,
 '' as ADD_UNITS, '' as code, '' as organization, '' as account_type, '' as account_name,
 '' as narr_type_n, '' as country, '' as postal_index, '' as address, '' as ident_doc, '' as pledgee_name,
 '' as phone_num, '' as email
from ol_register_list rl
 inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join ol_sec_balances sb on sb.ol_shareholder_id = sh.ol_shareholder_id
where rl.doc_id = %0:d
union all
select sh.ol_shareholder_id as REC_ID, sb.proprietary_security_code as SECURITY_C, sb.ps_issuer as SECUR_ISSU,
 sb.ps_scheme_name as SECUR_SCH, sb.ISIN_identifier as ISIN_CODE, sb.state_reg_num as STATE_REGI,
 sb.security_classification as SEC_CLASSI,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_classification and pd.partad_dict_id = 'SCLS' limit 1) as SEC_CLF_NA,
 sb.security_category as SEC_CATEGO,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_category and pd.partad_dict_id = 'SCAT' limit 1) as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, bl.blocked_quantity as UNITS,
 case when bl.blocked_category = 'FRZ' then 3 else 2 end as REC_TYPE, bl.ol_blocked_id as ol_blocked_id,
 sb.short_name as SHORT_NAME, sb.ol_sec_balance_id as SEC_ID,
 bl.block_type_code as BLOCK_TYPE, bl.block_type_code as BLOCKTYPE,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = bl.block_type_code and pd.partad_dict_id = 'BLOK' limit 1) as BLOCK_NAME,
 bl.block_type_narrative as BL_TYPE_NARR, bl.order_reg_num as IN_DOC_NUM, '' as PERSON_COD,
 bl.blocked_quantity as ADD_UNITS, bl.code as code, bl.organization as organization, bl.account_type as account_type,
 acct.display_value as account_name, bl.narrative as narr_type_n, bl.country as country, bl.postal_index as postal_index,
 bl.address as address,
 f_get_ident_docs_to_row(bl.ol_blocked_id) as ident_doc,
 bl.person_name as pledgee_name,
 f_get_phones_to_row(bl.ol_blocked_id) as phone_num,
 f_get_emails_to_row(bl.ol_blocked_id) as email
from ol_register_list rl
 inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join ol_sec_balances sb on sb.ol_shareholder_id = sh.ol_shareholder_id
 inner join ol_blocked bl on bl.ol_sec_balance_id = sb.ol_sec_balance_id
 left join v_partad_dicts_all_version acct on acct.partad_dict_id = 'ACCT' and acct.partad_code = bl.account_type
where rl.doc_id = %0:d
order by REC_ID, REC_TYPE
