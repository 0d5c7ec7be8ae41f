// Version 132: the corporate-action instruction CA331, the repository message
// RM010 on the termination of a repository agreement, the currency options of
// CM023, new formats of payment order 07 and order 19/9 with the payment's
// code, the collateral baskets that are shown, and the obligation reference of
// a security row under its new name.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/Order18ServiceTexts.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Writes the catalog rows of version 132 through one helper per subject, which the step at the end
// calls in a fixed order once the version is set. The helpers share no variables; they meet only
// in the database, through numbers such as descriptors 210, 211 and 212. Within a helper, scripts
// run first, a descriptor row precedes the rows that name it, and a template is stored before a
// descriptor is bound to it.
QString u_v132(const char* text)
{
    return QString::fromUtf8(text);
}

// Inserts the schema row or updates the one with the same id, so both routes end with the same
// type and version. QString::arg fills the lowest free marker: in the insert the id takes %1 and
// the two literals %2 and %3, while in the update the literals take %1 and %2 and the id comes
// last as %3.
void upsertXmlSchema(int id, const QString& type, const QString& version)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (%1, %2, %3)")
                              .arg(id)
                              .arg(StepLiteral(type), StepLiteral(version)),
                          QStringLiteral("update XML_Schemas set schema_type = %1, version = %2 where xml_schema_id = %3")
                              .arg(StepLiteral(type), StepLiteral(version))
                              .arg(id));
}

// Later rows name numbers written by earlier ones: schema 20 goes into descriptor 212, descriptor
// 212 into document version 176, and the print link then joins 212, 151 and 176. Keep this order
// when adding rows.
void corporateActionInstruction()
{
    RunStepScript(QStringLiteral("v132/UPDATE_3764.sql"));
    upsertXmlSchema(20, QStringLiteral("KVB"), QStringLiteral("2.0"));
    AnnouncePrintForm(151);
    // The update changes the name only. An order code that already exists keeps its period, its
    // limits and its in_use value; 'N' is set just for a newly inserted row.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                         "hde_max_period, in_use) values ('CA331', %1, 1, 'ORDER', 1, 90, 'N')")
                              .arg(StepLiteral("Инструкция по КД")),
                          QStringLiteral("update order_codes set order_name = %1 where order_type_id = 'CA331'")
                              .arg(StepLiteral("Инструкция по КД")));
    AddOrderDescriptorRow(212, QStringLiteral("CA331"), QStringLiteral("iso_corp_action_instructions"), 0, true, 20);
    // The instruction's document version stays on schema 19, where the
    // notifications it answers are; the descriptor names the new schema 20.
    AddDocVersion(176, 212, 19);
    // The update finds the row by name and xml_version and leaves xml_template_version as it is;
    // the insert writes 1 for both.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('CorporateActionInstruction', 'doc_unloader', 1, '1')"),
                          QStringLiteral("update xml_templates set xml_template = 'doc_unloader' where xml_template_name = "
                                         "'CorporateActionInstruction' and xml_version = '1'"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("CorporateActionInstruction"), QStringLiteral("1"), 212);
    // Unlike the LinkPrintForm calls in the other helpers, this row also carries a document
    // version, 176.
    InsertOrKeep(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption, doc_version_id) "
                                "values (212, 151, 'Y', '', 176)"));
    AddDocTypeCode(QStringLiteral("ORDER"), QStringLiteral("CA331"));
    AddDocCategoryByCode(QStringLiteral("kvbCorpActionInstructions"));
    LinkDocCategoryToDocTypeCode(QStringLiteral("kvbCorpActionInstructions"), QStringLiteral("ORDER"), QStringLiteral("CA331"));
}

