// Version 126: tax-disclosure reports, order 530 (change of an order's
// details) with the statuses of matched orders, new formats of order 18, the
// linked corporate action of owner-list advices in their detail rows, and the
// transit order 4RESTR44.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/CollateralMarkingTemplates.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitDocumentRegistration.h"

#include <QSqlQuery>

namespace {

// Records schema version 126, then registers order 530, three formats of order 18 and the transit
// order 4RESTR44, with scripts from steps/v126 run ahead of the groups they precede. Each
// registration hangs its rows on fixed descriptor ids: 158 for order 530, 159 to 161 for order 18
// and 162 for the transit order. Codes and descriptors are entered before the views, print forms,
// templates and SQL links that name them. The order 18 queries are kept here as constants, while
// those of order 530 are linked through the catalog. This helper adds the script folder to a bare
// file name.
void RunScript_v126(const char* name)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v126/") + QLatin1String(name)));
}

// The result goes into the statements without further quotes around the placeholder, so it must
// already be a complete SQL literal.
QString lit_v126(const QString& text)
{
    return StepLiteral(text);
}

// The two statuses are added first, and only then allowed for the document type ORDER, so the link
// rows name statuses that have been entered.
void RegisterMatchedOrderStatuses()
{
    AddDocStatusRow(QStringLiteral("QUITTED"), QStringLiteral("Сквитовано"));
    AddDocStatusRow(QStringLiteral("NQUITTED"), QStringLiteral("Несквитовано"));
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('ORDER', 'QUITTED')"));
    InsertOrKeep(QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('ORDER', 'NQUITTED')"));
}

// Everything hangs on descriptor 158, so the order code and the descriptor come first and the rows
// that refer to them follow.
void RegisterOrder530()
{
    AddOrderCodeRow(QStringLiteral("530"), QStringLiteral("Изменение деталей поручения"), QStringLiteral("ORDER"), 1, 1,
                    90, false, QStringLiteral("N"));
    AddOrderDescriptorRow(158, QStringLiteral("530"), QStringLiteral("order530"), 0, false);
    AddPrintFormVersion(125, QStringLiteral("11"));
    LinkPrintForm(158, 125, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(158);
    AddStandardOrderViews(158, QStringLiteral("530_1"));
    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), QStringLiteral("530"), QStringLiteral("kvbOrders"));
    // The field oper_cod is given the tag undo_type, so the XML element does not carry the field's
    // name.
    StoreXmlTemplate(QStringLiteral("MF530"),
                     QStringLiteral("<MF530><#num_ord_mod><#dat_ord_mod type=DATE><#oper_cod tag=undo_type><#prior_new>"
                                    "<#ord_stat_new><#TEMPLATE name=DOCUMENTS node=documents relationship=CHILD><#add_info>"
                                    "</MF530>"),
                     1, QStringLiteral("1"));
    // The name and version "1" repeat those of the store call above; a new template version needs
    // both changed.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF530"), QStringLiteral("1"), 158);
    LinkCatalogSql(158, QStringLiteral("xml530_v1"), QStringLiteral("XML"), 0);
    LinkCatalogSql(158, QStringLiteral("report530_v1"), QStringLiteral("RPT"), 0);
    LinkCatalogSql(158, QStringLiteral("copy530_v1"), QStringLiteral("CPY"), 0);
    // The order type is written as text here (the old statement left it
    // unquoted, which the server would read as a number).
    ExecuteStatement(QStringLiteral("insert into terminal_reports (order_type_id, report_form) select '530', 'GS036' "
                                    "where not exists (select 1 from terminal_reports where order_type_id = '530' and "
                                    "report_form = 'GS036')"));
}

// Takes one value, the document id. The outer join to order_sec keeps an order without securities
// as one row with empty security columns, while an order with three securities gives three rows
// that repeat the header fields.
const char kOrder18Xml[] =
    "select os.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID as ORDER_T_ID, "
    "os.EXECUTE_DT, os.EXPIRAT_DT, o.deponent_c, o.dep_acc_c, o.sec_c, o.con_code, o.con_acc_c, o.con_sec_c, "
    "o.obligation_type, o.exposure_num, o.termntn_dt, /*o.sctr_ref,*/ o.termntn_flag, o.repo_rate, o.threshold, "
    "o.elig_type, o.add_info, sec.Sec_Dir AS SEC_DIR, sec.sec_code AS sec_code, sec.quantity AS quantity, "
    "sec.field_value from orders as os inner join order18 as o on os.DOC_ID = o.DOC_ID inner join order_descriptors as od "
    "on od.order_desc_id = os.order_desc_id left outer join order_sec AS sec ON o.DOC_ID = sec.DOC_ID where o.DOC_id =%d";

