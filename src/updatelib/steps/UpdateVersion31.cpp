// Version 31: the order-17 family of the fourth format passes its sum as text
// with two decimals and the new flag, and prints from template 21.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationSetSupport.h"

ZELT_VERSION_STEP(31)
{
    SetSchemaVersion(QStringLiteral("31"), true);
    UpsertSqlText(QStringLiteral("transpawn_4"),
                  QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEAL_NUM, CON_CODE, DEAL_DATE, "
                                 "SEN_ACC, SEN_BIC, REC_ACC, REC_BIC, %1, PAY_CURR, ADD_INFO, 'N' from order170 where DOC_ID = %d")
                      .arg(AmountAsText(QStringLiteral("PAY_SUM"), 2, true)));
    MoveSqlLinks(QStringLiteral("transpawn_4"), QStringLiteral("transpawn_3"), 102, 111);
    ExecuteStatement(QStringLiteral("update order_descriptors set template_id=21 where order_desc_id between 102 and 111"));
}
