/*
 * Sets stored selects under their ids, most of them read from script files and trimmed,
 * transpawn_2 built in place.
 */
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

// Empty amounts give an empty text in the signed texts, not a broken number.
ZELT_VERSION_STEP(15)
{
    SetSchemaVersion(QStringLiteral("15"), true);

    SetStoredSqlIfWritten(QStringLiteral("order90"), LoadScriptResource(QStringLiteral("steps/v3/order90.sql")).trimmed());
    // Only %1 is filled here; arg leaves %d alone, so the stored text still takes the document id
    // later.
    SetStoredSql(QStringLiteral("transpawn_2"),
                 QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, DEAL_NUM, CON_CODE, DEAL_DATE, "
                                "SEN_ACC, SEN_BIC, REC_ACC, REC_BIC, %1, PAY_CURR from order170 where DOC_ID = %d")
                     .arg(AmountAsText(QStringLiteral("PAY_SUM"), 2, true)));
    // The id also names the file: formdeal is read from steps/v15/formdeal.sql.
    for (const char* id : {"formdeal", "formdeal6", "pawnlist", "tbillsec35", "tbillsec36"})
        SetStoredSqlIfWritten(QLatin1String(id),
                              LoadScriptResource(QStringLiteral("steps/v15/%1.sql").arg(QLatin1String(id))).trimmed());
}
