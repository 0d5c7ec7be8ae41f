// Version 124.1: the lists of received notifications and information letters,
// repository schema 3.3, the obligation orders 19/4 and 19/5, collateral
// marking format 2 and the collateral orders 18/CAR and 18/BASK, the delivery
// confirmations with the right to view them, and the completion of order 97,
// order 41 and the owner-list module.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/CollateralMarkingTemplates.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/ReportRequestRegistration.h"
#include "updatelib/steps/RepozitSchemaDocVersions.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Records schema version 124.1 and then changes the database in groups, where a group's SQL script
// runs before the rows that belong to it are written. The helpers share no state in memory. They
// meet in the database through descriptor ids, SQL ids and template names, so an id written in one
// call has to match the id named in a later one. Within a group the order code and descriptor come
// before their print form, views, template and SQL links. This first helper turns the UTF-8
// literals of the tables below, some of them Cyrillic, into QString.
QString u_v124_1(const char* text)
{
    return QString::fromUtf8(text);
}

// The name is relative to steps/v124/, so "UPDATE_3102.sql" loads steps/v124/UPDATE_3102.sql. It
// goes through QLatin1String, so keep script names in ASCII.
void RunScript_v124_1(const char* name)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v124/") + QLatin1String(name)));
}

// The numbers 34 and 203 tie the two calls together: the document versions are registered for the
// schema that the first call has just entered. Change them in both places or not at all.
void RegisterRepozitSchema33()
{
    RegisterXmlSchemaVersion(34, 33, QStringLiteral("REPOZIT2"), QStringLiteral("3.3"), 203);
    RegisterRepozitSchemaDocVersions(34, 203);
}

// Both orders share print form 123, the MF190 template and the three SQL ids. They differ in code,
// name and editor page, so a change to a shared part reaches 843 and 844 alike.
void RegisterObligationOrders()
{
    RunScript_v124_1("UPDATE_3102.sql");
    AddOrderCodeRow(QStringLiteral("19/4"), QStringLiteral("Регистрация обязательств. Поставка"),
                    QStringLiteral("ORDER"), 1, 1, 90, true, QStringLiteral("Y"));
    AddOrderCodeRow(QStringLiteral("19/5"), QStringLiteral("Регистрация обязательств. Получение"),
                    QStringLiteral("ORDER"), 1, 1, 90, true, QStringLiteral("Y"));
    InsertInactiveDescriptor(843, QStringLiteral("19/4"), QStringLiteral("ORDER19"));
    InsertInactiveDescriptor(844, QStringLiteral("19/5"), QStringLiteral("ORDER19"));
    UpsertPrintFormVersion(123, QStringLiteral("11"));
    LinkPrintForm(843, 123, QStringLiteral("Y"));
    LinkPrintForm(844, 123, QStringLiteral("Y"));
    // Comes before the inserts into order_views, which carry no test for rows that are already
    // there.
    DeleteOrderDescriptorSettings(843);
    DeleteOrderDescriptorSettings(844);
    const std::pair<int, const char*> orders[] = {{843, "194_1"}, {844, "195_1"}};
    // The null entry is the slot for the order's own editor: page 1 becomes 194_1 for descriptor
    // 843 and 195_1 for 844. The other four pages are the same for both.
    const char* pages[] = {"regform", nullptr, "reports", "history", "files"};
    // Writes ten rows, five pages for two descriptors. The array index is stored as page_number,
    // so moving an entry in pages also renumbers that page.
    for (int number = 0; number < 5; ++number)
        for (const auto& [descId, editor] : orders)
            ExecuteStatement(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) "
                                            "values (%1, %2, %3, -1)")
                                 .arg(descId)
                                 .arg(StepLiteral(pages[number] ? pages[number] : editor))
                                 .arg(number));
    // The text refers to DOCUMENTS19 and SECURITIES19 by name, and both are stored further down.
    // Renaming one means changing this text too.
    StoreXmlTemplate(
        QStringLiteral("MF190"),
        QStringLiteral("<MF190><#dep_acc_c><#sec_c><#corr_acc_c><#corr_sec_c><#deal_num><#deal_date type=DATE>"
                       "<#place_of_trade><#con_code><#reserv_money><#deal_type><#clr_client_code><#sen_acc><#sen_bic>"
                       "<#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info><#obligation_type><#exposure_num>"
                       "<#termntn_dt type=DATE><#cash_curr><#cash_amount><#annu_rate><#threshold><#without_suo>"
                       "<#shift_term_dt><#keep_bad_sec><#pack_reference><#pack_order_num><#pack_order_count>"
                       "<#TEMPLATE name=DOCUMENTS19 node=documents relationship=CHILD><#TEMPLATE name=SECURITIES19 "
                       "node=securities relationship=child></MF190>"),
        2, QStringLiteral("2"));
    // Uses the name and XML version "2" given to the store call above, so the three values have to
    // change together.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("2"), 843);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("2"), 844);
    StoreXmlTemplate(QStringLiteral("DOCUMENTS19"),
                     QStringLiteral(" <documents><#TEMPLATE name=DOCUMENT table=order_doc_bases group=order_doc_base_id "
                                    "key=order_doc_base_id countername=order_doc_base_id node=document relationship=CHILD>"
                                    "</documents>"),
                     2, QStringLiteral("2"), QStringLiteral("DOCUM_19"));
    // The filter in the text limits the order_sec rows to those whose SEC_DIR is N.
    StoreXmlTemplate(QStringLiteral("SECURITIES19"),
                     QStringLiteral("<securities><#TEMPLATE name=SECURITY table=order_sec allrecord=TRUE "
                                    "filter=\"SEC_DIR==N\" node=security relationship=child></securities>"),
                     2, QStringLiteral("2"), QStringLiteral("SECUR_19"));
    const std::pair<const char*, const char*> texts[] = {
        {"XML194_v1", "XML"}, {"report194_1", "RPT"}, {"copy194_1", "CPY"}};
    // Each SQL id goes through the catalog call once, for 843, and the same id is then linked to
    // 844. Both links carry number 0.
    for (const auto& [sqlId, type] : texts) {
        InsertCatalogSqlLink(843, u_v124_1(sqlId), u_v124_1(type), 0);
        InsertSqlLink(844, u_v124_1(sqlId), u_v124_1(type), 0);
    }
}

