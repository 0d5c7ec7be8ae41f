// Version 142.1: format 5 of the obligation orders again; new formats of
// orders 19/4 and 19/5, 18/4 and 18/5 (format 6) and 18/BASK; the LEI
// verification request AC023 with its report AC024; category rights of the
// registrar's transit codes; the format of system messages.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/DocCategory.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/ObligationOrderFormat5.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/SystemMessageFormat.h"

#include <QStringList>

namespace {

// Takes the bare script name and adds folder and extension, so UPDATE_3533 is loaded as
// steps/v142/UPDATE_3533.sql.
void runScript_v142_1(const char* name)
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v142/") + QLatin1String(name) + QStringLiteral(".sql")));
}

// Registers descriptors 267 and 268 with the same views, statements and templates, so that 19/4
// and 19/5 differ only in their order type. Work goes stage by stage for both, and the shared
// templates are catalogued once between the loops.
void orders19_v142_1()
{
    const QString order19 = QStringLiteral("order19");
    const struct
    {
        const char* column;
        int length;
    } columns[] = {{"parties_are_affiliated", 1}, {"uti", 52}, {"uti_gen_code", 12}, {"uti_gen_lei", 20}, {"uti_gen_name", 256}};
    // Each column is added to order19 with its own length, for example uti with 52 and uti_gen_lei
    // with 20.
    for (const auto& c : columns)
        AddNVarCharColumn(order19, QLatin1String(c.column), c.length);
    AddNVarCharColumn(QStringLiteral("order_sec"), QStringLiteral("price_types_priority"), 62);

    AddOrderDescriptorRow(267, QStringLiteral("19/4"), order19, 0, false);
    AddOrderDescriptorRow(268, QStringLiteral("19/5"), order19, 0, false);
    AnnouncePrintForm(253);
    // Two forms by two descriptors give four links. Form 253 was announced just above, while 195
    // is a form that other formats in this step link too.
    for (int form : {253, 195})
        for (int desc : {267, 268})
            LinkPrintForm(desc, form, QStringLiteral("Y"));
    // The delete comes first for each descriptor because it clears earlier links; the views and
    // the statements of the next loop are then added afresh.
    for (int desc : {267, 268}) {
        DeleteOrderDescriptorSettings(desc);
        AddStandardOrderViews(desc, QStringLiteral("194_6"));
        AddMatchingOrderView(desc, 5);
    }
    for (int desc : {267, 268}) {
        LinkCatalogSql(desc, QStringLiteral("xml190_6"), QStringLiteral("XML"), 0);
        LinkCatalogSql(desc, QStringLiteral("report190_6"), QStringLiteral("X_P"), 0);
        LinkCatalogSql(desc, QStringLiteral("copy190_5"), QStringLiteral("CPY"), 0);
    }
    // The versions catalogued here, 9 for MF190 and 8 for MF190_PRINT, are the ones that the loop
    // below names as text when it binds them. SECURITY19 is catalogued without being bound to a
    // descriptor.
    CatalogXmlTemplate(QStringLiteral("SECURITY19"), 2);
    CatalogXmlTemplate(QStringLiteral("MF190"), 9);
    CatalogXmlTemplate(QStringLiteral("MF190_PRINT"), 8);
    for (int desc : {267, 268}) {
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("9"), desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF190_PRINT"), QStringLiteral("8"), desc);
    }
}

