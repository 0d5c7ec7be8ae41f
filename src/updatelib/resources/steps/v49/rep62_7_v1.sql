select ors.security_code as SECURITY_C, '' as SECUR_ISSU, '' as SECUR_SCH, ors.isin_code as ISIN_CODE, ors.state_regi as STATE_REGI,
 '' as SEC_CLASSI, '' as SEC_CLF_NA, '' as SEC_CATEGO, '' as SEC_CAT_NA, '' as SEC_TYPE, '' as SEC_TYPE_N,
 ' + ' || ors.added as UNITS, '' as BL_UNITS, '' as DL_UNITS
from ol_order62 o62 inner join ol_order62_rest ors on ors.doc_id = o62.doc_id
where o62.doc_id = %0:d
union all
select ors.security_code as SECURITY_C, '' as SECUR_ISSU, '' as SECUR_SCH, ors.isin_code as ISIN_CODE, ors.state_regi as STATE_REGI,
 '' as SEC_CLASSI, '' as SEC_CLF_NA, '' as SEC_CATEGO, '' as SEC_CAT_NA, '' as SEC_TYPE, '' as SEC_TYPE_N,
 '- ' || ors.deleted as UNITS, '' as BL_UNITS, '' as DL_UNITS
from ol_order62 o62 inner join ol_order62_rest ors on ors.doc_id = o62.doc_id
where o62.doc_id = %0:d and ors.deleted <> ''
order by SECURITY_C
