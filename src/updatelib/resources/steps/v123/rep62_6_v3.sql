select sh.ol_shareholder_id as REC_ID, sb.proprietary_security_code as SECURITY_C, sb.ps_issuer as SECUR_ISSU,
 sb.ps_scheme_name as SECUR_SCH, sb.ISIN_identifier as ISIN_CODE, sb.state_reg_num as STATE_REGI,
 sb.security_classification as SEC_CLASSI,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_classification and pd.partad_dict_id = 'SCLS' limit 1) as SEC_CLF_NA,
 sb.security_category as SEC_CATEGO,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = sb.security_category and pd.partad_dict_id = 'SCAT' limit 1) as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, sb.total_quantity as UNITS, 1 as REC_TYPE, cast(null as integer) as ol_blocked_id,
 sb.short_name as SHORT_NAME, sb.ol_sec_balance_id as SEC_ID,
 cast('' as varchar(4)) as BLOCK_TYPE, cast('' as varchar(4)) as BLOCKTYPE, cast('' as varchar(254)) as BLOCK_NAME,
 cast('' as varchar(120)) as BL_TYPE_NARR, cast('' as varchar(18)) as IN_DOC_NUM, '' as PERSON_COD,
 cast('' as varchar(34)) as ADD_UNITS, cast('' as varchar(255)) as code, cast('' as varchar(255)) as organization,
 cast('' as varchar(2)) as account_type, cast('' as varchar(254)) as account_name, cast('' as varchar(254)) as narr_type_n,
 cast('' as varchar(2)) as country, cast('' as varchar(16)) as postal_index, cast('' as varchar(255)) as address,
 cast('' as varchar(4000)) as ident_doc, cast('' as varchar(255)) as pledgee_name, cast('' as varchar(4000)) as phone_num,
 cast('' as varchar(4000)) as email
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
 bt.block_type_code as BLOCK_TYPE, bt.block_type_code as BLOCKTYPE,
 (select pd.display_value from v_partad_dicts pd where pd.partad_code = bt.block_type_code and pd.partad_dict_id = 'BLOK' limit 1) as BLOCK_NAME,
 bt.block_type_narrative as BL_TYPE_NARR, bl.order_reg_num as IN_DOC_NUM, '' as PERSON_COD,
 bl.blocked_quantity as ADD_UNITS, bt.code as code, bt.organization as organization, bt.account_type as account_type,
 acct.display_value as account_name, bt.narrative as narr_type_n, bt.country as country, bt.postal_index as postal_index,
 bt.address as address, f_get_ident_docs_to_row(bt.ol_block_type_id) as ident_doc, bt.person_name as pledgee_name,
 f_get_phones_to_row(bt.ol_block_type_id) as phone_num, f_get_emails_to_row(bt.ol_block_type_id) as email
from ol_register_list rl
 inner join ol_shareholders sh on sh.ol_register_id = rl.ol_register_id
 inner join ol_sec_balances sb on sb.ol_shareholder_id = sh.ol_shareholder_id
 inner join ol_blocked bl on bl.ol_sec_balance_id = sb.ol_sec_balance_id
 left join ol_block_type bt on bt.ol_blocked_id = bl.ol_blocked_id
 left join v_partad_dicts_all_version acct on acct.partad_dict_id = 'ACCT' and acct.partad_code = bt.account_type
where rl.doc_id = %0:d
order by REC_ID, REC_TYPE
