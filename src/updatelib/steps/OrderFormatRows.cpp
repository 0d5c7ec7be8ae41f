#include "updatelib/steps/OrderFormatRows.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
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
