/*
 * Builds the SQL for the rows a format registration needs, with text going through StepLiteral and
 * optional ids through idOrNull before substitution. The writers differ in what they do on a
 * repeated run: some hand over an insert alone, others pair it with an update that rewrites
 * selected columns. LinkCatalogFormatSql and GrantAndLinkDocTypeCode chain several such writes in
 * a fixed order, and RunStepResourceScript runs a whole script from the resources instead.
 */
#include "updatelib/steps/SectionFormatRows.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Only negative ids turn into SQL NULL: -1 gives null, while 0 is written as 0.
QString idOrNull(int id)
{
    return id < 0 ? QStringLiteral("null") : QString::number(id);
}

} // namespace

void InsertFormatDescriptorRow(int orderDescId, const QString& orderTypeId, int templateId, int printFormId,
                               int editorVersion, const QString& isActive, int xmlTemplateId, const QString& bodyTable, int xmlSchemaId)
{
    // Only printFormId and xmlSchemaId pass through idOrNull; a negative templateId or
    // xmlTemplateId is stored as the number itself. The flag compares exactly with "Y", so "y" or
    // an empty text counts as not active.
    InsertOrKeep(QStringLiteral("insert into order_descriptors\r\n"
                                "  (order_desc_id, order_type_id, template_id, print_form_id, editor_version, isactive, "
                                "xml_template_id, body_table, xml_schema_id)\r\n"
                                "values\r\n"
                                "  (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                     .arg(orderDescId)
                     .arg(StepLiteral(orderTypeId))
                     .arg(templateId)
                     .arg(idOrNull(printFormId))
                     .arg(editorVersion)
                     .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"),
                                      isActive == QLatin1String("Y")))
                     .arg(xmlTemplateId)
                     .arg(StepLiteral(bodyTable), idOrNull(xmlSchemaId)));
}

void SetPrintFormVersionCr(int printFormId, const QString& versionCr)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, %2)")
                              .arg(printFormId)
                              .arg(StepLiteral(versionCr)),
                          QStringLiteral("update rpt_templates set version_cr = %1 where print_form_id = %2")
                              .arg(StepLiteral(versionCr))
                              .arg(printFormId));
}

void UpsertXmlTemplateByVersion(const QString& name, int templateVersion, const QString& xmlVersion, const QString& text)
{
    // The update matches on name and template version and sets the text alone, so a row that is
    // already there keeps its old xml_version even when another one is passed.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                       "values (%1, %2, %3, %4)")
            .arg(StepLiteral(name), StepLiteral(text))
            .arg(templateVersion)
            .arg(StepLiteral(xmlVersion)),
        QStringLiteral("update xml_templates set xml_template = %1 where xml_template_name = %2 and xml_template_version = %3")
            .arg(StepLiteral(text), StepLiteral(name))
            .arg(templateVersion));
}

void LinkFormatSql(int orderDescId, const QString& sqlId, const QString& sqlType, int num, bool strict)
{
    const QString insert = QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, %2, %3, %4)")
                               .arg(orderDescId)
                               .arg(StepLiteral(sqlId), StepLiteral(sqlType))
                               .arg(num);
    // Strict suits a descriptor that must not have the link yet; the tolerant branch lets a step
    // run again over links it made before.
    if (strict)
        ExecuteStatement(insert);
    else
        InsertOrKeep(insert);
}

void LinkCatalogFormatSql(int orderDescId, const QString& sqlId, const QString& sqlType, bool strict)
{
    // The text is refreshed before the link is written, so a strict link that fails does so after
    // the catalog text has been handled.
    UpdateDocSqlFromCatalogOrMarker(sqlId);
    LinkFormatSql(orderDescId, sqlId, sqlType, 0, strict);
}

void GrantAndLinkDocTypeCode(const QString& docType, const QString& orderTypeId, const QString& categoryCode)
{
    // The code comes first because the rights and the category link both refer to the pair of
    // docType and orderTypeId.
    AddDocTypeCode(docType, orderTypeId);
    GrantDocTypeCodeToGroups(docType, orderTypeId, StandardRightsGroups());
    LinkDocCategoryToDocTypeCode(categoryCode, docType, orderTypeId);
}

void RunStepResourceScript(const QString& resourceName)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/") + resourceName));
}
