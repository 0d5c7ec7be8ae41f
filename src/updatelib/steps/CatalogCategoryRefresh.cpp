#include "updatelib/steps/CatalogCategoryRefresh.h"

#include "core/text/FormatText.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/ZeltSqlStatements.h"
#include "updatelib/steps/StepSupport.h"

namespace {

QString Txt_CatalogCategoryRefresh(const QString& text)
{
    return QuoteSqlText(text, false, false);
}

// The trade repository's categories as version 102 made them by caption.
struct KnownCategory
{
    const char* code;
    const char* caption;
    const char* parentCode;
    int sortOrder;
    const char* docType;
};

const KnownCategory kKnown[] = {
    {"RPZDocFlow", "Документооборот с Репозитарием", "", 60, "REPOZIT"},
    {"rpzRegistryContracts", "Сведения в реестре договоров", "RPZDocFlow", 10, "RPZTANKT"},
    {"rpzDocs", "Документы в Репозитарий", "RPZDocFlow", 20, "REPOZIT"},
    {"rpzMessages", "Сообщения Репозитария", "RPZDocFlow", 30, "REPOZIT"},
    {"rpzExtracts", "Выписки", "RPZDocFlow", 40, "REPOZIT"},
};

const KnownCategory* KnownOf(const QString& code)
{
    for (const KnownCategory& c : kKnown)
        if (code.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The repository category of that code, made when the database has none: the
// category of its caption that has no code yet takes the code, else a new one
// is made (with its root) whose list query is the marker of a text not
// written yet.
void EnsureKnownCategory(const KnownCategory& c)
{
    const QString code = QString::fromLatin1(c.code);
    if (CountRows(FormatText(QStringLiteral("select count(*) from doc_categories where code = '%s'"), {Txt_CatalogCategoryRefresh(code)})) > 0)
        return;
    const QString parent = QString::fromLatin1(c.parentCode);
    if (!parent.isEmpty())
        EnsureKnownCategory(*KnownOf(parent));
    const QString caption = QString::fromUtf8(c.caption);
    const QString where = FormatText(QStringLiteral("caption = '%s' and code is null"), {Txt_CatalogCategoryRefresh(caption)});
    if (CountRows(QStringLiteral("select count(*) from doc_categories where ") + where) == 1) {
        ExecuteStatementFmt(QStringLiteral("update doc_categories set code = '%s' where %s"), {Txt_CatalogCategoryRefresh(code), where});
        return;
    }
    ExecuteStatementFmt(
        QStringLiteral("insert into doc_categories (code, caption, parent_code, sort_order, doc_type, sql_str) "
                       "values ('%s', '%s', nullif('%s', ''), %d, '%s', '%s')"),
        {Txt_CatalogCategoryRefresh(code), Txt_CatalogCategoryRefresh(caption), Txt_CatalogCategoryRefresh(parent), c.sortOrder, QString::fromLatin1(c.docType),
         QString::fromLatin1(kCatalogTextNotWritten)});
}

} // namespace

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
    if (CatalogHasDocCategory(code)) {
        SQLStatements().UpdateDocCategoryKeepingUnwrittenQuery(code);
        return;
    }
    LogLine(QStringLiteral("[предупреждение] Категория с кодом \"%1\" не описана в файле описаний: категория оставлена "
                           "как была.")
                .arg(code));
    if (const KnownCategory* known = KnownOf(code))
        EnsureKnownCategory(*known);
}

void RefreshDocCategoriesFromCatalog(const QStringList& codes)
{
    for (const QString& code : codes)
        RefreshDocCategoryFromCatalog(code);
}

void RefreshAllDocCategoriesFromCatalog()
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    for (int i = 0; i < categories.Count(); ++i)
        RefreshDocCategoryFromCatalog(categories.Item(i).Code());
}
