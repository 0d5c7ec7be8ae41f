/*
 * Writes rows of order_descriptors and rpt_templates for new order formats. Descriptors are only
 * inserted, and an existing one is kept as it is. For print forms the caller chooses between
 * overwriting the version of an existing row and keeping it. The functions turn their arguments
 * into SQL literals and share no state.
 */
#include "updatelib/steps/OrderFormatRows.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/StepSupport.h"

void AddOrderDescriptorRow(int orderDescId, const QString& orderTypeId, const QString& bodyTable, int editorVersion,
                           bool active, int xmlSchemaId, int printFormId)
{
    // arg fills the lowest number still open, so the values go in by number and not by column: the
    // last four are activity, body table, XML schema and print form as %4 to %7, though %7 stands
    // fourth in the row. Only negative ids become null; 0 is written as 0.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) "
                                "values (%1, %2, -1, %7, %3, %4, -1, %5, %6)")
                     .arg(orderDescId)
                     .arg(StepLiteral(orderTypeId))
                     .arg(editorVersion)
                     .arg(AssignedFlagLiteral(active),
                          StepLiteral(bodyTable),
                          xmlSchemaId < 0 ? QStringLiteral("null") : QString::number(xmlSchemaId),
                          printFormId < 0 ? QStringLiteral("null") : QString::number(printFormId)));
}

namespace {

// Shared by the two print form functions, so a new row looks the same whichever of them adds it.
QString printFormInsert(int printFormId, const QString& versionCr)
{
    return QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, %2)")
        .arg(printFormId)
        .arg(StepLiteral(versionCr));
}

} // namespace

void InsertInactiveDescriptor(int orderDescId, const QString& orderTypeId, const QString& bodyTable)
{
    // An empty body table becomes null here, whereas AddOrderDescriptorRow passes it on as an
    // empty text. Code that looks for descriptors without a body table has to allow for both.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, "
                                "print_form_id, xml_template_id, isactive) values (%1, %2, %3, -1, null, -1, %4)")
                     .arg(orderDescId)
                     .arg(StepLiteral(orderTypeId),
                          bodyTable.isEmpty() ? QStringLiteral("null") : StepLiteral(bodyTable),
                          AssignedFlagLiteral(false)));
}

void UpsertPrintFormVersion(int printFormId, const QString& versionCr)
{
    // The numbering differs between the two statements: in the insert %1 is the print form, in the
    // update it is the version.
    ExecuteInsertOrUpdate(printFormInsert(printFormId, versionCr),
                          QStringLiteral("update rpt_templates set version_cr = %1 where print_form_id = %2")
                              .arg(StepLiteral(versionCr))
                              .arg(printFormId));
}

void AddPrintFormVersion(int printFormId, const QString& versionCr)
{
    InsertOrKeep(printFormInsert(printFormId, versionCr));
}
