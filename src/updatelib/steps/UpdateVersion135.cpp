// Version 135: the REPO basket order 18/BASK, order 63 in its second XML
// format, the collateral selection order 18/GET, the XSLT print of order 18M,
// descriptors 223 and 224 of order 19, the reference book of the right to
// override an execution date, and column changes.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/VersionStepRows.h"

namespace {

// Brings the schema to 135, with one function for each subject and the step at the end calling
// them in turn. A format is built around its descriptor id: the descriptor row comes first, then
// the print form link, the cleared settings with new views, the SQL links, and the XML template
// bound by name and version. Templates refer to one another by name inside their text, so a
// renamed template has to be changed in its parents too. Order19Descriptors223And224 also leans on
// rows that step 134.2 stores.
void HelpRowsAndOrder97()
{
    RunStepScript(QStringLiteral("v135/UPDATE_3735.sql"));
    // The second argument, the update for a row that is already there, is empty: a help id has no
    // other column to refresh here.
    for (const char* helpId : {"O97_ORDER", "O97_RULE", "O97_SWIFT"})
        ExecuteInsertOrUpdate(QStringLiteral("insert into help_files (help_id) values (%1)").arg(StepLiteral(helpId)),
                              QString());
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report97_v1"));
}

// Registers descriptor 532 for 18/BASK. The number 2 runs through its views, its SQL ids and both
// templates, so a later format needs its own set of names rather than an edit of these.
void BasketOrder18B()
{
    AddOrderDescriptorRow(532, QStringLiteral("18/BASK"), QStringLiteral("order18"), 0, false);
    UpsertPrintFormVersion(124, QStringLiteral("11"));
    LinkPrintForm(532, 124, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(532);
    AddStandardOrderViews(532, QStringLiteral("18bask_2"));
    StoreXmlTemplate(QStringLiteral("MF18B"),
                     QStringLiteral("<MF18B><#deponent_c><#TEMPLATE name=BASKETS18B node=baskets "
                                    "relationship=child></MF18B>"),
                     2, QStringLiteral("2"));
    // The template is found by name and XML version, so both values must equal those stored just
    // above, MF18B and "2".
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18B"), QStringLiteral("2"), 532);
    // Here tag= gives the element another name than the field: basket_code goes out as
    // basket_type.
    StoreXmlTemplate(QStringLiteral("BASKET18B"),
                     QStringLiteral("<basket><#basket_code tag=basket_type><#basket_name><#TEMPLATE "
                                    "name=CRITERIA18B node=criteria relationship=child></basket>"),
                     2, QStringLiteral("2"));
    AddSqlLink(532, QStringLiteral("xml18b_v2"), QStringLiteral("XML"), 0);
    AddSqlLink(532, QStringLiteral("report18b_v2"), QStringLiteral("RPT"), 0);
    AddSqlLink(532, QStringLiteral("copy18b_v2"), QStringLiteral("CPY"), 0);
}

// Adds descriptor 533 as a second format of order 63 and takes its checks and views over from
// descriptor 148. What 148 holds at this moment is copied; later changes to 148 do not reach 533.
void Order63SecondFormat()
{
    RunStepScript(QStringLiteral("v135/UPDATE_3806.sql"));
    WidenColumnNullable(QStringLiteral("reports"), QStringLiteral("account_code"), 35);

    UpsertPrintFormVersion(154, QStringLiteral("11"));
    // The row starts inactive and with -1 for its XML template. The real template id is filled in
    // at the end of this function, once the GF063 row exists.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, "
                                         "template_id, print_form_id, xml_template_id, isactive) "
                                         "values (533, '63', 'order63', -1, null, -1, 'N')"),
                          QString());
    LinkPrintForm(533, 154, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(533);
    // The copy follows the clearing of 533's settings, so that it is not wiped out again.
    CopyOrderAndSecChecks(148, 533);
    // This is a plain insert with no check for rows already present, so on a repeated run it
    // relies on the settings of 533 having been cleared first.
    ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                    "select 533, editor_uid, page_number, doc_version_id from order_views "
                                    "where order_desc_id = 148"));
    // The template is removed only when descriptor 533 already points to it. On a first run 533
    // holds -1, so the row is normally left for the update below; on a repeated run the bound row
    // goes and is inserted afresh.
    ExecuteStatement(QStringLiteral("delete from xml_templates where xml_template_name = 'GF063' and "
                                    "xml_template_version = 2 and xml_version = '2' and xml_template_id in "
                                    "(select xml_template_id from order_descriptors where order_desc_id = 533)"));
    // The order's XML comes from its format converter, not from a template.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, "
                                         "xml_template_version, xml_version) values ('GF063', 'doc_unloader', 2, '2')"),
                          QStringLiteral("update xml_templates set xml_template = 'doc_unloader' where "
                                         "xml_template_name = 'GF063' and xml_version = '2'"));
    // Binding has to follow the insert: if the row was deleted and made anew, 533 needs the id of
    // the new one.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("GF063"), QStringLiteral("2"), 533);
    AddSqlLink(533, QStringLiteral("report63_2"), QStringLiteral("RPT"), 0);
}

