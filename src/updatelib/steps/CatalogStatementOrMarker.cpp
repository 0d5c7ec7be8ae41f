#include "updatelib/steps/CatalogStatementOrMarker.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/RegistrationSetSupport.h"

void UpdateDocSqlFromCatalogOrMarker(const QString& sqlId)
{
    try {
        UpdateDocSqlFromCatalog(sqlId);
    } catch (const ECatalogTextNotWritten&) {
        UpsertSqlText(sqlId, QString::fromLatin1(kCatalogTextNotWritten));
        LogLine(QStringLiteral("[предупреждение] Текст запроса %1 ещё не написан: запись оставлена с заглушкой.").arg(sqlId));
    }
}