// Builds the request type from the bottom up: the script, file types and schema first, then the
// order code, the descriptor that refers to them, its template and pages, and at the end the
// categories and group rights. Later rows name earlier ones by id or code, so keep this order.
void leiVerification()
{
    runScript_v142_1("UPDATE_3533");
    const struct
    {
        const char* type;
        const char* description;
        const char* nameTemplate;
    } fileTypes[] = {{"LEI_REQ", "Заявление на верификацию кода LEI", "#LEICV:dd::mm::yy::n6:.xml"},
                     {"LEI_PACK", "Пакет заявлений на верификацию кода LEI", "#LEICV:dd::mm::yy::n6:.zip"}};
    // The update sets only the file name template, so it leaves a stored description alone.
    // Editing a description here would therefore change the insert but not the update.
    for (const auto& f : fileTypes)
        ExecuteInsertOrUpdate(QStringLiteral("insert into file_types (file_type, description, file_name_template) "
                                             "values (%1, %2, %3)")
                                  .arg(StepLiteral(f.type), StepLiteral(f.description), StepLiteral(f.nameTemplate)),
                              QStringLiteral("update file_types set file_name_template = %1 where file_type = %2")
                                  .arg(StepLiteral(f.nameTemplate), StepLiteral(f.type)));
    // Schema 43 is written ahead of descriptor 272, whose row carries 43 in xml_schema_id.
    ExecuteInsertOrUpdate(QStringLiteral("insert into XML_Schemas (xml_schema_id, schema_type, version) values (43, 'KVB', '1.0')"),
                          QStringLiteral("update XML_Schemas set schema_type = 'KVB', version = '1.0' where xml_schema_id = 43"));
    AnnouncePrintForm(256);

    const QString orderType = QStringLiteral("AC023");
    AddOrderCodeRow(orderType, QStringLiteral("Заявление на верификацию кода LEI"), QStringLiteral("ORDER"), 1, 1, 90, true);
    // The request is in use from the start, unlike the other new formats.
    InsertOrKeep(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, "
                                "editor_version, isactive, xml_template_id, body_table, xml_schema_id) values (272, 'AC023', -1, "
                                "null, 0, %1, -1, 'iso_ident_verification_request', 43)")
                     .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)));
    // The template is found by name and xml_version together, and the binding that follows uses
    // the same pair, IdentificationVerificationRequest and 1. Renaming it means changing the
    // insert, the update and the binding.
    ExecuteInsertOrUpdate(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, "
                                         "xml_version) values ('IdentificationVerificationRequest', 'doc_unloader', 1, '1')"),
                          QStringLiteral("update xml_templates set xml_template = 'doc_unloader' where xml_template_name = "
                                         "'IdentificationVerificationRequest' and xml_version = '1'"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IdentificationVerificationRequest"), QStringLiteral("1"), 272);
    // Earlier settings go before the pages are added, so that the delete cannot take the new ones.
    DeleteOrderDescriptorSettings(272);
    // This descriptor gets its pages one by one, numbered 0 to 4, where the other new formats of
    // this step call AddStandardOrderViews.
    const struct
    {
        const char* uid;
        int page;
    } pages[] = {{"AC023RegForm", 0}, {"AC023_1", 1}, {"reports", 2}, {"history", 3}, {"files", 4}};
    for (const auto& p : pages)
        AddOrderPage(272, QLatin1String(p.uid), p.page);
    LinkPrintForm(272, 256, QStringLiteral("Y"));
    // Type codes and categories are added before the links that name them. AC023 is put into two
    // categories, and its report AC024 into a third.
    AddDocTypeCode(QStringLiteral("ORDER"), orderType);
    AddReportTypeCode(QStringLiteral("AC024"), QStringLiteral("Отчет о верификации кода LEI"));
    for (const char* code : {"kvbIdentVerifRequests", "kvbLEIVerifRequests", "kvbIdentVerifRequestReports"})
        AddDocCategoryByCode(QLatin1String(code));
    LinkDocCategoryToDocTypeCode(QStringLiteral("kvbIdentVerifRequests"), QStringLiteral("ORDER"), orderType);
    LinkDocCategoryToDocTypeCode(QStringLiteral("kvbLEIVerifRequests"), QStringLiteral("ORDER"), orderType);
    LinkDocCategoryToDocTypeCode(QStringLiteral("kvbIdentVerifRequestReports"), QStringLiteral("ORDER"), QStringLiteral("AC024"));
    GrantDocTypeCodeToGroups(QStringLiteral("ORDER"), orderType, StandardRightsGroups());
}

// Gathers one TRANZIT right for each of the 26 codes, all for the same edoMarvetRegDocFlow, and
// passes them on in a single call. A further code needs only a new entry in the list.
void registrarTransitRights()
{
    std::vector<TDocTypeRight> rights;
    for (const char* code : {"5RESTR40", "4RESTR41", "5RESTR49", "2ND001",   "2ND002",   "2ND003",   "2ND004",
                             "2ND005",   "2SEEV012", "2SEEV021", "2SEEV031", "2SEEV033", "2SEEV034", "2SEEV038",
                             "2SEEV039", "2SEEV040", "2SEEV041", "2SEEV042", "2SEEV043", "2SEEV044", "2SEEV061",
                             "2SEEV082", "2SEEV382", "2SEEV411", "2SEMT013", "2SEMT014"})
        rights.push_back(DocTypeRight(QStringLiteral("TRANZIT"), QLatin1String(code), QStringLiteral("edoMarvetRegDocFlow")));
    AddDocTypeRightsTogether(rights);
}

