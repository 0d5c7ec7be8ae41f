#include "core/data/SqlDialect.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/VersionStep.h"
#include "updatelib/ZeltSSUtils.h"

// The questionnaire of order 03 as the signature sees it, and the third
// signature select of descriptor 42 pointed at it.
ZELT_VERSION_STEP(2)
{
    SetSchemaVersion(QStringLiteral("2"), true);

    const QString text = LoadScriptResource(QStringLiteral("steps/v2/dpnank03.sql")).trimmed();
    // While the text is not written, a stored text is kept rather than replaced
    // by the marker; a missing row still comes in, for the link below.
    const QString update = IsCatalogTextNotWritten(text)
                               ? QString()
                               : QStringLiteral("update SQLs set SQL_str = %1 where SQL_ID = 'dpnank03'").arg(TextToSQL(text));
    ExecuteInsertOrUpdate(QStringLiteral("insert into SQLs (SQL_ID, SQL_str) values ('dpnank03', %1)").arg(TextToSQL(text)),
                          update);
    ExecuteStatement(
        QStringLiteral("update SQL_descriptors set SQL_ID = 'dpnank03' where order_desc_id = 42 and SQL_TYPE = 'SGN' and NUM = 2"));
}
