// Version 75: the copy texts of the format-5 orders 35 and 36 name the columns
// they fill, so that a copy no longer depends on the order of the body's columns.
#include "updatelib/VersionStep.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The stored text as the file holds it, without the file's closing line feed
// (the order-35 text keeps the blank it ends with).
QString copyText(const char* id)
{
    QString text = LoadScriptResource(QStringLiteral("steps/v75/%1.sql").arg(QLatin1String(id)));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return QuoteSqlText(text, false, false);
}

} // namespace

ZELT_VERSION_STEP(75)
{
    SetSchemaVersion(QStringLiteral("75"), true);
    for (const char* id : {"copy35_5", "copy36_5"})
        ExecuteStatement(QStringLiteral("update SQLs set SQL_STR = '%1' where SQL_ID = %2").arg(copyText(id), StepLiteral(id)));
}
