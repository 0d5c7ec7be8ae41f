// Version 95: order 93, the change of depo account parameters (descriptor 340,
// its parameter dictionary and texts), the depository's own row as a view, and
// the retirement of the information-request variants 7 and 9, two section
// types and the old formats of the questionnaire and transfer orders.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/Order93Format.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Descriptor 340 goes in before the checks, pages, templates and texts that name it. Nothing later
// in this step makes it active, so order 93 is registered here but stays switched off.
void registerOrder93()
{
    CreateOrder93Tables();
    InsertOrKeep(QStringLiteral("insert into o93_change_params (field_code, name_param, param_type, format) values "
                                "('PERSON_NAME_ADD', %1, '1', 'C120')")
                     .arg(StepLiteral("Дополнение к наименованию")));
    // Both statements below put this value in without quotes around the marker, so it has to be a
    // finished SQL literal. The update text touches only order_name: an order_codes row that is
    // already there keeps its period, limits and in_use flag.
    const QString name = StepLiteral("Изменение параметров счета депо");
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                         "hde_max_period, in_use) values ('93', %1, 1, 'ORDER', 1, 90, 'Y')")
                              .arg(name),
                          QStringLiteral("update order_codes set order_name = %1 where order_type_id = '93'").arg(name));
    AnnouncePrintForm(80);
    InsertInactiveDescriptor(340, QStringLiteral("93"), QStringLiteral("ORDER93"));
    LinkPrintForm(340, 80, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(340);
    AddOrderCheck(340, QStringLiteral("1"), QStringLiteral("DEPONENT_C"), QStringLiteral("Y"), 12, QString::fromUtf8("Депонент"),
                  QString());
    AddOrderCheck(340, QStringLiteral("1"), QStringLiteral("DEPO_ACC_C"), QStringLiteral("Y"), 12,
                  QString::fromUtf8("Счет депо"), QString());
    // Plain inserts: the settings were deleted just before, so none is there.
    const std::pair<const char*, int> pages[] = {{"regform", 0}, {"93_1", 1}, {"reports", 2}, {"history", 3}, {"files", 4}};
    // The first arg fills %1 with the editor and the second fills %2 with the page, so the third
    // turn writes (340, 'reports', 2, -1). Page numbers run from 0 without a gap, in the order of
    // the array.
    for (const auto& [editor, page] : pages)
        ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                        "values (340, %1, %2, -1)")
                             .arg(StepLiteral(editor))
                             .arg(page));

    StoreXmlTemplateIfWritten(QStringLiteral("MF093"), 1, QStringLiteral("1"), NotWrittenText());
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF093"), QStringLiteral("1"), 340);
    StoreXmlTemplateIfWritten(QStringLiteral("fields"), 1, QStringLiteral("1"), NotWrittenText());
    StoreXmlTemplateIfWritten(QStringLiteral("field"), 1, QStringLiteral("1"), NotWrittenText());

    const std::pair<QString, const char*> texts[] = {
        {QStringLiteral("XML93_v1"), "XML"}, {QStringLiteral("report93_1"), "RPT"}, {QStringLiteral("copy93_1"), "CPY"}};
    // The id doubles as the resource name: XML93_v1 is read from steps/v95/XML93_v1.sql. Only
    // copy93_1 has no such resource, because its text is built in code, and version 96 builds its
    // own copy text with the other argument.
    for (const auto& [id, type] : texts) {
        StoreSqlText(id, id == QLatin1String("copy93_1") ? Order93CopySql(false)
                                                          : LoadScriptResource(QStringLiteral("steps/v95/%1.sql").arg(id)));
        ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (340, %1, %2, 0)")
                             .arg(StepLiteral(id), StepLiteral(type)));
    }

    // The row is looked for by its form before the insert because its order_type_id is NULL. A
    // unique key treats nulls as different values, so a key over that column would not stop a
    // second AS093 row.
    QSqlQuery& counted = OpenQuery(QStringLiteral("select count(*) cnt from terminal_reports where report_form = 'AS093' "));
    const int reports = counted.next() ? counted.value(0).toInt() : 0;
    // The count is taken out of the query first, since the reference from OpenQuery is of no use
    // after this call.
    CloseQuery();
    if (reports == 0)
        ExecuteStatement(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (NULL, 'AS093')"));
}

void retireOldVariants()
{
    // Dropping first lets the step run again over its own view. The drop has no cascade, so it
    // fails when another view has been built on q_deposit.
    ExecuteStatement(QStringLiteral("drop view if exists q_deposit"));
    ExecuteStatement(QStringLiteral("create view q_deposit as select distinct person_code, short_name from persons "
                                    "where person_code = 'KVB000000000'"));
    // Each pair is the variant, then the order type. Variant 7 goes from types 40, 41 and 42, but
    // variant 9 only from 41, so types 40 and 42 keep their variant 9 rows.
    const std::pair<const char*, const char*> variants[] = {{"7", "40"}, {"7", "41"}, {"7", "42"}, {"9", "41"}};
    for (const auto& [form, type] : variants)
        ExecuteStatement(QStringLiteral("delete from o_rep_forms where rep_form = %1 and order_type = %2")
                             .arg(StepLiteral(form), StepLiteral(type)));
    const QString active = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true);
    // Only checks of descriptors that are active at this moment are deleted; inactive formats of
    // the same types keep theirs. Mind the order of the arguments: for the pair 7 and 40 the type
    // 40 fills %2 and the variant 7 fills %3.
    for (const auto& [form, type] : variants)
        ExecuteStatement(QStringLiteral("delete from order_checks oc using order_descriptors od where od.isactive = %1 and "
                                        "od.order_type_id = %2 and od.order_desc_id = oc.order_desc_id and oc.variant = %3")
                             .arg(active, StepLiteral(type), StepLiteral(form)));
    ExecuteStatement(QStringLiteral("delete from section_types where section_type in ('11', '51') "));
    InsertOrKeep(QStringLiteral("insert into section_types (section_type, description) values ('MM', %1)")
                     .arg(StepLiteral("Блокировано для торгов. Рынок гос. ценных бумаг")));
    InsertOrKeep(QStringLiteral("insert into section_types (section_type, description) values ('MR', %1)")
                     .arg(StepLiteral("Блокировано по РЕПО. Рынок гос. ценных бумаг")));
    // No descriptor is named, so each format of the listed order types is switched off. The rows
    // stay, with their checks and pages, and documents that refer to them still find their
    // descriptor.
    ExecuteStatement(QStringLiteral("update order_descriptors set isactive = %1 where order_type_id in ('01', '02', '11', '12', "
                                    "'13', '83/11', '83/12', '83/13') ")
                         .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
}

} // namespace

ZELT_VERSION_STEP(95)
{
    SetSchemaVersion(QStringLiteral("95"), true);
    RunCheckProcedureScript();
    registerOrder93();
    retireOldVariants();
}
