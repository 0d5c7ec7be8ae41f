#include "updatelib/steps/OrderFormatRows.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

void AddOrderDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int editorVersion,
                           bool active, int xmlSchemaId, int printFormId)
{
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) "
                                "values (%1, %2, -1, %7, %3, %4, -1, %5, %6)")
                     .arg(orderDescId)
                     .arg(StepLiteral(orderTypeId))
                     .arg(editorVersion)
                     .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), active),
                          StepLiteral(bodyTable),
                          xmlSchemaId < 0 ? QStringLiteral("null") : QString::number(xmlSchemaId),
                          printFormId < 0 ? QStringLiteral("null") : QString::number(printFormId)));
}

void UpsertPrintFormVersion(int printFormId, const QString& versionCr)
{
    ExecuteInsertOrUpdateFmt(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%d, '%s')"),
                             {printFormId, versionCr},
                             QStringLiteral("update rpt_templates set version_cr = '%s' where print_form_id = %d"),
                             {versionCr, printFormId});
}

void InsertSqlDescriptorRow(int orderDescId, const QString& sqlId, const QString& sqlType, int num)
{
    ExecuteStatementFmt(
        QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (%d, '%s', '%s', %d)"),
        {orderDescId, sqlId, sqlType, num});
}

void RegisterOrder18MFormat2Templates()
{
    StoreXmlTemplate(QStringLiteral("MF18M"),
                     QStringLiteral("<MF18M><#deponent_c><#TEMPLATE name=MARK18M node=mark relationship=child></MF18M>"), 2,
                     QStringLiteral("2"));
    const QString markup = QStringLiteral(
        "<markup><#TEMPLATE name=AGRS18M node=agrs relationship=CHILD><#acc_code><#section_code><#security_code>"
        "<#quantity1 type=NUMBER><#priority type=NUMBER><#mark_type><#rule replaceval=1=Y;0=N;=><#acc_delivery>"
        "<#sec_delivery></markup>");
    // An existing row gets the text and loses its statement id.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                       "values ('MARKUP18M', %1, 2, '2')")
            .arg(StepLiteral(markup)),
        QStringLiteral("update xml_templates set xml_template = %1, sql_id = '' where xml_template_name = 'MARKUP18M' "
                       "and xml_template_version = 2")
            .arg(StepLiteral(markup)));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18M"), QStringLiteral("2"), 521);
}
