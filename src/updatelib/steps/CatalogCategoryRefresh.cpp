#include "updatelib/steps/CatalogCategoryRefresh.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/ZeltSqlStatements.h"

bool CatalogHasDocCategory(const QString& code)
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i)
        if (categories.Item(i).Code() == code)
            return true;
    return false;
}

void RefreshDocCategoryFromCatalog(const QString& code)
{
    if (!CatalogHasDocCategory(code)) {
        LogLine(QStringLiteral("[предупреждение] Категория с кодом \"%1\" не описана в файле описаний: категория оставлена "
                               "как была.")
                    .arg(code));
        return;
    }
    try {
        UpdateDocCategoryByCode(code);
    } catch (const ECatalogTextNotWritten&) {
        LogLine(QStringLiteral("[предупреждение] Запрос категории с кодом \"%1\" в файле описаний ещё не написан "
                               "(заглушка): категория оставлена как была.")
                    .arg(code));
    }
}

void RefreshDocCategoriesFromCatalog(const QStringList& codes)
{
    for (const QString& code : codes)
        RefreshDocCategoryFromCatalog(code);
}
