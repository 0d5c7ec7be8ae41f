/*
 * Writes the rows that tie an order descriptor to its print forms, statements and templates. The
 * small writers each handle one kind of row and differ mainly in what a duplicate does: it is
 * kept, changed or left to fail. RegisterCommonPrintFormat puts them together for a whole format.
 * There the descriptor row comes first, because a print-form link is made only for a descriptor
 * that exists, and texts are stored before they are linked or bound.
 */
#include "updatelib/steps/DescriptorLinkRows.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

QString lit_DescriptorLinkRows(const QString& text)
{
    return StepLiteral(text);
}

// The insert has no guard against duplicates; the caller decides. InsertSqlLink lets the error
// through, LinkSqlAsType gives an update to run instead.
QString sqlDescriptorInsert(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    return QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%1, %2, %3, %4)")
        .arg(orderDescId)
        .arg(lit_DescriptorLinkRows(sqlId), lit_DescriptorLinkRows(sqlType))
        .arg(num);
}

} // namespace

void ActivatePrintFormLink(int orderDescId, int printFormId)
{
    // The link is looked for first: a link of another document version is the
    // same link, so no second row is made beside it.
    ExecuteStatement(
        QStringLiteral("update rpt_rel_od set isactive = 'Y' where order_desc_id = %1 and print_form_id = %2 "
                       "and isactive is distinct from 'Y'")
            .arg(orderDescId)
            .arg(printFormId));
    // This adds a row only when the pair has no link at all; an existing one was made active by
    // the update above, also where isactive was null.
    LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
}

void SetPrintFormLinkInactive(int orderDescId, int printFormId)
{
    // A link whose isactive is null or already 'N' is not touched.
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %1 and print_form_id = %2 "
                                    "and isactive = 'Y'")
                         .arg(orderDescId)
                         .arg(printFormId));
}

void MovePrintForm(int orderDescId, int printFormId, const QString& sqlId, const QString& templateName,
                   const QString& xmlVersion, int oldPrintFormId)
{
    // An existing link keeps its isactive value here, unlike in ActivatePrintFormLink.
    LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
    if (!sqlId.isEmpty())
        LinkSqlAsType(orderDescId, sqlId, QStringLiteral("X_P"));
    SetDescriptorXmlPrintTemplate(templateName, xmlVersion, orderDescId);
    // The old link is switched off last, after the new form, its statement and its template are in
    // place.
    SetPrintFormLinkInactive(orderDescId, oldPrintFormId);
}

void InsertSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    ExecuteStatement(sqlDescriptorInsert(orderDescId, sqlId, sqlType, num));
}

// The insert always asks for number 0, while the update keeps the number the link has. If
// statement A is linked as RPT 0 and B as X_P 0, the update leaves A as RPT, since B holds X_P
// under the same number.
void LinkSqlAsType(int orderDescId, const QString& sqlId, const QString& sqlType)
{
    // A descriptor keeps one statement per type and number: the link of this
    // statement takes the type only where no other statement holds it.
    ExecuteInsertOrUpdate(
        sqlDescriptorInsert(orderDescId, sqlId, sqlType, 0),
        QStringLiteral("update SQL_descriptors set SQL_TYPE = %3 where order_desc_id = %1 and SQL_ID = %2 "
                       "and SQL_TYPE <> %3 and not exists (select 1 from SQL_descriptors o where o.order_desc_id = %1 "
                       "and o.SQL_TYPE = %3 and o.NUM = SQL_descriptors.NUM)")
            .arg(orderDescId)
            .arg(lit_DescriptorLinkRows(sqlId), lit_DescriptorLinkRows(sqlType)));
}

void LinkCatalogSql(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    CatalogSqlText(sqlId);
    AddSqlLink(orderDescId, sqlId, sqlType, num);
}

void InsertCatalogSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    // The text is stored before the strict insert, so a duplicate link is reported only after the
    // statement text has been written.
    CatalogSqlText(sqlId);
    InsertSqlLink(orderDescId, sqlId, sqlType, num);
}

void CatalogSqlText(const QString& sqlId)
{
    UpdateDocSqlFromCatalogOrMarker(sqlId);
}

void CatalogXmlTemplate(const QString& name, int templateVersion)
{
    UpdateCatalogTemplateOrMarker(name, templateVersion);
}

void SetCatalogXmlTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion)
{
    // The row is stored under templateVersion but bound through xmlVersion, so the caller must
    // pass two values that belong to the same template.
    UpdateCatalogTemplateOrMarker(name, templateVersion);
    SetDescriptorXmlTemplateByXmlVersion(name, xmlVersion, orderDescId);
}

void SetCatalogXmlPrintTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion)
{
    UpdateCatalogTemplateOrMarker(name, templateVersion);
    SetDescriptorXmlPrintTemplate(name, xmlVersion, orderDescId);
}

void RegisterCommonPrintFormat(const CommonPrintFormat& f)
{
    // The one version number serves both purposes: 3 is the template version and "3" the XML
    // version.
    const QString xmlVersion = QString::number(f.version);
    AddOrderDescriptorRow(f.orderDescId, QLatin1String(f.orderTypeId), QLatin1String(f.bodyTable), 0, false);
    // The settings go before the pages and links below are written, so that the deletion cannot
    // take the new rows with it.
    DeleteOrderDescriptorSettings(f.orderDescId);
    AddStandardOrderViews(f.orderDescId, QLatin1String(f.editorUid));
    for (const char* sqlId : {f.xmlSql, f.copySql, f.printSql})
        CatalogSqlText(QLatin1String(sqlId));
    AnnouncePrintForm(f.printFormId);
    CatalogXmlTemplate(QLatin1String(f.xmlTemplate), f.version);
    CatalogXmlTemplate(QLatin1String(f.printTemplate), f.version);
    // Each purpose has a single statement, so all three links use number 0.
    AddSqlLink(f.orderDescId, QLatin1String(f.xmlSql), QStringLiteral("XML"), 0);
    AddSqlLink(f.orderDescId, QLatin1String(f.copySql), QStringLiteral("CPY"), 0);
    AddSqlLink(f.orderDescId, QLatin1String(f.printSql), QStringLiteral("X_P"), 0);
    SetDescriptorXmlTemplateByXmlVersion(QLatin1String(f.xmlTemplate), xmlVersion, f.orderDescId);
    SetDescriptorXmlPrintTemplate(QLatin1String(f.printTemplate), xmlVersion, f.orderDescId);
    LinkPrintForm(f.orderDescId, 195, QStringLiteral("Y"));
    LinkPrintForm(f.orderDescId, f.printFormId, QStringLiteral("Y"));
    // A previous format without a print form (0) matches no link.
    SetPrintFormLinkInactive(f.previousDescId, f.previousPrintFormId);
}