// Does two separate jobs: registers message RM010 with its rights, and sets the product list of
// message CM023.
void repositoryAgreementTermination()
{
    RegisterRepozit2Message(QStringLiteral("RM010"),
                            u_v132("Уведомление о расторжении репозитарного соглашения с клиентом репозитария"),
                            QStringLiteral("kvbext:RepositoryAgreementTerminationNotification"), 849, 1251, QString(), {},
                            false);
    AddDocTypeRights(QStringLiteral("REPOZIT2"), QStringLiteral("RM010"), QStringLiteral("rpzMessages"));
    RegisterRepozitMessageSet2(37, 206, 1251);

    // A flat list in which each product code is followed by its caption, 18 strings for 9
    // products. Leaving out one string would move every later code into a caption's place.
    const char* const products[] = {
        "ForeignExchange:VanillaOption:American", "Опцион валютный поставочный американский",
        "ForeignExchange:CashOption:American",    "Опцион валютный расчетный американский",
        "ForeignExchange:VanillaOption:European", "Опцион валютный поставочный европейский",
        "ForeignExchange:NDO",                    "Опцион валютный расчетный европейский",
        "ForeignExchange:VanillaOption:Bermuda",  "Опцион валютный поставочный бермудский",
        "ForeignExchange:CashOption:Bermuda",     "Опцион валютный расчетный бермудский",
        "ForeignExchange:SimpleExotic:Asian",     "Опцион валютный азиатский",
        "ForeignExchange:SimpleExotic:Barrier",   "Опцион валютный барьерный",
        "ForeignExchange:SimpleExotic:BarrierAsian", "Опцион валютный азиатский барьерный",
    };
    QStringList list;
    // The captions are Cyrillic, so the strings are decoded as UTF-8; a Latin-1 conversion would
    // make a separate character of each byte.
    for (const char* text : products)
        list << u_v132(text);
    SetRepozitProductTypes(QStringLiteral("CM023"), 820, list);
}

// A new format version of a payment order: descriptor, print form of version
// 11, the standard pages, its SQL texts from the catalog and its template.
struct PaymentFormat {
    int desc;
    // Converted with fromLatin1, like the other strings of this struct, so plain ASCII names are
    // expected.
    const char* orderType;
    const char* bodyTable;
    int printForm;
    const char* page;
    // Pairs of SQL id and link type, such as "xml07_6" and "XML". An initializer_list does not own
    // its elements, so the value must be used while the braces it was written in still live, here
    // during the call.
    std::initializer_list<std::pair<const char*, const char*>> sqls;
};

// The descriptor row comes first because the print form link, views and SQL links below are keyed
// by its number. The XML template is not handled here; the caller stores and binds it afterwards.
void registerPaymentFormat(const PaymentFormat& f)
{
    AddOrderDescriptorRow(f.desc, QString::fromLatin1(f.orderType), QString::fromLatin1(f.bodyTable), 1, false, -1,
                          f.printForm);
    UpsertPrintFormVersion(f.printForm, QStringLiteral("11"));
    LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    // Old settings are deleted before the standard views are added, so the new rows follow the
    // cleanup.
    DeleteOrderDescriptorSettings(f.desc);
    AddStandardOrderViews(f.desc, QString::fromLatin1(f.page));
    // The links have number 0 throughout and differ by type: descriptor 211 gets one XML, one RPT
    // and one CPY text.
    for (const auto& [sqlId, type] : f.sqls)
        InsertCatalogSqlLink(f.desc, QString::fromLatin1(sqlId), QString::fromLatin1(type), 0);
}

