#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/StepSupport.h"

// Document numbers of 18 characters, the account and section types no longer
// tied to their reference tables, and the checks of order 142 and order 07.
ZELT_VERSION_STEP(9)
{
    SetSchemaVersion(QStringLiteral("9"), true);

    ExecuteTolerant(QStringLiteral("DROP TABLE joinzxzzzzzzz"));
    // Widened in place: the column keeps its place, indexes and values, and a
    // wider column is never narrowed (no number is cut).
    WidenTextColumn(QStringLiteral("documents"), QStringLiteral("DOC_NUM"), 18);

    ExecuteTolerant(QStringLiteral("ALTER TABLE accounts DROP CONSTRAINT account_typesAccounts"));
    ExecuteTolerant(QStringLiteral("ALTER TABLE sections DROP CONSTRAINT section_typesSections"));

    SetStoredSql(QStringLiteral("order142_chk"),
                 QStringLiteral("select SECTION_CODE, BASED_ON, TRADE_DATE from order142 where DOC_ID = %d"));
    SetStoredSql(QStringLiteral("chfacbnk"),
                 QStringLiteral("select prs.security_c, prs.Depo_acc_c, prs.Section_co from o07_pay_req_sec AS prs "
                                "where prs.doc_id = %d order by 1, 2, 3"));
}
