/*
 * Runs a schema script, makes v_securities again with an explicit column list ending in the
 * fraction columns, then runs a check script.
 */
#include "updatelib/steps/SecurityFractions.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/ViewRebuild.h"

void AddSecurityFractions()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v138/UPDATE_3978.sql")));
    // Must follow the first script, since the select names integer_part_fi_kvb_code and
    // denominator. The view shows active securities only, and a column added to securities later
    // stays out until it is listed here.
    RebuildView(QStringLiteral("v_securities"),
                QStringLiteral("create view v_securities as select dc, dcc_code, face_currency, face_value, "
                               "financial_instrument_type, isactive, isin_code, issue_category, issue_type, issuer_code, "
                               "issuer_name, brask_code, NAME, kvb_dcc_bridge, proprietary_security_code, registrator_code, "
                               "registrator_name, regulation_num, rts_code, sec_type_07, SECURITY_C, "
                               "security_classification_CFI, security_id, security_type, serial_number, SHORT_NAME, "
                               "state_reg_date, STATE_REGI, pif_name, integer_part_fi_kvb_code, denominator "
                               "from securities WHERE isactive = 'Y' "),
                true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v138/UPDATE_3978_CHECK.sql")));
}
