// Version 139.4: new formats of the obligation orders 18 and 19 and order
// 18/CAR, the common print form of forty order formats, order 65/3 (disclosure
// of beneficiaries of US securities) with its tables, the directory of
// intermediaries, ISO 20022 notification schema 5.0 with its new document
// codes, and the trade-repository descriptors without edit pages.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/IsoNotificationSchemas.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/StepSupport.h"

#include <QStringList>

namespace {

// Builds up order formats by writing descriptor rows and then attaching print forms, pages,
// statements and templates to them by number and name. The step body calls the helpers in an order
// that matters: the descriptors of orders 18 and 19 must exist before the common print form is
// linked to them, and that form is announced before order 18/CAR links it. SQL scripts, schema
// registrations and batches of document codes run between these calls. The last statement removes
// the edit pages of the repository document types.
void runScript_v139_4(const char* name)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v139/") + QLatin1String(name) + QStringLiteral(".sql")));
}

// One document code, its display name and the category it is linked to. Only the name is read as
// UTF-8; the other fields are read as Latin-1 and must stay ASCII.
struct CodeInCategory
{
    const char* docType;
    const char* code;
    const char* name;
    const char* category;
};

// Queues each code ahead of its category link, then runs the whole batch once after the loop. A
// code needed in two categories would take two rows here.
void addCodes(std::initializer_list<CodeInCategory> codes)
{
    TDocTypeCodeBatch batch;
    for (const CodeInCategory& c : codes) {
        const QString docType = QLatin1String(c.docType);
        const QString code = QLatin1String(c.code);
        batch.AddCode(docType, code, QString::fromUtf8(c.name));
        batch.Link(QLatin1String(c.category), docType, code);
    }
    batch.Run();
}

// Gives three descriptors over the table order18 the same statements, templates and print form;
// they differ in order type and edit page alone.
void orders18()
{
    AnnouncePrintForm(193);
    for (const char* sqlId : {"xml18_4", "copy18_4", "report18_4"})
        CatalogSqlText(QLatin1String(sqlId));
    // All three templates are cataloged at version 6, and the "6" in the binding calls below must
    // follow if this number changes.
    for (const char* name : {"SECURITY18", "MF018_print_2", "MF018"})
        CatalogXmlTemplate(QLatin1String(name), 6);
    // Descriptors 242 and 243 share the edit page 18_4, while 246 has its own, 1854_2.
    const struct
    {
        int desc;
        const char* orderType;
        const char* editor;
    } formats[] = {{242, "18/4", "18_4"}, {243, "18/5", "18_4"}, {246, "18/54", "1854_2"}};
    for (const auto& f : formats) {
        AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QStringLiteral("order18"), 0, false);
        LinkPrintForm(f.desc, 193, QStringLiteral("Y"));
        // Old settings are cleared before the pages and statement links are added; the other way
        // round, the new rows could be removed with the old ones.
        DeleteOrderDescriptorSettings(f.desc);
        AddStandardOrderViews(f.desc, QLatin1String(f.editor));
        InsertSqlLink(f.desc, QStringLiteral("xml18_4"), QStringLiteral("XML"), 0);
        InsertSqlLink(f.desc, QStringLiteral("copy18_4"), QStringLiteral("CPY"), 0);
        InsertSqlLink(f.desc, QStringLiteral("report18_4"), QStringLiteral("X_P"), 0);
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("6"), f.desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF018_print_2"), QStringLiteral("6"), f.desc);
    }
    CatalogSqlText(QStringLiteral("report18_3"));
}

