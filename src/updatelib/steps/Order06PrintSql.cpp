#include "updatelib/steps/Order06PrintSql.h"

#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/StepSupport.h"

void RewriteOrder06PrintSql()
{
    // The full column list of the questionnaire part is not written yet: the
    // marker keeps the text the row has.
    SetStoredSqlIfWritten(QStringLiteral("report06"), QString::fromLatin1(kCatalogTextNotWritten));
}
