// Version 129: the transit request 5RESTR50 (cancelling a corporate action's
// details), the information request 42 in format 5, order 90/ECS (sections of
// a special type) and the cash accounts of documents.
#include "updatelib/VersionStep.h"

#include "core/data/StoredTextMarkers.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/RepositorySchemaSwitch.h"
#include "updatelib/steps/RequestPrintTemplates.h"
#include "updatelib/steps/StepRowPatterns.h"

namespace {

// For the Russian captions of the checks, which the source holds as UTF-8; plain ASCII names go
// through QStringLiteral or QLatin1String.
QString u_v129(const char* text)
{
    return QString::fromUtf8(text);
}

QString res_v129(const char* name)
{
    return LoadScriptResource(QStringLiteral("steps/v129/") + QLatin1String(name));
}

// Everything here hangs on descriptor 613: the template, document version 81 and print form 104.
// The order code comes first because the descriptor and the category row refer to it.
void registerCancellationRequest()
{
    AddOrderCodeRow(QStringLiteral("5RESTR50"), QStringLiteral("Изменение деталей поручения"),
                    QStringLiteral("TRANZIT"), 0, 0, 0, false, QStringLiteral("Y"));
    AddOrderDescriptorRow(613, QStringLiteral("5RESTR50"), QString(), 0, true);
    // Gives the binding on the next line a row with this name and version to point to.
    InsertOrKeep(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                "xml_version) values ('CORPORATE_ACTION_CANCELLATION_REQUEST', '', 1, '1')"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("CORPORATE_ACTION_CANCELLATION_REQUEST"), QStringLiteral("1"), 613);
    InsertOrKeep(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (81, 613, 18)"));
    // Carries document version 81, inserted just before. The condition looks at the descriptor and
    // the print form, so repeating the step does not add a second link.
    InsertOrKeep(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id) "
                                "select 613, 104, 'Y', '', 81 where not exists (select 1 from rpt_rel_od where "
                                "order_desc_id = 613 and print_form_id = 104)"));
    AddDocTypeCode(QStringLiteral("TRANZIT"), QStringLiteral("5RESTR50"));
    GrantDocTypeCodeToGroups(QStringLiteral("TRANZIT"), QStringLiteral("5RESTR50"), StandardRightsGroups());
    // Selects from order_codes instead of inserting fixed values: if the code is not there, no
    // category row appears. The inner condition keeps a repeated run from adding a duplicate.
    InsertOrKeep(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) select 'POG', order_type_id "
                                "from order_codes where order_type_id = '5RESTR50' and not exists (select 1 from "
                                "doc_type_categories where doc_tc_id = 'POG' and order_type_id = '5RESTR50')"));
}

// Builds format 5 of the request on format 4: descriptor 531 takes over the checks and pages of
// 516, then gets its own template and SQL texts. The script comes first, before the rows that use
// descriptor 531.
void registerRequest42Format5()
{
    ExecuteScript(res_v129("UPDATE_2241.sql"));
    AddOrderDescriptorRow(531, QStringLiteral("42"), QStringLiteral("order40"), 0, false);
    DeleteOrderDescriptorSettings(531);
    AddStandardOrderViews(531, QStringLiteral("42_5"));
    UpsertPrintFormVersion(133, QStringLiteral("11"));
    LinkPrintForm(531, 133, QStringLiteral("Y"));
    // This pair concerns descriptor 525, the order 35 format of version 126.1, and not the request
    // registered here.
    UpsertPrintFormVersion(131, QStringLiteral("11"));
    LinkPrintForm(525, 131, QStringLiteral("Y"));
    // The standard pages go again: 531 takes the pages of format 4 below.
    DeleteOrderDescriptorSettings(531);
    // The source comes first, then the target: 531 receives the checks of 516, and the four below
    // are added to them.
    CopyOrderChecks(516, 531);
    AddOrderCheck(531, QStringLiteral("8"), QStringLiteral("REP_FORM"), QStringLiteral("Y"), 1, u_v129("Вид запроса"),
                  QStringLiteral("X"));
    AddOrderCheck(531, QStringLiteral("8"), QStringLiteral("end_date"), QStringLiteral("Y"), 0, u_v129("Отчётный период"),
                  QStringLiteral("X"));
    AddOrderCheck(531, QStringLiteral("8"), QStringLiteral("person_c"), QStringLiteral("Y"), 12, u_v129("Депонент"),
                  QStringLiteral("X"));
    AddOrderCheck(531, QStringLiteral("8"), QStringLiteral("acc_with_sec"), QStringLiteral("Y"), 1,
                  u_v129("Счета с разделами"), QStringLiteral("X"));
    // Copies the pages of 516 and changes only the editor of the format's own page: a row with
    // 42_4 arrives as 42_5, and others keep their editor, page number and document version. The
    // insert does not look for existing rows, so the pages of 531 have to be deleted beforehand or
    // they would appear twice.
    ExecuteStatementFmt(QStringLiteral("insert into order_views\r\n  (order_desc_id, editor_uid, page_number, doc_version_id)\r\n"
                                       "select\r\n  %0:d as order_desc_id,\r\n  case when editor_uid = '%1:s' then '%2:s' "
                                       "else editor_uid end,\r\n  page_number,\r\n  doc_version_id\r\nfrom\r\n  order_views\r\n"
                                       "where\r\n  order_desc_id = %3:d"),
                        {531, QStringLiteral("42_4"), QStringLiteral("42_5"), 516});
    RenameRequest42Format5Template();
    StoreXmlTemplate(QStringLiteral("IF444_42_5"), res_v129("IF444_42_5.xml"), 5, QStringLiteral("5"));
    // Name and version must match the template stored on the line above.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_42_5"), QStringLiteral("5"), 531);
    // Each text is written before it is linked, and the one id serves both calls, so the two
    // cannot drift apart.
    const char* const links[][2] = {{"xml42_v5", "XML"}, {"report42_v5", "RPT"}, {"copy42_v5", "CPY"}};
    for (const auto& link : links) {
        UpdateDocSqlFromCatalogOrMarker(QLatin1String(link[0]));
        AddSqlLink(531, QLatin1String(link[0]), QLatin1String(link[1]), 0);
    }
}

