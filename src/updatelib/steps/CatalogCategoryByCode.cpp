#include "updatelib/steps/CatalogCategoryByCode.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

void UpdateDocCategoryByCodeIfWritten(const QString& code)
{
    try {
        UpdateDocCategoryByCode(code);
    } catch (const ECatalogTextNotWritten&) {
        // The catalog's category is checked before anything is written, so
        // nothing of it is half done here.
        AddDocCategoryByCode(code);
        LogLine(QStringLiteral("[предупреждение] Запрос категории %1 ещё не написан: категория оставлена как есть.").arg(code));
    }
}
