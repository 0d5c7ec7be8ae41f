#include "updatelib/steps/DescriptorLinkRows.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

namespace {

QString lit(const QString& text)
{
    return StepLiteral(text);
}

QString sqlDescriptorInsert(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    return QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%1, %2, %3, %4)")
        .arg(orderDescId)
        .arg(lit(sqlId), lit(sqlType))
        .arg(num);
}

} // namespace

void ActivatePrintFormLink(int orderDescId, int printFormId)
{
    // The link is looked for first: a link of another document version is the
    // same link, so no second row is made beside it.
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'Y' where order_desc_id = %1 and print_form_id = %2 "
                                    "and isactive is distinct from 'Y'")
                         .arg(orderDescId)
                         .arg(printFormId));
    AddPrintFormLinkUnlessPresent(orderDescId, printFormId);
}

void AddPrintFormLinkUnlessPresent(int orderDescId, int printFormId)
{
    LinkPrintForm(orderDescId, printFormId, QStringLiteral("Y"));
}

void SetPrintFormLinkInactive(int orderDescId, int printFormId)
{
    ExecuteStatement(QStringLiteral("update rpt_rel_od set isactive = 'N' where order_desc_id = %1 and print_form_id = %2 "
                                    "and isactive = 'Y'")
                         .arg(orderDescId)
                         .arg(printFormId));
}

void MovePrintForm(int orderDescId, int printFormId, const QString& sqlId, const QString& templateName,
                   const QString& xmlVersion, int oldPrintFormId)
{
    AddPrintFormLinkUnlessPresent(orderDescId, printFormId);
    if (!sqlId.isEmpty()) {
        // A descriptor that has a print statement already keeps one: the link
        // of this statement becomes the print statement, unless another
        // statement holds that place.
        ExecuteInsertOrUpdate(
            sqlDescriptorInsert(orderDescId, sqlId, QStringLiteral("X_P"), 0),
            QStringLiteral("update SQL_descriptors set SQL_TYPE = 'X_P' where order_desc_id = %1 and SQL_ID = %2 "
                           "and SQL_TYPE <> 'X_P' and not exists (select 1 from SQL_descriptors o where o.order_desc_id = %1 "
                           "and o.SQL_TYPE = 'X_P' and o.NUM = SQL_descriptors.NUM)")
                .arg(orderDescId)
                .arg(lit(sqlId)));
    }
    SetDescriptorXmlPrintTemplate(templateName, xmlVersion, orderDescId);
    SetPrintFormLinkInactive(orderDescId, oldPrintFormId);
}

void AddPrintFormWithVersion(int printFormId, const QString& versionCr)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, %2)")
                              .arg(printFormId)
                              .arg(lit(versionCr)),
                          QStringLiteral("update rpt_templates set version_cr = %1 where print_form_id = %2")
                              .arg(lit(versionCr))
                              .arg(printFormId));
}

void AddNewFormatDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable)
{
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values (%1, %2, -1, "
                                "null, 0, %3, -1, %4, null)")
                     .arg(orderDescId)
                     .arg(lit(orderTypeId),
                          FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false),
                          lit(bodyTable)));
}

void LinkSqlKeepingExisting(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    InsertOrKeep(sqlDescriptorInsert(orderDescId, sqlId, sqlType, num));
}

void InsertSqlLink(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    ExecuteStatement(sqlDescriptorInsert(orderDescId, sqlId, sqlType, num));
}

void LinkCatalogSql(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    CatalogSqlText(sqlId);
    LinkSqlKeepingExisting(orderDescId, sqlId, sqlType, num);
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
    CatalogXmlTemplate(name, templateVersion);
    SetDescriptorXmlTemplateByXmlVersion(name, xmlVersion, orderDescId);
}

void SetCatalogXmlPrintTemplate(int orderDescId, const QString& name, int templateVersion, const QString& xmlVersion)
{
    CatalogXmlTemplate(name, templateVersion);
    SetDescriptorXmlPrintTemplate(name, xmlVersion, orderDescId);
}
