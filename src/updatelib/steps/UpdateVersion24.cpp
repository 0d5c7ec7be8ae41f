// Version 24: the rouble bank requisites of an order 07 in a fixed order, and
// the questionnaire check of currency requisites on the text of version 23.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(24)
{
    SetSchemaVersion(QStringLiteral("24"), true);
    SetStoredSql(QStringLiteral("chbpstrur"),
                 QStringLiteral("select pr.bank_name, pr.bank_city, pr.bank_bic, pr.bank_corr, pr.inn, pr.pay_name, "
                                "pr.pay_accoun, pr.addition from o07_payment_req as pr where pr.doc_id=%d and "
                                "pr.prop_curr='R' order by 1,2,3,4,5,6,7,8"));
    SetStoredSql(QStringLiteral("o07_chk3"),
                 QStringLiteral("select o.change, o07.* from order07 AS o LEFT JOIN o07_payment_req AS o07 ON "
                                "o07.doc_id = o.doc_id where o07.doc_id = %d and o07.prop_curr = 'D' and "
                                "o.change <> 'C'"));
}