// Sets up the order from its code to its four copies. The code comes before the descriptor and the
// category, and descriptor 178 before the checks, views, template and links that name it.
void registerOrder90Ecs()
{
    ExecuteScript(res_v129("UPDATE_1920.sql"));
    AddOrderCodeRow(QStringLiteral("90/ECS"), QStringLiteral("Открытие/закрытие раздела специального типа"),
                    QStringLiteral("ORDER"), 1, 1, 90, false, QStringLiteral("N"));
    AddOrderDescriptorRow(178, QStringLiteral("90/ECS"), QStringLiteral("order90"), 0, false);
    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), QStringLiteral("90/ECS"), QStringLiteral("kvbOrders"));
    DeleteOrderDescriptorSettings(178);
    // Begins with the checks of 392 and adds three of its own. It follows the deletion of the old
    // settings of 178, as do the views below, which stay here, unlike those of request 42.
    CopyOrderChecks(392, 178);
    AddOrderCheck(178, QStringLiteral("1"), QStringLiteral("deponent_c"), QStringLiteral("Y"), 12, u_v129("Депонент"), QString());
    AddOrderCheck(178, QStringLiteral("1"), QStringLiteral("base_on"), QStringLiteral("Y"), 0, u_v129("Основание"), QString());
    AddOrderCheck(178, QStringLiteral("1"), QStringLiteral("action"), QStringLiteral("Y"), 0, u_v129("Тип действия"), QString());
    AddStandardOrderViews(178, QStringLiteral("90ECS_1"));
    UpsertPrintFormVersion(134, QStringLiteral("11"));
    LinkPrintForm(178, 134, QStringLiteral("Y"));
    StoreXmlTemplate(QStringLiteral("AF090"), res_v129("AF090_6.xml"), 6, QStringLiteral("6"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF090"), QStringLiteral("6"), 178);
    StoreXmlTemplate(QStringLiteral("BANK_ACCOUNTS"),
                     QStringLiteral("<bank_accounts><#TEMPLATE name=bank_account group=bank_acc table=o90ecs_bank_accounts "
                                    "node=bank_account relationship=CHILD></bank_accounts>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("BANK_ACCOUNT"), QStringLiteral("<bank_account><#bank_acc></bank_account>"), 1,
                     QStringLiteral("1"));
    // The replacement list swaps two values of change: 0 becomes 2 and 2 becomes 0, while 1 stays
    // 1. SECTIONS, stored next, calls this template by name for the rows of o90_sections.
    StoreXmlTemplate(QStringLiteral("SECTION_NULL"),
                     QStringLiteral("<section>  <#section_co tag=sec_c><#person_c skip=TRUE><#f_or_p skip=TRUE>"
                                    "<#change replaceval=0=2;1=1;2=0;=></section>"),
                     6, QStringLiteral("6"));
    StoreXmlTemplate(QStringLiteral("SECTIONS"),
                     QStringLiteral("<sections><#TEMPLATE name=SECTION_NULL group=section_co table=o90_sections "
                                    "node=section relationship=CHILD key=section_id joker=TRUE></sections>"),
                     6, QStringLiteral("6"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml_90_v5"));
    AddSqlLink(178, QStringLiteral("xml_90_v5"), QStringLiteral("XML"), 0);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report_90_v5"));
    AddSqlLink(178, QStringLiteral("report_90_v5"), QStringLiteral("RPT"), 0);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("copy90ecs"));
    AddSqlLink(178, QStringLiteral("copy90ecs"), QStringLiteral("CPY"), 0);
    // These two ids receive the marker text instead of a statement from the catalog, so that the
    // links below have a stored text to refer to.
    for (const char* id : {"order90_cpy4", "order90_cpy2"})
        StoreSqlText(QLatin1String(id), QString::fromLatin1(kCatalogTextNotWritten));
    // The last argument numbers the copies of one descriptor. copy90ecs holds 0 and these follow
    // as 1, 2 and 3; a further copy needs the next free number.
    AddSqlLink(178, QStringLiteral("order90_cpy4"), QStringLiteral("CPY"), 1);
    AddSqlLink(178, QStringLiteral("order90_cpy2"), QStringLiteral("CPY"), 2);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("copy90ecsba"));
    AddSqlLink(178, QStringLiteral("copy90ecsba"), QStringLiteral("CPY"), 3);
}

} // namespace

ZELT_VERSION_STEP(129)
{
    SetSchemaVersion(QStringLiteral("129"), true);
    registerCancellationRequest();
    // Reverses the switch of version 128.4: schema 35 goes off before 36 comes on, so the two are
    // not active together in between. The product list must change with them; list B accompanied
    // schema 35 there, and list A belongs to 36.
    SetXmlSchemaActive(35, false);
    SetXmlSchemaActive(36, true);
    SetRepozitProductListA();
    registerRequest42Format5();
    registerOrder90Ecs();
    ExecuteScript(res_v129("UPDATE_2259.sql"));
    // Only the text is renewed. Descriptors 847 and 848 were linked to this id by version 126.1,
    // so no new link is needed.
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report194_1"));
}
