#include "updatelib/steps/SectionFormatRows.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

QString idOrNull(int id)
{
    return id < 0 ? QStringLiteral("null") : QString::number(id);
}

} // namespace

QStringList StandardRightGroups()
{
    return {QString::fromUtf8("Администраторы"), QString::fromUtf8("Все категории документов"),
            QString::fromUtf8("Все разрешения"), QString::fromUtf8("Контролеры")};
}

void InsertDescriptorRow(int orderDescId, const QString& orderTypeId, int templateId, int printFormId, int editorVersion,
                         const QString& isActive, int xmlTemplateId, const QString& bodyTable, int xmlSchemaId)
{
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

void UpsertPrintFormVersion(int printFormId, const QString& versionCr)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, %2)")
                              .arg(printFormId)
                              .arg(StepLiteral(versionCr)),
                          QStringLiteral("update rpt_templates set version_cr = %1 where print_form_id = %2")
                              .arg(StepLiteral(versionCr))
                              .arg(printFormId));
}

void UpsertTemplateText(const QString& name, int templateVersion, const QString& xmlVersion, const QString& text)
{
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

void AddSqlRow(int orderDescId, const QString& sqlId, const QString& sqlType, int num, bool strict)
{
    const QString insert = QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, %2, %3, %4)")
                               .arg(orderDescId)
                               .arg(StepLiteral(sqlId), StepLiteral(sqlType))
                               .arg(num);
    if (strict)
        ExecuteStatement(insert);
    else
        InsertOrKeep(insert);
}

void AddCatalogSqlRow(int orderDescId, const QString& sqlId, const QString& sqlType, bool strict)
{
    UpdateDocSqlFromCatalogOrMarker(sqlId);
    AddSqlRow(orderDescId, sqlId, sqlType, 0, strict);
}

void RegisterCodeInCategory(const QString& docType, const QString& orderTypeId, const QString& categoryCode)
{
    AddDocTypeCode(docType, orderTypeId);
    GrantDocTypeCodeToGroups(docType, orderTypeId, StandardRightGroups());
    LinkDocCategoryToDocTypeCode(categoryCode, docType, orderTypeId);
}

void AddTerminalReportForm(const QString& reportForm)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) cnt from terminal_reports where report_form = %1 ")
                                 .arg(StepLiteral(reportForm)));
    const bool missing = q.next() && q.value(0).toInt() == 0;
    CloseQuery();
    if (missing)
        ExecuteStatement(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values(null, %1)")
                             .arg(StepLiteral(reportForm)));
}

void RunStepScript(const QString& resourceName)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/") + resourceName));
}