// Gives descriptor 521 its second format. The old settings go first, then views, templates and SQL
// links are written again.
void RegisterCollateralMarkingFormat2()
{
    AddOrderDescriptorRow(521, QStringLiteral("18/MARK"), QStringLiteral("order18"), 1, false);
    UpsertPrintFormVersion(119, QStringLiteral("11"));
    LinkPrintForm(521, 119, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(521);
    AddStandardOrderViews(521, QStringLiteral("18mark_2"));
    WriteCollateralMarkingTemplates();
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml18m_v2"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report18m_2"));
    const std::pair<const char*, const char*> links[] = {{"xml18m_v2", "XML"}, {"report18m_2", "RPT"}, {"copy18m_1", "CPY"}};
    // A plain insert without an existence test, so it relies on descriptor 521 not already having
    // these links when it runs.
    for (const auto& [sqlId, type] : links)
        ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (521, %1, "
                                        "%2, 0)")
                             .arg(StepLiteral(sqlId), StepLiteral(type)));
}

// Filled by position in a braced list, and several neighbouring fields are plain strings, so two
// swapped values still compile. The pointers refer to string literals, and nothing here owns or
// frees them.
struct CollateralOrder
{
    int descId;
    const char* orderType;
    const char* name;
    int printForm;
    const char* editor;
    // Used twice: as the document type code in the REPORT group and as the terminal report form.
    const char* reportCode;
    // Name of the root template, which must already be stored with XML version "1" when the order
    // is registered.
    const char* xmlTemplate;
    const char* xmlSql;
    const char* reportSql;
    const char* copySql;
};

