// Version 96: format 2 of order 93 (descriptor 348, with the section), the
// payment destinations of bank requisites, wider user, control, regulation and
// advice columns, the registrar flag withdrawn from former registrars, the
// renamed number column of the other documents and the request document made
// active.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/Order93Format.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/PaymentDestinations.h"
#include "updatelib/steps/RegistrarFlags.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// A column that the database does not have is passed over in silence, so the step can name tables
// that not each installation holds. The direct call for s_users in the step has no such test.
void widen_v96(const char* table, const char* column, int length)
{
    if (ColumnExists(QString::fromLatin1(table), QString::fromLatin1(column)))
        SetNVarCharColumnLength(QString::fromLatin1(table), QString::fromLatin1(column), length, true);
}

// Builds descriptor 348 out of descriptor 340, so the step of version 95 must have run before: the
// checks, pages and text links are copied from there, and only what differs in format 2 is given
// here.
void order93Format2()
{
    // The column allows NULL because orders saved in format 1 have no section to put in it.
    AddColumn(QStringLiteral("order93"), QStringLiteral("section_co varchar(17) null"));
    AnnouncePrintForm(86);
    InsertInactiveDescriptor(348, QStringLiteral("93"), QStringLiteral("ORDER93"));
    LinkPrintForm(348, 86, QStringLiteral("Y"));
    // Old settings of 348 are cleared before the copies below, so a repeated run does not add the
    // same checks and pages twice.
    DeleteOrderDescriptorSettings(348);
    CopyOrderChecks(340, 348);
    // The pages of 340 are taken over with the editor 93_1 exchanged for 93_2; regform, reports,
    // history and files stay shared by both formats.
    CopyOrderViewsWithEditor(340, 348, QStringLiteral("93_1"), QStringLiteral("93_2"));
    StoreXmlTemplateIfWritten(QStringLiteral("MF093"), 2, QStringLiteral("2"), NotWrittenText());
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF093"), QStringLiteral("2"), 348);
    // Each text is stored before the link that names it. The same pair of calls follows for the
    // report and the copy text, and the ids of format 1 keep their own texts.
    StoreSqlText(QStringLiteral("XML93_v2"), LoadScriptResource(QStringLiteral("steps/v96/XML93_v2.sql")));
    CopySqlLinksWithId(340, 348, QStringLiteral("XML"), QStringLiteral("XML93_v1"), QStringLiteral("XML93_v2"));
    StoreSqlText(QStringLiteral("report93_2"), LoadScriptResource(QStringLiteral("steps/v96/report93_2.sql")));
    CopySqlLinksWithId(340, 348, QStringLiteral("RPT"), QStringLiteral("report93_1"), QStringLiteral("report93_2"));
    StoreSqlText(QStringLiteral("copy93_2"), Order93CopySql(true));
    CopySqlLinksWithId(340, 348, QStringLiteral("CPY"), QStringLiteral("copy93_1"), QStringLiteral("copy93_2"));
}

void renameNumberColumns()
{
    auto category = TDocCategory::CreateDocCategory();
    const std::pair<const char*, const char*> categories[] = {
        {"Прочие документы", "Документооборот с КВБ"}, {"Входящие", "Прочие документы"}, {"Исходящие", "Прочие документы"}};
    // The caption is given together with its parent because the first category is itself the
    // parent of the other two. A category that is not found is skipped, and the rest are still
    // handled.
    for (const auto& [caption, parent] : categories)
        category->EditIfFound(QString::fromUtf8(caption), QString::fromUtf8(parent), [&] { category->RenameColumn(QStringLiteral("doc_num"), QString::fromUtf8("Вх. рег. №"), QString::fromUtf8("Рег. №")); });
}

} // namespace

ZELT_VERSION_STEP(96)
{
    SetSchemaVersion(QStringLiteral("96"), true);
    RunCheckProcedureScript();
    SetNVarCharColumnLength(QStringLiteral("s_users"), QStringLiteral("user_code"), 128, true);
    RebuildPaymentDestinations();
    // The report text of order 07 is kept until its new text is written.
    SetStoredSqlIfWritten(QStringLiteral("report07_v2"), NotWrittenText());
    // Needs the rows that version 95 wrote for descriptor 340.
    order93Format2();
    widen_v96("control", "varvalue", 254);
    WithdrawRegistrarFlags();
    ExecuteStatement(QString::fromUtf8("update file_types\n   set description = 'Запрос',\n       allowed_ext = '*.XML'\n "
                                       "where file_type = 'REQUEST'"));
    renameNumberColumns();
    // All descriptors of the REQUEST type become active, whatever their format. Where none exists
    // the update matches no row and the step goes on, as do the two updates of file_types and
    // order_codes.
    ExecuteStatement(QStringLiteral("update order_descriptors\n   set isactive = %1\n where order_type_id = 'REQUEST'")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)));
    ExecuteStatement(QString::fromUtf8("update order_codes\n   set order_name = 'Запрос'\n where order_type_id = 'REQUEST'"));
    widen_v96("securities", "regulation_num", 35);
    widen_v96("pg_person_dtl_info", "reg_num", 35);
    widen_v96("ol_advice_detl", "regis_name", 120);
    widen_v96("ol_advice_detl", "pay_ag_nam", 120);
}