// Follows the same sequence as orders18, over the table order19, with one edit page for both
// descriptors.
void orders19_v139_4()
{
    AnnouncePrintForm(194);
    // Versions differ from template to template, so each row carries its own. MF190 and
    // MF190_PRINT stand at 7, the version the bindings below ask for.
    const struct
    {
        const char* name;
        int version;
    } templates[] = {{"MF190", 7},       {"SECURITIES19", 3}, {"SECURITY19", 1},
                     {"SECUR19_PRN", 3}, {"DOCUM19_PRN", 2},  {"MF190_PRINT", 7}};
    for (const auto& t : templates)
        CatalogXmlTemplate(QLatin1String(t.name), t.version);
    CatalogSqlText(QStringLiteral("report190_4"));
    const struct
    {
        int desc;
        const char* orderType;
    } formats[] = {{244, "19/4"}, {245, "19/5"}};
    for (const auto& f : formats) {
        AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QStringLiteral("order19"), 0, false);
        LinkPrintForm(f.desc, 194, QStringLiteral("Y"));
        DeleteOrderDescriptorSettings(f.desc);
        AddStandardOrderViews(f.desc, QStringLiteral("194_5"));
        // Of the three statements linked here, only report190_4 is cataloged in this function; the
        // other two are just referred to by name.
        InsertSqlLink(f.desc, QStringLiteral("xml190_4"), QStringLiteral("XML"), 0);
        InsertSqlLink(f.desc, QStringLiteral("copy190_3"), QStringLiteral("CPY"), 0);
        InsertSqlLink(f.desc, QStringLiteral("report190_4"), QStringLiteral("X_P"), 0);
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("7"), f.desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF190_PRINT"), QStringLiteral("7"), f.desc);
    }
}

// Links form 195 to existing descriptors, among them 242, 243, 246, 244 and 245, which orders18
// and orders19_v139_4 add earlier in this step. Those five thus carry both their own form and the
// common one.
void commonPrintForm()
{
    AnnouncePrintForm(195);
    for (int desc : {242, 243, 246, 514, 515, 531, 344, 345, 517, 193, 194, 168, 158, 199, 188, 186, 159, 160, 161, 235,
                     191, 184, 185, 187, 399, 518, 189, 190, 519, 520, 154, 155, 8,   179, 180, 181, 503, 533, 244, 245})
        LinkPrintForm(desc, 195, QStringLiteral("Y"));
}

// Descriptor 250 is not in the list of commonPrintForm, so it links form 195 itself, next to form
// 193. Both forms are announced by the functions called before this one.
void order18Car()
{
    AddOrderDescriptorRow(250, QStringLiteral("18/CAR"), QStringLiteral("order18"), 0, false);
    LinkPrintForm(250, 195, QStringLiteral("Y"));
    LinkPrintForm(250, 193, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(250);
    AddStandardOrderViews(250, QStringLiteral("18car_2"));
    // The version is given as a number and again as text, and the two must agree: 2 with "2" here,
    // 1 with "1" for the print template.
    SetCatalogXmlTemplate(250, QStringLiteral("MF18C"), 2, QStringLiteral("2"));
    SetCatalogXmlPrintTemplate(250, QStringLiteral("MF18C_print_1"), 1, QStringLiteral("1"));
    LinkCatalogSql(250, QStringLiteral("xml18c_v2"), QStringLiteral("XML"), 0);
    LinkCatalogSql(250, QStringLiteral("report18c_v2"), QStringLiteral("X_P"), 0);
    LinkCatalogSql(250, QStringLiteral("copy18c_v2"), QStringLiteral("CPY"), 0);
}

// Builds the order from the bottom up: the order code, the descriptor 247 that refers to it, the
// template, and then the pages, print form and category.
void order653()
{
    const QString orderType = QStringLiteral("65/3");
    const QString name = QStringLiteral("Поручение на раскрытие бенефициаров по US-бумагам");
    // The update sets the name alone, so a row that already exists keeps its periods and its
    // in_use value; a new row starts with in_use 'N'.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                         "hde_max_period, in_use) values (%1, %2, 1, 'ORDER', 1, 90, 'N')")
                              .arg(StepLiteral(orderType), StepLiteral(name)),
                          QStringLiteral("update order_codes set order_name = %1 where order_type_id = %2")
                              .arg(StepLiteral(name), StepLiteral(orderType)));
    // The row starts inactive, with no print form and -1 for both templates; the XML template is
    // bound further down, once CA332 is in place.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values (247, %1, -1, "
                                "null, 0, %2, -1, 'beneficiary_order', 23)")
                     .arg(StepLiteral(orderType),
                          FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false)));
    // Both halves aim at the row with name CA332 and xml_version '1', the same pair the binding
    // below looks for.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('CA332', 'doc_unloader', 1, '1')"),
                          QStringLiteral("update xml_templates set xml_template = 'doc_unloader' where xml_template_name = "
                                         "'CA332' and xml_version = '1'"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("CA332"), QStringLiteral("1"), 247);
    DeleteOrderDescriptorSettings(247);
    // The pages are listed here rather than through AddStandardOrderViews, and are numbered from 0
    // in the order of the list.
    const struct
    {
        const char* uid;
        int page;
    } pages[] = {{"GF652RegForm", 0}, {"653_1", 1}, {"reports", 2}, {"history", 3}, {"files", 4}};
    for (const auto& p : pages)
        AddOrderPage(247, QLatin1String(p.uid), p.page);
    LinkPrintForm(247, 230, QStringLiteral("Y"));
    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), orderType, QStringLiteral("kvbCorpTaxOrders"));
}

