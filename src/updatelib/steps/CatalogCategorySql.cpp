/*
 * Puts the statement catalog's list queries into document categories, and leaves the stored query
 * alone with a warning when the catalog has none to give. The functions that bundle lookup and
 * write into one TDocCategory edit first ask the catalog quietly through PlainCatalogCategorySql.
 * If that yields text, the edit call does the rest. If it yields nothing, they ask again through
 * the reporting lookup, and that second call is what writes the protocol line or lets the
 * catalog's error out.
 */
#include "updatelib/steps/CatalogCategorySql.h"

#include "updatelib/DocCategory.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"

namespace {

// The catalog's list query of the category; false, with the protocol line,
// when there is none to write. The catalog's other failures raise.
bool catalogSqlOrReport(const QString& caption, const QString& parentCaption, QString& sql)
{
    try {
        sql = SQLStatements().GetDocCategorySqls(caption, parentCaption, UpdateDBSupport());
    } catch (const ECatalogTextNotWritten&) {
        LogLine(QStringLiteral("[предупреждение] Запрос категории \"%1/%2\" в файле описаний ещё не написан (заглушка): "
                               "сохранённый запрос оставлен как был.")
                    .arg(parentCaption, caption));
        return false;
    }
    // A catalog that has no query under these captions never empties a stored one.
    if (sql.trimmed().isEmpty()) {
        LogLine(QStringLiteral("[предупреждение] В файле описаний нет запроса категории \"%1/%2\": сохранённый запрос "
                               "оставлен как был.")
                    .arg(parentCaption, caption));
        return false;
    }
    return true;
}

} // namespace

bool WriteCatalogCategorySql(TDocCategory& category, const QString& caption, const QString& parentCaption)
{
    QString sql;
    if (!catalogSqlOrReport(caption, parentCaption, sql))
        return false;
    category.UpdateSQLStr(sql);
    return true;
}

void EditCreatedWithCatalogSql(TDocCategory& category, const QString& caption, const QString& parentCaption,
                               const QString& sqlStr, const QString& docType, int sortOrder,
                               const std::function<void()>& edit)
{
    // Read before the edit starts, so the callback only has a finished text to write and does not
    // ask the catalog itself.
    const QString sql = PlainCatalogCategorySql(caption, parentCaption);
    category.EditCreated(caption, parentCaption, sqlStr, docType, sortOrder, [&] {
        if (!sql.isEmpty())
            category.UpdateSQLStr(sql);
        if (edit)
            edit();
    });
    // The edit writes no protocol line: the catalog's line comes after it as well.
    QString unused;
    // The quiet lookup hides why it came back empty. Asking again logs the warning or raises the
    // catalog's error, after EditCreated has returned; the text is discarded because nothing is
    // left to write.
    if (sql.isEmpty())
        catalogSqlOrReport(caption, parentCaption, unused);
}

// A blank text and a raised Exception both come back as an empty string. A caller that needs the
// reason has to repeat the lookup through catalogSqlOrReport.
QString PlainCatalogCategorySql(const QString& caption, const QString& parentCaption)
{
    try {
        const QString sql = SQLStatements().GetDocCategorySqls(caption, parentCaption, UpdateDBSupport());
        return sql.trimmed().isEmpty() ? QString() : sql;
    } catch (const Exception&) {
        return {};
    }
}

void WriteCatalogCategorySqlWhereFound(const QString& caption, const QString& parentCaption,
                                       const std::function<void(TDocCategory&)>& thenEdit)
{
    auto category = TDocCategory::CreateDocCategory();
    const QString sql = PlainCatalogCategorySql(caption, parentCaption);
    if (sql.isEmpty()) {
        // What is written to the protocol depends on the lookup's answer: ask it.
        if (!category->FindCategory(caption, parentCaption))
            return;
        WriteCatalogCategorySql(*category, caption, parentCaption);
        // Runs for every category found, even when the call above kept the stored query and
        // returned false.
        if (thenEdit)
            thenEdit(*category);
        return;
    }
    category->EditIfFound(caption, parentCaption, [&] {
        category->UpdateSQLStr(sql);
        if (thenEdit)
            thenEdit(*category);
    });
}

bool WriteCatalogCategorySqlIfFound(const QString& caption, const QString& parentCaption)
{
    auto category = TDocCategory::CreateDocCategory();
    if (!category->FindCategory(caption, parentCaption))
        return false;
    // The result is dropped because the answer here is whether the category exists, not whether
    // its query changed.
    WriteCatalogCategorySql(*category, caption, parentCaption);
    return true;
}

void SetCategorySqlFromCatalog(const QString& caption, const QString& parentCaption)
{
    auto category = TDocCategory::CreateDocCategory();
    const QString sql = PlainCatalogCategorySql(caption, parentCaption);
    if (!sql.isEmpty()) {
        // EditOrRaise deals with a missing category itself; only the path below needs a lookup of
        // its own.
        category->EditOrRaise(caption, parentCaption, [&] { category->UpdateSQLStr(sql); });
        return;
    }
    if (!category->FindCategory(caption, parentCaption)) {
        SetCategorySql(caption, parentCaption, QString()); // raises the "not found" error
        return;
    }
    WriteCatalogCategorySql(*category, caption, parentCaption);
}
