#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/StepSupport.h"

// The sections of an account-opening order and the payment-request securities
// once more, over whatever an earlier run left.
ZELT_VERSION_STEP(5)
{
    SetSchemaVersion(QStringLiteral("5"), true);

    SetStoredSql(QStringLiteral("opensec2"),
                 QStringLiteral("select SECTION_1 from order01 where DOC_ID = %0:d and not (SECTION_1 = '' or SECTION_1 is null) "
                                "union select SECTION_2 from order01 where DOC_ID = %0:d and not (SECTION_2 = '' or SECTION_2 is null) "
                                "union select SECTION_3 from order01 where DOC_ID = %0:d and not (SECTION_3 = '' or SECTION_3 is null) "
                                "union select SECTION_4 from order01 where DOC_ID = %0:d and not (SECTION_4 = '' or SECTION_4 is null) "
                                "order by 1"));
    SetStoredSql(QStringLiteral("chfacbnk"),
                 QStringLiteral("select prs.security_c, prs.Depo_acc_c, prs.Section_co from o07_pay_req_sec AS prs "
                                "where prs.doc_id = %d"));
}