void obligationOrdersFormat6()
{
    // The function for orders 19 has already asked for this order_sec column earlier in the step,
    // with the same length 62. Keep the two lengths equal, since the column is shared by both
    // order families.
    AddNVarCharColumn(QStringLiteral("order_sec"), QStringLiteral("price_types_priority"), 62);
    AddNVarCharColumn(QStringLiteral("order18m_markup"), QStringLiteral("price_types_priority"), 62);
    AnnouncePrintForm(255);
    CatalogSqlText(QStringLiteral("xml18_6"));
    CatalogSqlText(QStringLiteral("report18_6"));
    // All three templates are catalogued at version 8. The loop below binds MF018 and
    // MF018_print_4 by the text 8, so the number and the text must move together.
    for (const char* name : {"SECURITY18", "MF018", "MF018_print_4"})
        CatalogXmlTemplate(QLatin1String(name), 8);
    const struct
    {
        int desc;
        const char* orderType;
    } formats[] = {{270, "18/4"}, {271, "18/5"}};
    // The two order types differ only in descriptor and type name; 270 and 271 otherwise get the
    // same forms, views, statements and templates.
    for (const auto& f : formats) {
        AddOrderDescriptorRow(f.desc, QLatin1String(f.orderType), QStringLiteral("order18"), 0, false);
        LinkPrintForm(f.desc, 255, QStringLiteral("Y"));
        LinkPrintForm(f.desc, 195, QStringLiteral("Y"));
        DeleteOrderDescriptorSettings(f.desc);
        AddStandardOrderViews(f.desc, QStringLiteral("18_6"));
        // The XML and report texts were catalogued once above for both descriptors, so the loop
        // only links them. The copy statement copy18_5 is linked without being catalogued in this
        // function.
        AddSqlLink(f.desc, QStringLiteral("xml18_6"), QStringLiteral("XML"), 0);
        AddSqlLink(f.desc, QStringLiteral("report18_6"), QStringLiteral("X_P"), 0);
        AddSqlLink(f.desc, QStringLiteral("copy18_5"), QStringLiteral("CPY"), 0);
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF018"), QStringLiteral("8"), f.desc);
        SetDescriptorXmlPrintTemplate(QStringLiteral("MF018_print_4"), QStringLiteral("8"), f.desc);
    }
}

// Works like the other formats, with the delete ahead of views and links. The XML and report
// statements go through LinkCatalogSql, while copy18b_v2 is only linked.
void basketOrder()
{
    AddOrderDescriptorRow(269, QStringLiteral("18/BASK"), QStringLiteral("order18"), 0, false);
    UpsertPrintFormVersion(254, QStringLiteral("11"));
    LinkPrintForm(269, 254, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(269);
    AddStandardOrderViews(269, QStringLiteral("18bask_3"));
    LinkCatalogSql(269, QStringLiteral("xml18b_v3"), QStringLiteral("XML"), 0);
    LinkCatalogSql(269, QStringLiteral("report18b_v3"), QStringLiteral("RPT"), 0);
    AddSqlLink(269, QStringLiteral("copy18b_v2"), QStringLiteral("CPY"), 0);
    CatalogXmlTemplate(QStringLiteral("CRITERION18B"), 2);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF18B"), QStringLiteral("2"), 269);
}

} // namespace

// Version 141 calls RegisterObligationOrdersFormat5 as well, so that function must bear a second
// run on a database that came through 141. Here it runs before format 6 is registered. The columns
// of order19 are likewise added before that table's new descriptors.
ZELT_VERSION_STEP(142, 1)
{
    SetSchemaVersion(QStringLiteral("142.1"), true);
    RegisterObligationOrdersFormat5();
    orders19_v142_1();
    leiVerification();
    registrarTransitRights();
    obligationOrdersFormat6();
    basketOrder();
    InstallSystemMessageFormat();
    // Descriptor 188 is no new format of this step; only its links to forms 195 and 156 are
    // activated.
    ActivatePrintFormLink(188, 195);
    ActivatePrintFormLink(188, 156);
    AddNVarCharColumn(QStringLiteral("iso_processing_notifications"), QStringLiteral("related_biz_svc"), 35);
}
