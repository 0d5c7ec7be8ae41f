select ors.security_code as SECURITY_C, ors.isin_code as ISIN_CODE, ors.state_regi as STATE_REGI,
 '+ ' || ors.added as UNITS,
 '' as SECUR_ISSU, '' as SECUR_SCH, '' as SEC_CLASSI, '' as SEC_CLF_NA, '' as SEC_CATEGO, '' as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, '' as BL_UNITS, '' as DL_UNITS
from ol_order62_rest ors
where ors.doc_id = %0:d
union all
select ors.security_code as SECURITY_C, ors.isin_code as ISIN_CODE, ors.state_regi as STATE_REGI,
 '- ' || ors.deleted as UNITS,
 '' as SECUR_ISSU, '' as SECUR_SCH, '' as SEC_CLASSI, '' as SEC_CLF_NA, '' as SEC_CATEGO, '' as SEC_CAT_NA,
 '' as SEC_TYPE, '' as SEC_TYPE_N, '' as BL_UNITS, '' as DL_UNITS
from ol_order62_rest ors
where ors.doc_id = %0:d and ors.deleted <> ''
order by SECURITY_C