// The tables do not get matching sets of columns. The four-character class is action_class in
// meeting_notifications but notify_class in iso_trzt_meeting_notifications, so a query for one
// cannot simply be reused for the other.
void votingAndMeetingColumns()
{
    AddNVarCharColumn(QStringLiteral("iso_voting_instructions"), QStringLiteral("related_iso_notify_type"), 35);
    AddNVarCharColumn(QStringLiteral("iso_trzt_voting_instructions"), QStringLiteral("related_iso_notify_type"), 35);
    AddNVarCharColumn(QStringLiteral("iso_trzt_voting_instructions"), QStringLiteral("reference"), 35);
    AddNVarCharColumn(QStringLiteral("iso_trzt_voting_instructions"), QStringLiteral("classification"), 4);
    AddNVarCharColumn(QStringLiteral("iso_trzt_voting_instructions"), QStringLiteral("security_desc"), 12);
    AddNVarCharColumn(QStringLiteral("meeting_notifications"), QStringLiteral("action_class"), 4);
    AddNVarCharColumn(QStringLiteral("iso_trzt_meeting_notifications"), QStringLiteral("notify_class"), 4);
}

} // namespace

ZELT_VERSION_STEP(139, 4)
{
    SetSchemaVersion(QStringLiteral("139.4"), true);
    runScript_v139_4("UPDATE_4112");
    orders18();
    orders19_v139_4();
    // Must come after orders18 and orders19_v139_4, whose new descriptors it links, and before
    // order18Car, which uses the form it announces.
    commonPrintForm();
    order18Car();

    RegisterIsoNotificationSchema(24);
    addCodes({
        {"ORDER", "SM131", "Поручение депонента на сохранение блокировки ц/б для участия в КД в случае дефолта",
         "kvbCorpActionInstructions"},
        {"TRANZIT", "2SEMT013",
         "Инструкция о движении внутри позиции (IPMI) (о сохранении блокировки ц/б для участия в КД)",
         "edoCorpActionInstructions"},
        {"TRANZIT", "2SEMT014", "Сообщение о статусе инструкции о движении внутри позиции (IPMS) (о сохранении блокировки ц/б)",
         "edoCorpActionNotifications"},
    });

    runScript_v139_4("UPDATE_4092");
    // Schema 24 was already registered above; both schemas are registered again after the script,
    // and once more after order653.
    RegisterIsoNotificationSchema(23);
    RegisterIsoNotificationSchema(24);
    order653();
    CatalogSqlText(QStringLiteral("report93_3"));

    RegisterIsoNotificationSchema(23);
    RegisterIsoNotificationSchema(24);
    votingAndMeetingColumns();
    // The insert selects its values only when no XML_ADD row exists, so a second run adds nothing
    // and an existing description or file name template is left alone.
    ExecuteStatement(QStringLiteral("insert into file_types (file_type, description, file_name_template) "
                                    "select 'XML_ADD', %1, 'k:dd::m::ot::n:*' "
                                    "where not exists (select 1 from file_types where file_type = 'XML_ADD')")
                         .arg(StepLiteral("Приложение к поручению в формате XML")));
    // ND004 and 2ND004 bear the same name but are separate codes: the first is an ORDER code, the
    // second a TRANZIT code, and each goes to a different category.
    addCodes({
        {"ORDER", "ND004", "Требование созыва", "kvbVotingInstructions"},
        {"TRANZIT", "2ND005", "Статус требования по созыву собрания", "edoMeetingNotifications"},
        {"TRANZIT", "2ND004", "Требование созыва", "edoVotingInstructions"},
    });

    // The repository's documents are edited on pages of their own now.
    ExecuteStatement(QStringLiteral("delete from order_views ov using order_descriptors od, order_codes oc "
                                    "where od.order_desc_id = ov.order_desc_id and oc.order_type_id = od.order_type_id "
                                    "and oc.doc_type in ('REPOZIT', 'REPOZIT2', 'RPZ2PTRN') "));
}