// Does the whole registration of one collateral order from a single record. The caller stores the
// XML templates first, because the binding below looks for the root template by name and version.
void RegisterCollateralOrder(const CollateralOrder& o)
{
    AddOrderCodeRow(u_v124_1(o.orderType), u_v124_1(o.name), QStringLiteral("ORDER"), 1, 1, 90, false, QStringLiteral("N"));
    AddOrderDescriptorRow(o.descId, u_v124_1(o.orderType), QStringLiteral("order18"), 0, false);
    AddPrintFormVersion(o.printForm, QStringLiteral("11"));
    LinkPrintForm(o.descId, o.printForm, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(o.descId);
    AddStandardOrderViews(o.descId, u_v124_1(o.editor));
    // Both codes are collected in the batch and written by Run, so a further code has to be added
    // before that call.
    TDocTypeCodeBatch codes;
    AddDocTypeCodeInCategory(codes, QStringLiteral("ORDER"), u_v124_1(o.orderType), QStringLiteral("kvbOrders"));
    AddDocTypeCodeInCategory(codes, QStringLiteral("REPORT"), u_v124_1(o.reportCode), QStringLiteral("kvbReports"));
    codes.Run();
    // The version is fixed at "1", so a record whose template is stored under another XML version
    // does not fit this function.
    SetDescriptorXmlTemplateByXmlVersion(u_v124_1(o.xmlTemplate), QStringLiteral("1"), o.descId);
    LinkCatalogSql(o.descId, u_v124_1(o.xmlSql), QStringLiteral("XML"), 0);
    LinkCatalogSql(o.descId, u_v124_1(o.reportSql), QStringLiteral("RPT"), 0);
    LinkCatalogSql(o.descId, u_v124_1(o.copySql), QStringLiteral("CPY"), 0);
    AddTerminalReportForm(u_v124_1(o.reportCode));
}

// The template has no nested parts, so one stored row is enough before the order is registered.
void RegisterCreditorQuestionnaire()
{
    StoreXmlTemplate(QStringLiteral("MF18C"),
                     QStringLiteral("<MF18C><#deponent_c><#keep_bad_sec><#threshold type=NUMBER><#search_sec><#basket_code>"
                                    "</MF18C>"),
                     1, QStringLiteral("1"));
    RegisterCollateralOrder({522, "18/CAR", "Анкета кредитора для сделок РЕПО с управлением обеспечением", 120, "18car_1",
                             "MS18C", "MF18C", "xml18c_v1", "report18c_v1", "copy18c_v1"});
}

// Five templates form a chain, each naming the next in its text: MF18B, BASKETS18B, BASKET18B,
// CRITERIA18B, CRITERION18B. Only MF18B is bound to descriptor 523; the others are reached by
// name.
void RegisterCreditorBaskets()
{
    StoreXmlTemplate(QStringLiteral("MF18B"),
                     QStringLiteral("<MF18B><#deponent_c><#TEMPLATE name=BASKETS18B node=baskets relationship=child></MF18B>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("BASKETS18B"),
                     QStringLiteral("<baskets><#TEMPLATE name=BASKET18B node=basket relationship=child></baskets>"), 1,
                     QStringLiteral("1"));
    // The field basket_code is given the tag basket_type, so the element name in the XML differs
    // from the field name.
    StoreXmlTemplate(QStringLiteral("BASKET18B"),
                     QStringLiteral("<basket><#basket_code tag=basket_type><#basket_name><#no_public><#TEMPLATE "
                                    "name=CRITERIA18B node=criteria relationship=child></basket>"),
                     1, QStringLiteral("1"));
    // This is the level that names a table: criteria come from order18m_markup, keyed by
    // order_markup_id.
    StoreXmlTemplate(QStringLiteral("CRITERIA18B"),
                     QStringLiteral("<criteria><#TEMPLATE name=CRITERION18B allrecord=TRUE table=order18m_markup "
                                    "key=order_markup_id countername=order_markup_id node=criterion relationship=child>"
                                    "</criteria>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("CRITERION18B"),
                     QStringLiteral("<criterion><#priority type=NUMBER><#security_type><#issuer_code><#issuer_country>"
                                    "<#security_code><#security_isin><#nominal_cur><#rule><#discount type=NUMBER>"
                                    "</criterion>"),
                     1, QStringLiteral("1"));
    RegisterCollateralOrder({523, "18/BASK", "Регистрация корзин кредиторов", 121, "18bask_1", "MS18B", "MF18B",
                             "xml18b_v1", "report18b_v1", "copy18b_v1"});
}

} // namespace

// Scripts and row writers alternate on purpose of order: each script stands directly before the
// calls of its group, so move them together.
ZELT_VERSION_STEP(124, 1)
{
    SetSchemaVersion(QStringLiteral("124.1"), true);

    RunScript_v124_1("UPDATE_3230.sql");
    RegisterRepozitSchema33();

    // The participant codes of the treasury extracts take twelve characters
    // (views over them are kept).
    for (const char* column : {"sender_id", "receiver_id", "part_code"})
        if (ColumnExists(QStringLiteral("tranzit_4fkotch"), QLatin1String(column)))
            SetNVarCharColumnLength(QStringLiteral("tranzit_4fkotch"), QLatin1String(column), 12, true);

    RunScript_v124_1("UPDATE_2975.sql");
    RefreshDocCategoryFromCatalog(QStringLiteral("rpzRegistryContracts"));

    RegisterObligationOrders();
    AddDocStatusRow(QStringLiteral("INCOMING_DOC"), QStringLiteral("Анкета принята Репозитарием"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report93_2"));

    RunScript_v124_1("UPDATE_3103.sql");
    RegisterCollateralMarkingFormat2();
    // Changes only the displayed name of an order code; if 18/PAR is absent, the update touches no
    // row and the step goes on.
    ExecuteStatement(QStringLiteral("update order_codes set order_name = %1 where order_type_id = '18/PAR'")
                         .arg(StepLiteral("Анкета заемщика для сделок РЕПО с управлением обеспечением")));
    RegisterCreditorQuestionnaire();

    RunScript_v124_1("UPDATE_3105.sql");
    RegisterCreditorBaskets();

    RunScript_v124_1("UPDATE_2705.sql");

    RunScript_v124_1("UPDATE_2361_1.sql");
    WriteOrder97Templates();
    WriteOrder97SqlTexts();
    AddOrder97ReportForm();
    // The format 5 template is written before descriptor 515 is bound to it by name and version in
    // the next call.
    WriteOrder41Format5Template();
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_41_5"), QStringLiteral("5"), 515);
    LinkCatalogSql(515, QStringLiteral("xml41_5"), QStringLiteral("XML"), 0);
    LinkCatalogSql(515, QStringLiteral("report41_6"), QStringLiteral("RPT"), 0);
    LinkCatalogSql(515, QStringLiteral("copy41_5"), QStringLiteral("CPY"), 0);

    RunScript_v124_1("UPDATE_2610.sql");
    // The column test lets a database without this column pass through the step instead of failing
    // on the length change.
    if (ColumnExists(QStringLiteral("rd_owner_list"), QStringLiteral("name")))
        SetNVarCharColumnLength(QStringLiteral("rd_owner_list"), QStringLiteral("name"), 350, true);
    if (ColumnExists(QStringLiteral("ol_shareholders"), QStringLiteral("add_info")))
        SetNVarCharColumnLength(QStringLiteral("ol_shareholders"), QStringLiteral("add_info"), 1000, true);
    UpsertPrintFormVersion(105, QStringLiteral("11"));
    // The three texts share descriptor 503 and kind RPT, so the number is what tells their links
    // apart. It repeats the number in the id: rep62_4_v3 is linked as 4.
    const std::pair<const char*, int> ownerListTexts[] = {{"rep62_2_v3", 2}, {"rep62_4_v3", 4}, {"rep62_10_v3", 10}};
    for (const auto& [sqlId, number] : ownerListTexts)
        LinkCatalogSql(503, u_v124_1(sqlId), QStringLiteral("RPT"), number);
}
