// Version 153.1: indexes for frequent searches, built outside a transaction
// (the stamp comes only after them, so a failure there leaves the database at
// 153), the repository dictionaries made again, the older format versions of
// orders 18, 19 and 89 retired and the tax-disclosure columns.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"

#include "core/data/SqlDialect.h"

ZELT_VERSION_STEP(153, 1)
{
    CommitUpdateTransaction();
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v153_1/FIX_400301.sql")));
    BeginUpdateTransaction();
    SetSchemaVersion(QStringLiteral("153.1"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v130/REPOZIT2_DICT_V3_6.sql")));
    for (const char* orderType : {"18/4", "18/5", "18/54", "18/MARK", "18/BASK", "18/Z", "18/Y", "18/PAR", "18/CAR",
                                  "18/GET", "18/X", "18/Q", "18/VAL", "19/4", "19/5", "89"})
        ExecuteStatementFmt(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '%s' and "
                                           "isactive = 'Y' "),
                            {SQLEscape(QString::fromLatin1(orderType))});
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v153_1/UPDATE_Z6520.sql")));
}