// Stores the opening and closing fragments of the XSLT print templates. A print template is put
// together as header, body and bottom, as in MF18G_print_1 and MF18M_print_1, and names these two
// instead of repeating their fields. A field changed here therefore changes in all prints that
// name the fragments.
void SharedXsltPrintParts()
{
    StoreXmlTemplate(
        QStringLiteral("ORDER_HEADER_XSLT"),
        QStringLiteral("<ORDER_HEADER_XSLT><#deposit_c><#contrag_c><#contr_d_id><#createdate type=DATE><#order_t_id>"
                       "<#execute_dt type=DATETIME><#expirat_dt type=DATETIME><#operation_name><#deposit_name>"
                       "<#contragent_name></ORDER_HEADER_XSLT>"),
        1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("ORDER_BOTTOM_XSLT"),
                     QStringLiteral("<ORDER_BOTTOM_XSLT><#reg_n><#reg_dt type=DATETIME><#rejected><#sign_fio>"
                                    "<#sign_pos></ORDER_BOTTOM_XSLT>"),
                     1, QStringLiteral("1"));
}

// Registers 18/GET from its order code down to its report form. The code row comes before
// descriptor 235, which names that code, and the descriptor before the rows linked to it.
void CollateralSelectionOrder18G()
{
    AddOrderCodeRow(QStringLiteral("18/GET"), QStringLiteral("Подбор ценных бумаг в обеспечение НКЦ"),
                    QStringLiteral("ORDER"), 1, 1, 90, false, QStringLiteral("N"));
    AddOrderDescriptorRow(235, QStringLiteral("18/GET"), QStringLiteral("order18"), 0, false);
    AnnouncePrintForm(156);
    LinkPrintForm(235, 156, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(235);
    AddStandardOrderViews(235, QStringLiteral("18get_1"));
    InsertCatalogSqlLink(235, QStringLiteral("xml18g_1"), QStringLiteral("XML"), 0);
    // The report statement is linked as X_P, the same type order 18M uses for its XSLT print,
    // while 18/BASK above links its report as RPT.
    InsertCatalogSqlLink(235, QStringLiteral("report18g_1"), QStringLiteral("X_P"), 0);
    InsertCatalogSqlLink(235, QStringLiteral("copy18g_1"), QStringLiteral("CPY"), 0);

    // The XML is nested through four templates: MF18G names SECURITIES18G, that names SECURITY18G,
    // and that names SECURITY18G_CODE for the code element.
    StoreXmlTemplate(QStringLiteral("MF18G"),
                     QStringLiteral("<MF18G><#section_id><#dep_acc_c><#sec_c><#sum_required type=NUMBER>"
                                    "<#TEMPLATE name=SECURITIES18G node=securities relationship=CHILD></MF18G>"),
                     1, QStringLiteral("1"));
    // The list repeats SECURITY18G over the table order18g_sec, grouped and keyed by
    // order18g_sec_id. Two rows with different ids thus make two security elements inside one
    // securities element.
    StoreXmlTemplate(QStringLiteral("SECURITIES18G"),
                     QStringLiteral("<securities><#TEMPLATE name=SECURITY18G group=order18g_sec_id "
                                    "table=order18g_sec key=order18g_sec_id countername=order18g_sec_id "
                                    "node=security relationship=CHILD></securities>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("SECURITY18G"),
                     QStringLiteral("<security><#TEMPLATE name=SECURITY18G_CODE node=security_code "
                                    "relationship=CHILD wherekeys=TRUE><#security_q type=NUMBER_BCD></security>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("SECURITY18G_CODE"), QStringLiteral("<security_code><#security_c></security_code>"),
                     1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18G"), QStringLiteral("1"), 235);

    // The print body differs from the exchange body in the account: dep_acc_code and dep_acc_name
    // stand in place of dep_acc_c. The list of securities is the same SECURITIES18G, so a change
    // there shows in both outputs.
    StoreXmlTemplate(QStringLiteral("MF18G_print_1"),
                     QStringLiteral("<#TEMPLATE name=ORDER_HEADER_XSLT><MF18G><#section_id><#dep_acc_code>"
                                    "<#dep_acc_name><#sec_c><#sum_required type=NUMBER><#TEMPLATE "
                                    "name=SECURITIES18G node=securities relationship=CHILD></MF18G>"
                                    "<#TEMPLATE name=ORDER_BOTTOM_XSLT>"),
                     1, QStringLiteral("1"));
    SetDescriptorXmlPrintTemplate(QStringLiteral("MF18G_print_1"), QStringLiteral("1"), 235);
    SharedXsltPrintParts();

    // The order and its report go under different categories: 18/GET under kvbOrders and MS18G
    // under kvbReports.
    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), QStringLiteral("18/GET"), QStringLiteral("kvbOrders"));
    RegisterDocTypeCodeInCategory(QStringLiteral("REPORT"), QStringLiteral("MS18G"), QStringLiteral("kvbReports"));
    AddTerminalReportForm(QStringLiteral("MS18G"));
}

// Moves descriptor 191 to the XSLT print: form 156, statement report18m_3 as X_P, and the template
// MF18M_print_1 are put in place first, and the link to form 142 is switched off last.
void Order18MPrint()
{
    LinkPrintForm(191, 156, QStringLiteral("Y"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report18m_3"));
    LinkSqlAsType(191, QStringLiteral("report18m_3"), QStringLiteral("X_P"));
    StoreXmlTemplate(QStringLiteral("MF18M_print_1"),
                     QStringLiteral("<#TEMPLATE name=ORDER_HEADER_XSLT><MF18M><#deponent_c><#deponent_name>"
                                    "<#TEMPLATE name=MARK18M_XSLT node=mark relationship=child></MF18M>"
                                    "<#TEMPLATE name=ORDER_BOTTOM_XSLT>"),
                     3, QStringLiteral("3"));
    SetDescriptorXmlPrintTemplate(QStringLiteral("MF18M_print_1"), QStringLiteral("3"), 191);
    // The mark is nested as MARK18M_XSLT, MARKUPS18M_XSLT and MARKUP18M_XSLT. The two outer ones
    // are version 1 while the innermost is version 3, so the numbers do not run in step.
    StoreXmlTemplate(QStringLiteral("MARK18M_XSLT"),
                     QStringLiteral("<mark><#TEMPLATE name=MARKUPS18M_XSLT node=markups relationship=CHILD>"
                                    "</mark>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("MARKUPS18M_XSLT"),
                     QStringLiteral("<markups><#TEMPLATE name=MARKUP18M_XSLT allrecord=FALSE "
                                    "group=order_markup_id table=order18m_markup key=order_markup_id "
                                    "countername=order_markup_id node=markup relationship=CHILD></markups>"),
                     1, QStringLiteral("1"));
    // The replaceval list maps the stored flag for printing: a rule of 1 comes out as Y and 0 as
    // N. The fields mark_section_id and mark_corr_sec_id are written under the shorter names given
    // by tag.
    StoreXmlTemplate(QStringLiteral("MARKUP18M_XSLT"),
                     QStringLiteral("<markup><#agr_res><#acc_code><#section_code><#mark_section_id "
                                    "tag=section_id><#security_code><#quantity1 type=NUMBER><#priority "
                                    "type=NUMBER><#mark_type><#rule replaceval=1=Y;0=N;=><#acc_delivery>"
                                    "<#sec_delivery><#mark_corr_sec_id tag=corr_sec_id></markup>"),
                     3, QStringLiteral("3"));
    SetPrintFormLinkInactive(191, 142);
}

// Gives the order types 19/4 and 19/5 another pair of descriptors, 223 and 224, beside 236 and 237
// of step 134.2. Both share print form 155, the view set 194_4 and the same statements.
void Order19Descriptors223And224()
{
    RunStepScript(QStringLiteral("v135/UPDATE_4114.sql"));
    AddOrderDescriptorRow(223, QStringLiteral("19/4"), QStringLiteral("order19"), 1, false);
    AddOrderDescriptorRow(224, QStringLiteral("19/5"), QStringLiteral("order19"), 1, false);
    UpsertPrintFormVersion(155, QStringLiteral("11"));
    LinkPrintForm(223, 155, QStringLiteral("Y"));
    LinkPrintForm(224, 155, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(223);
    DeleteOrderDescriptorSettings(224);
    AddStandardOrderViews(223, QStringLiteral("194_4"));
    AddStandardOrderViews(224, QStringLiteral("194_4"));
    AddMatchingOrderView(224, 5);
    AddMatchingOrderView(223, 5);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml190_4"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report190_4"));
    for (int desc : {223, 224}) {
        InsertSqlLink(desc, QStringLiteral("xml190_4"), QStringLiteral("XML"), 0);
        InsertSqlLink(desc, QStringLiteral("report190_4"), QStringLiteral("RPT"), 0);
        // The copy statement is still copy190_3. It is not refreshed here as the two above are,
        // because step 134.2 has already done so.
        InsertSqlLink(desc, QStringLiteral("copy190_3"), QStringLiteral("CPY"), 0);
    }
    // Version 6 of MF190 is stored by step 134.2, not in this step, so these two bindings depend
    // on that one having run.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("6"), 223);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("6"), 224);
}

} // namespace

// Of the two scripts run between the functions' own work, UPDATE_3879 comes just ahead of the
// 18/GET registration. CollateralSelectionOrder18G also stores the header and bottom fragments
// that the print of 18M names, so it goes before Order18MPrint.
ZELT_VERSION_STEP(135)
{
    SetSchemaVersion(QStringLiteral("135"), true);
    HelpRowsAndOrder97();
    BasketOrder18B();
    Order63SecondFormat();
    RunStepScript(QStringLiteral("v135/UPDATE_3879.sql"));
    CollateralSelectionOrder18G();
    Order18MPrint();
    Order19Descriptors223And224();
    // FIX_93303
    WidenColumnNullable(QStringLiteral("order_emails"), QStringLiteral("email_name"), 255);
}
