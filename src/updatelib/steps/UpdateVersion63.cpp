// Version 63: the owner-list person codes grow to 20 characters. The column
// changes run outside the step's transaction, each in force on its own; the
// version is written again in a new transaction at the end, so a failure
// leaves the version at 62 and the next run repeats the step.
#include "updatelib/VersionStep.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

void widen_v63(const QString& table, const QString& column)
{
    try {
        SetNVarCharColumnLength(table, column, 20, true);
    } catch (...) {
        // A conversion through a helper column may have left it behind.
        DropColumn(table, QStringLiteral("tmp"));
        // The step loop rolls back the transaction it finds open.
        BeginUpdateTransaction();
        throw;
    }
}

} // namespace

ZELT_VERSION_STEP(63)
{
    SetSchemaVersion(QStringLiteral("63"), true);
    RollbackUpdateTransaction();
    ExecuteTolerant(QStringLiteral("drop index xak_rd_owner_list"));
    widen_v63(QStringLiteral("rd_owner_list"), QStringLiteral("person_code"));
    widen_v63(QStringLiteral("ol_shareholders"), QStringLiteral("sh_dtl_code"));
    BeginUpdateTransaction();
    ExecuteStatement(QStringLiteral("update control set VARVALUE = '63' where (VARNAME = 'SCHEMA_VERSION') and "
                                    "(SYSTEMID = 'SYS')"));
}
