/*
 * Refreshes document categories from the statement catalog and, for a few fixed codes the catalog
 * may lack, makes sure the category at least exists. The other entry points all end in the
 * overload that takes a QStringList, which gathers described codes into runs and handles an
 * undescribed code between two runs, so the caller's order is kept. The existence step is given in
 * two forms, direct statements and PL/pgSQL, built from the same SQL helpers; a change to the
 * logic of one must be made in the other.
 */
#include "updatelib/steps/CatalogCategoryRefresh.h"

#include "core/text/FormatText.h"
#include "updatelib/KeptPlpgsql.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/ZeltSqlStatements.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// The result goes between the single quotes that the formats below already contain.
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

// Every non-empty parent code must itself be listed here, because the lookup of a parent is
// dereferenced without a check. The root's empty parent ends the recursion.
const KnownCategory kKnown[] = {
    {"RPZDocFlow", "Документооборот с Репозитарием", "", 60, "REPOZIT"},
    {"rpzRegistryContracts", "Сведения в реестре договоров", "RPZDocFlow", 10, "RPZTANKT"},
    {"rpzDocs", "Документы в Репозитарий", "RPZDocFlow", 20, "REPOZIT"},
    {"rpzMessages", "Сообщения Репозитария", "RPZDocFlow", 30, "REPOZIT"},
    {"rpzExtracts", "Выписки", "RPZDocFlow", 40, "REPOZIT"},
};

// Ignores case, unlike the exact search in the catalog. The pointer leads into the constant table,
// so it stays valid and may be kept.
const KnownCategory* KnownOf(const QString& code)
{
    for (const KnownCategory& c : kKnown)
        if (code.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString CodeCountSql_CatalogCategoryRefresh(const QString& code)
{
    return FormatText(QStringLiteral("select count(*) from doc_categories where code = '%s'"), {Txt_CatalogCategoryRefresh(code)});
}

// "code is null" keeps a category that already has some other code from being taken over because
// of an equal caption.
QString CaptionWhere_CatalogCategoryRefresh(const KnownCategory& c)
{
    return FormatText(QStringLiteral("caption = '%s' and code is null"),
                      {Txt_CatalogCategoryRefresh(QString::fromUtf8(c.caption))});
}

QString CodeUpdateSql_CatalogCategoryRefresh(const KnownCategory& c)
{
    return FormatText(QStringLiteral("update doc_categories set code = '%s' where %s"),
                      {Txt_CatalogCategoryRefresh(QString::fromLatin1(c.code)), CaptionWhere_CatalogCategoryRefresh(c)});
}

QString InsertSql_CatalogCategoryRefresh(const KnownCategory& c)
{
    return FormatText(
        QStringLiteral("insert into doc_categories (code, caption, parent_code, sort_order, doc_type, sql_str) "
                       "values ('%s', '%s', nullif('%s', ''), %d, '%s', '%s')"),
        {Txt_CatalogCategoryRefresh(QString::fromLatin1(c.code)), Txt_CatalogCategoryRefresh(QString::fromUtf8(c.caption)),
         Txt_CatalogCategoryRefresh(QString::fromLatin1(c.parentCode)), c.sortOrder, QString::fromLatin1(c.docType),
         QString::fromLatin1(kCatalogTextNotWritten)});
}

// The repository category of that code, made when the database has none: the
// category of its caption that has no code yet takes the code, else a new one
// is made (with its root) whose list query is the marker of a text not
// written yet. One statement at a time.
void EnsureKnownCategory(const KnownCategory& c)
{
    if (CountRows(CodeCountSql_CatalogCategoryRefresh(QString::fromLatin1(c.code))) > 0)
        return;
    const QString parent = QString::fromLatin1(c.parentCode);
    // For "rpzDocs" this makes "RPZDocFlow" first, so the parent exists before the child that
    // names it.
    if (!parent.isEmpty())
        EnsureKnownCategory(*KnownOf(parent));
    // Only a single match is adopted. With none, or with two or more of the same caption, it is
    // not clear which to take, and a new row is inserted.
    if (CountRows(QStringLiteral("select count(*) from doc_categories where ") + CaptionWhere_CatalogCategoryRefresh(c)) == 1) {
        ExecuteStatement(CodeUpdateSql_CatalogCategoryRefresh(c));
        return;
    }
    ExecuteStatement(InsertSql_CatalogCategoryRefresh(c));
}

// EnsureKnownCategory as PL/pgSQL.
QString EnsureKnownCategoryPlpgsql(const KnownCategory& c)
{
    // The parent's block is nested inside the outer "if", so it runs only when the child is
    // missing, as in the direct form. One arg() call with all five texts replaces them in a single
    // pass, so a percent sign inside an inserted text is left alone.
    const QString parent = QString::fromLatin1(c.parentCode);
    return QStringLiteral("if (%1) = 0 then\n%2if (select count(*) from doc_categories where %3) = 1 then\n%4;\n"
                          "else\n%5;\nend if;\nend if;\n")
        .arg(CodeCountSql_CatalogCategoryRefresh(QString::fromLatin1(c.code)),
             parent.isEmpty() ? QString() : EnsureKnownCategoryPlpgsql(*KnownOf(parent)),
             CaptionWhere_CatalogCategoryRefresh(c), CodeUpdateSql_CatalogCategoryRefresh(c),
             InsertSql_CatalogCategoryRefresh(c));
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
    // The braces hold a QString, which does not convert to const char*, so this picks the
    // QStringList overload.
    RefreshDocCategoriesFromCatalog({code});
}

void RefreshDocCategoriesFromCatalog(const QStringList& codes)
{
    // The codes the catalog describes are written a run at a time.
    QStringList described;
    // Writes the codes gathered so far and empties the list. With nothing gathered it does
    // nothing, so two undescribed codes in a row are fine.
    const auto writeDescribed = [&described] {
        if (!described.isEmpty())
            SQLStatements().UpdateDocCategoryList(described, true);
        described.clear();
    };
    for (const QString& code : codes) {
        if (CatalogHasDocCategory(code)) {
            described << code;
            continue;
        }
        // For A, B, X, C with X not in the catalog, A and B are written here, then X is reported,
        // and C goes out with the call after the loop.
        writeDescribed();
        LogLine(QStringLiteral("[предупреждение] Категория с кодом \"%1\" не описана в файле описаний: категория оставлена "
                               "как была.")
                    .arg(code));
        // A code in neither the catalog nor the fixed table gets only the warning.
        if (const KnownCategory* known = KnownOf(code))
            ExecutePlpgsqlPiece(EnsureKnownCategoryPlpgsql(*known), [known] { EnsureKnownCategory(*known); });
    }
    writeDescribed();
}

void RefreshDocCategoriesFromCatalog(std::initializer_list<const char*> codes)
{
    QStringList list;
    for (const char* code : codes)
        list << QString::fromLatin1(code);
    RefreshDocCategoriesFromCatalog(list);
}

// The codes come from the catalog itself, so each is found there and all go out as one run.
void RefreshAllDocCategoriesFromCatalog()
{
    const TXMLDoc_category_sqls categories = SQLStatements().SqlStatements().Doc_category_sqls();
    QStringList codes;
    for (int i = 0; i < categories.Count(); ++i)
        codes << categories.Item(i).Code();
    RefreshDocCategoriesFromCatalog(codes);
}