void paymentOrders()
{
    RunStepScript(QStringLiteral("v132/UPDATE_3364.sql"));
    registerPaymentFormat({210, "07", "order07", 129, "07_6", {{"xml07_6", "XML"}, {"report07_6", "RPT"}}});
    // ROUBLE is stored at version 6 but not bound to a descriptor here; descriptor 210 is bound to
    // AF005_6 below.
    StoreXmlTemplate(
        QStringLiteral("ROUBLE"),
        QStringLiteral("<rouble><#add_info><#bank_name><#bank_city><#bank_bic><#bank_corr><#inn><#pay_name "
                       "type=STRING160><#payment_code><#pay_accoun tag=pay_account><#kpp><#addition><#TEMPLATE "
                       "name=LISTS filter=\"checklist!=\" node=lists relationship=CHILD></rouble>"),
        6, QStringLiteral("6"));
    StoreXmlTemplate(
        QStringLiteral("AF005_6"),
        QStringLiteral("<AF005><#person_cod tag=person_c><#change joker=TRUE></AF005><#TEMPLATE name=GF088 "
                       "node=GF088 relationship=SIBLING>"),
        6, QStringLiteral("6"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005_6"), QStringLiteral("6"), 210);

    // Here 210 is the print form of descriptor 211. It is unrelated to descriptor 210 above, whose
    // print form is 129.
    registerPaymentFormat({211, "19/9", "order199", 210, "199_3",
                           {{"xml199_3", "XML"}, {"report199_3", "RPT"}, {"copy199_3", "CPY"}}});
    StoreXmlTemplate(
        QStringLiteral("MF199_3"),
        QStringLiteral("<MF199><#on_finish><#period><#sen_bic><#sen_acc><#pay_sum type=NUMBER><#pay_curr>"
                       "<#ow_acc_n1><#ow_acc_n2><#ow_addr1><#ow_addr2><#ow_acc><#ow_swift><#ow_inn><#ow_bn_n1>"
                       "<#ow_bn_n2><#ow_bn_a1><#ow_bn_a2><#ow_b_swift><#bank_acc_c><#md_bn_n1><#md_bn_n2>"
                       "<#md_bn_a1><#md_bn_a2><#md_b_swift><#purp_of_pay><#VO_code><#payment_code><#add_info>"
                       "</MF199>"),
        3, QStringLiteral("3"));
    // The binding names the template by name and version text, so it follows the store of MF199_3
    // version 3.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF199_3"), QStringLiteral("3"), 211);
}

void printFormVersions()
{
    // Version 11 is also what registerPaymentFormat gives the forms of the new payment formats.
    for (int printForm : {79, 76, 78, 2, 96, 64, 7, 14, 93, 12, 86})
        UpsertPrintFormVersion(printForm, QStringLiteral("11"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report07_v5"));
    // Descriptor 148 keeps one print form only.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 148"));
    // Must follow the delete, which removes every print form link of descriptor 148 and would take
    // this one too.
    LinkPrintForm(148, 7, QStringLiteral("Y"));
}

// The script runs before the templates and SQL texts are written, since those use the column under
// its new name.
void obligationReference()
{
    RunStepScript(QStringLiteral("v132/UPDATE_2741_1.sql"));
    // The registrations of order 18/Y again, now that the security rows carry
    // the renamed column.
    StoreXmlTemplate(QStringLiteral("MF018"),
                     QStringLiteral("<MF018><#deponent_c><#con_code><#obligation_type><#TEMPLATE name=SECURITIES18 "
                                    "node=securities relationship=child><#add_info></MF018>"),
                     2, QStringLiteral("2"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("2"), 512);
    const QString security18 = QStringLiteral(
        "<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity tag=security_q type=NUMBER_BCD>"
        "<#depo_acc_c tag=dep_acc_c><#section_code tag=sec_c><#sec_exposure_num tag=exposure_num></security>");
    // The insert writes 2 into both version columns, while the update looks for
    // xml_template_version = 2. StepLiteral supplies the quotes, so %1 stands bare in both
    // statements.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "sql_id, xml_version) values ('SECURITY18', %1, 2, '', '2')")
                              .arg(StepLiteral(security18)),
                          QStringLiteral("update xml_templates set xml_template = %1, sql_id = '' where xml_template_name = "
                                         "'SECURITY18' and xml_template_version = 2")
                              .arg(StepLiteral(security18)));
    // The texts of version 121, which read sec_exposure_num already.
    UpsertSqlText(QStringLiteral("XML18Y_v1"), Order18YXmlSql());
    UpsertSqlText(QStringLiteral("report18y_1"), Order18YReportSql());
}

} // namespace

// UPDATE_3807 runs between the print form versions and the rewrite of order 18/Y, which comes
// last.
ZELT_VERSION_STEP(132)
{
    SetSchemaVersion(QStringLiteral("132"), true);
    corporateActionInstruction();
    repositoryAgreementTermination();
    paymentOrders();
    printFormVersions();
    RunStepScript(QStringLiteral("v132/UPDATE_3807.sql"));
    obligationReference();
}