// The placeholders are filled in order: signer name, signer position, then the document id. The
// persons table is joined four times, for depositary, counterparty, deponent and contractor codes,
// each with a left join so that an unknown code leaves the name empty instead of dropping the
// order. The inner joins do drop it if its descriptor or order code is absent.
const char kOrder18Report[] =
    "select o18.DOC_ID as ID,   os.DEPOSIT_C,   os.CONTRAG_C, os.CONTR_D_ID as CONTR_D_ID, os.CREATEDATE, "
    "od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, os.REJECTED, oc.order_name as "
    "OPERAT_N, c1.SHORT_NAME as DEPOSIT_N, c2.SHORT_NAME as CONTRAG_N, o18.deponent_c, o18.dep_acc_c, o18.sec_c, "
    "o18.con_code, o18.con_acc_c, o18.con_sec_c, o18.exposure_num, o18.obligation_type, ot.name as obligat_name, "
    "o18.exposure_num, o18.termntn_dt, o18.termntn_flag, o18.repo_rate, o18.threshold, o18.elig_type, o18.add_info, "
    "cls.short_name as dep_name, cc.short_name as con_name, ors.SEC_CODE, ors.quantity AS Security_q, ors.field_value as "
    "in_out, cast('%s' as varchar(254)) as SIGN_FIO, cast('%s' as varchar(254)) as SIGN_POS from orders os inner join "
    "order18 o18 on o18.DOC_ID = os.DOC_ID inner join order_descriptors od on od.order_desc_id = os.order_desc_id inner "
    "join order_codes oc on oc.order_type_id = od.order_type_id left join persons cc on cc.person_code = o18.con_code "
    "left join persons cls on cls.person_code = o18.deponent_c left join order_sec ors on ors.DOC_ID = os.DOC_ID left join "
    "persons c1 on os.DEPOSIT_C = c1.person_code left join persons c2 on os.CONTRAG_C = c2.person_code left join "
    "suo_agreem ot on ot.code = o18.obligation_type WHERE o18.DOC_ID = %d";

// The placeholders are target table, new document id, source table and source document id, in that
// order. Filled with order18, 12, order18 and 7, it copies row 7 as row 12. The two column lists
// match by position, so a new column goes into both at the same place. Rows of order_sec are not
// part of this copy.
const char kOrder18Copy[] =
    "INSERT into %s (DOC_ID, deponent_c, dep_acc_c, sec_c, con_code, con_acc_c, con_sec_c, exposure_num, obligation_type, "
    "sctr_ref, termntn_dt, termntn_flag, repo_rate, threshold, elig_type, add_info )(select %d as DOC_ID, deponent_c, "
    "dep_acc_c, sec_c, con_code, con_acc_c, con_sec_c, exposure_num, obligation_type, sctr_ref, termntn_dt, termntn_flag, "
    "repo_rate, threshold, elig_type, add_info from %s where DOC_ID=%d)";

// Registers 18/4, 18/5 and 18/54 with a shared template and shared SQL texts. They differ in print
// form, and 18/54 also in its editor page.
void RegisterOrder18Formats()
{
    RunScript_v126("UPDATE_3114.sql");
    // The type is asked for only once the column is known to exist. A threshold column that is not
    // a string is left as it is.
    if (ColumnExists(QStringLiteral("order18"), QStringLiteral("threshold")) &&
        IsStringColumn(QStringLiteral("order18"), QStringLiteral("threshold")))
        SetNVarCharColumnLength(QStringLiteral("order18"), QStringLiteral("threshold"), 21, true);

    const int descs[] = {159, 160, 161};
    // Paired with descs by index: 159 is 18/4, 160 is 18/5 and 161 is 18/54. Keep both arrays in
    // the same order.
    const char* types[] = {"18/4", "18/5", "18/54"};
    for (int i = 0; i < 3; ++i)
        InsertInactiveDescriptor(descs[i], QLatin1String(types[i]), QStringLiteral("order18"));
    // All three descriptors are cleared before the loops below, whose inserts have no test for
    // existing rows.
    for (int desc : descs)
        DeleteOrderDescriptorSettings(desc);
    for (int desc : descs) {
        // Descriptor 161 opens editor 18_2, the other two 18_3. The index is stored as
        // page_number, so the editor is page 1, and the three descriptors get fifteen rows in all.
        const char* pages[] = {"regform", desc == 161 ? "18_2" : "18_3", "reports", "history", "files"};
        for (int number = 0; number < 5; ++number)
            ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                            "values (%1, %2, %3, -1)")
                                 .arg(desc)
                                 .arg(lit_v126(QLatin1String(pages[number])))
                                 .arg(number));
    }
    const std::pair<int, int> forms[] = {{159, 126}, {160, 127}, {161, 128}};
    for (const auto& [desc, form] : forms) {
        UpsertPrintFormVersion(form, QStringLiteral("11"));
        LinkPrintForm(desc, form, QStringLiteral("Y"));
    }
    // Refers to SECURITIES18 by name for the list of securities, so that name has to stay in step
    // with the stored template.
    StoreXmlTemplate(QStringLiteral("MF018"),
                     QStringLiteral("<MF018><#deponent_c><#dep_acc_c><#sec_c><#con_code><#con_acc_c><#con_sec_c>"
                                    "<#obligation_type><#exposure_num><#termntn_dt type=DATE><#termntn_flag><#repo_rate "
                                    "type=NUMBER><#threshold type=NUMBER><#elig_type><#TEMPLATE name=SECURITIES18 "
                                    "node=securities relationship=child><#add_info></MF018>"),
                     4, QStringLiteral("4"));
    // One template row serves all three descriptors, so an edit to MF018 version 4 changes the XML
    // of each of them.
    for (int desc : descs)
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("4"), desc);
    // The security row's template has no SQL id of its own (an empty one).
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, sql_id, xml_version) "
                       "values ('SECURITY18', %1, 4, '', '4')")
            .arg(lit_v126(QStringLiteral("<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity "
                                    "tag=security_q type=NUMBER_BCD></security>"))),
        QStringLiteral("update xml_templates set xml_template = %1, sql_id = '' where xml_template_name = 'SECURITY18' and "
                       "xml_template_version = 4")
            .arg(lit_v126(QStringLiteral("<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity "
                                    "tag=security_q type=NUMBER_BCD></security>"))));
    const std::pair<const char*, const char*> texts[] = {
        {"XML18_v2", kOrder18Xml}, {"report18_2", kOrder18Report}, {"copy18_2", kOrder18Copy}};
    // Matches texts by index, so XML18_v2 is linked as XML, report18_2 as RPT and copy18_2 as CPY.
    const char* kinds[] = {"XML", "RPT", "CPY"};
    // Each text is stored once, before the links that name it, and then linked to the three
    // descriptors, which makes nine links. The last two values are passed in one arg call, so a
    // percent sign inside the first cannot be taken for the placeholder of the second.
    for (int i = 0; i < 3; ++i) {
        StoreSqlText(QLatin1String(texts[i].first), QString::fromUtf8(texts[i].second));
        for (int desc : descs)
            ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%1, "
                                            "%2, %3, 0)")
                                 .arg(desc)
                                 .arg(lit_v126(QLatin1String(texts[i].first)), lit_v126(QLatin1String(kinds[i]))));
    }
}

