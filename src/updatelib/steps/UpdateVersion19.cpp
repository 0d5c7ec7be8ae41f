// Version 19: the export select of orders 38 and 38/1 without the identity
// document, and the registry-holder check of order 35 on non-empty values.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

ZELT_VERSION_STEP(19)
{
    SetSchemaVersion(QStringLiteral("19"), true);
    // Operation mode X travels as empty.
    SetStoredSql(QStringLiteral("trans38_2"),
                 QStringLiteral("select DEP_ACC_C, SEC_C, DEPONENT_C, CLIENT_COD, REESTR_COD, FULL_NAME, ACC_TYPE, "
                                "RECV_ACC_C, PROMISE_CH, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, "
                                "DOC3_DATE, FAX, EMAIL, BASE_ON, OPER_DATE, REESTR_BIC, "
                                "case when OPER_MODE = 'X' then NULL else OPER_MODE end as OPER_MODE, NEED_CVIT, "
                                "ADD_INFO from order36 where DOC_ID = %d"));
    SetStoredSql(QStringLiteral("o35_reestr"),
                 QStringLiteral("select doc_id from order35 where doc_id=%d and REESTR_COD<>'' and REESTR_BIC<>''"));
}
