/*
 * Replaces a category's list query with the catalog's, or logs a warning and returns false when
 * the catalog has no text for it.
 */
#include "updatelib/steps/CategorySqlFromCatalog.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

bool UpdateCategorySqlFromCatalog(TDocCategory& category, const QString& caption, const QString& parentCaption)
{
    QString sql;
    try {
        sql = SQLStatements().GetDocCategorySqls(caption, parentCaption, UpdateDBSupport());
    } catch (const ECatalogTextNotWritten&) {
        // Brings the marker case to the same blank check as a missing query; other exceptions pass
        // through to the caller.
        sql.clear();
    }
    if (sql.trimmed().isEmpty()) {
        LogLine(QStringLiteral("[предупреждение] Запрос категории \"%1/%2\" в файле описаний ещё не написан (заглушка): "
                               "категория сохраняет свой запрос.")
                    .arg(parentCaption, caption));
        return false;
    }
    category.UpdateSQLStr(sql);
    return true;
}