// Number 55 is the document version of descriptor 162 and reappears in the print form link, so the
// version is added before that link.
void RegisterStatusChangeInstruction()
{
    AddOrderCodeRow(QStringLiteral("4RESTR44"),
                    QStringLiteral("Распоряжение на изменение статуса ценных бумаг по лицевому счету номинального "
                                   "держателя центрального депозитария"),
                    QStringLiteral("TRANZIT"), 0, 0, 0, false, QStringLiteral("Y"));
    AddOrderDescriptorRow(162, QStringLiteral("4RESTR44"), QString(QLatin1String("")), 0, true);
    // Makes sure the template row exists before the next call binds descriptor 162 to it by name
    // and version.
    InsertOrKeep(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                "xml_version) values ('STATUS_CHANGE_INSTRUCTION', '', 1, '1')"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("STATUS_CHANGE_INSTRUCTION"), QStringLiteral("1"), 162);
    AddDocVersion(55, 162, 18);
    // The existence test covers descriptor, print form and document version together, so a link of
    // form 104 under another document version does not stop this insert.
    InsertOrKeep(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id) "
                                "select 162, 104, 'Y', '', 55 where not exists (select 1 from rpt_rel_od where "
                                "order_desc_id = 162 and print_form_id = 104 and doc_version_id = 55)"));
    // The registrar categories carry the product's name in their codes.
    RefreshDocCategoriesFromCatalog({QStringLiteral("EDODocFlow"), QStringLiteral("edoMarvetRegDocFlow"),
                                     QStringLiteral("edoMarvetRegInstructions")});
    AddPogDocTypeCategory(QStringLiteral("4RESTR44"));
    // The order gets rights in two of the three categories refreshed above, passed together in one
    // call.
    AddDocTypeRightsTogether({TransitRight(QStringLiteral("4RESTR44"), QStringLiteral("EDODocFlow")),
                              TransitRight(QStringLiteral("4RESTR44"), QStringLiteral("edoMarvetRegDocFlow"))});
}

} // namespace

// The calls keep each script ahead of the registrations that follow it; the script for order 18 is
// run inside its own function.
ZELT_VERSION_STEP(126)
{
    SetSchemaVersion(QStringLiteral("126"), true);

    RunScript_v126("UPDATE_2748.sql");
    RunScript_v126("UPDATE_3070.sql");
    RegisterMatchedOrderStatuses();
    RegisterOrder530();

    RegisterOrder18Formats();

    // Runs before the category refreshes, which read their content from the catalog.
    RunScript_v126("UPDATE_3279.sql");
    RefreshDocCategoryFromCatalog(QStringLiteral("kvbCorpListOfSecurityHolders"));
    RefreshDocCategoryFromCatalog(QStringLiteral("kvbCorpListNotifications"));
    RefreshDocCategoryFromCatalog(QStringLiteral("kvbCorpListOfSecurityHolders"));

    RegisterStatusChangeInstruction();

    // Number 6 joins the numbers 2, 4 and 10 that step 124.1 linked to descriptor 503 with kind
    // RPT, so it must differ from them.
    LinkCatalogSql(503, QStringLiteral("rep62_6_v3"), QStringLiteral("RPT"), 6);

    // Step 124.1 makes the same call, so on a database that passed through it the templates are
    // written a second time. The function therefore has to cope with rows that are already there.
    WriteCollateralMarkingTemplates();
}
