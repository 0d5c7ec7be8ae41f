// Version 123: new formats of the report requests 4C, 40, 41 and 42 with the
// e-mail addresses they send to, order 97 (how reports are sent), the
// applications of the fund-unit orders 35/2, 36/2 and 36/35, and the
// encumbrance types of owner lists moved into their own table.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/EncumbranceTypes.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/Order18ServiceTexts.h"
#include "updatelib/steps/OwnerListFormat2.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/ReportRequestRegistration.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// One row describes the new format of one report request. RegisterReportRequestFormat reads it
// field by field, so a further request needs a row here and, unless it shares a template, a case
// in ReportRequestTemplates.
struct ReportRequestFormat
{
    int descId;
    const char* orderType;
    const char* bodyTable;
    int printForm;
    // The descriptor from which the checks and pages are copied, so it must already have them when
    // the step runs.
    int source;
    // The editor page of the source descriptor, which the copied pages replace with newEditor. It
    // has to match the uid stored there.
    const char* oldEditor;
    const char* newEditor;
    // Must name a template that is stored by the time this row is bound, under the format given in
    // templateVersion.
    const char* xmlTemplate;
    int templateVersion;
    // This and the next two are ids of queries in the SQL catalog, linked under the types XML, RPT
    // and CPY.
    const char* xmlSql;
    const char* reportSql;
    const char* copySql;
};

// The order of the rows matters. Row 516 binds IF444_40_5, which is stored while row 514 is
// handled, so 514 has to stand before it. Row 517 likewise stores the ADDRESSES block that the
// template of 514 refers to.
const ReportRequestFormat kReportRequests[] = {
    {517, "4C", "order4C", 118, 125, "4C_2", "4C_3", "IF04C_3", 3, "xml4C_3", "report4C_3", "copy4C_3"},
    {514, "40", "order40", 117, 500, "40_4", "40_5", "IF444_40_5", 5, "xml40_5", "report40_5", "copy40_5"},
    {515, "41", "order40", 117, 502, "41_4", "41_5", "IF444_41_5", 5, "xml41_5", "report41_6", "copy41_5"},
    {516, "42", "order40", 117, 343, "42_3", "42_4", "IF444_40_5", 5, "xml42_4", "rep42_4", "copy42_4"},
};

// The order names in this file hold Cyrillic letters, which a Latin-1 conversion would garble.
QString u_v123(const char* text)
{
    return QString::fromUtf8(text);
}

// Stores the template that the caller binds right afterwards. The cases go by descriptor id and
// not by order type, so a changed id in kReportRequests must be changed here too.
void ReportRequestTemplates(int descId)
{
    switch (descId) {
    case 517:
        // The format number is part of the template's name but not of the root element, which
        // stays IF04C.
        StoreXmlTemplate(
            QStringLiteral("IF04C_3"),
            QStringLiteral("<IF04C><#rep_form><#local tag=type_form><#reciv_bik><#TEMPLATE name=ADDRESSES node=addresses "
                           "relationship=CHILD><#reg_no><#reg_date type=DATE><#report_no><#report_dat type=DATE "
                           "tag=report_date><#depo_oper_ tag=depo_oper_no><#oper_date type=DATE><#start_date type=DATE>"
                           "<#end_date type=DATE><#orders_typ tag=orders_type_id><#reciv_code><#out_form><#inf_reps>"
                           "<#third_person><#full_name><#address><#delivery><#contact><#telephone></IF04C>"),
            3, QStringLiteral("3"));
        // The addresses nest in three levels: the request's template holds ADDRESSES, which takes
        // the rows of order_emails by email_id, and each of them is written through ADDRESS, where
        // email_name becomes e_mail.
        StoreXmlTemplate(QStringLiteral("ADDRESSES"),
                         QStringLiteral("<addresses><#TEMPLATE name=ADDRESS group=email_id table=order_emails node=address "
                                        "relationship=child key=email_id countername=email_id allkeys=true></addresses>"),
                         1, QStringLiteral("1"));
        StoreXmlTemplate(QStringLiteral("ADDRESS"), QStringLiteral("<address><#email_name tag=e_mail></address>"), 1,
                         QStringLiteral("1"));
        break;
    case 514:
        // Serves orders 40 and 42, so a change to this text alters the XML of both.
        StoreXmlTemplate(
            QStringLiteral("IF444_40_5"),
            QStringLiteral("<IF444><#rep_form><#sec_list><#full tag=type_form><#reciv_bik><#TEMPLATE name=ADDRESSES "
                           "node=addresses relationship=CHILD><#on_finish><#period><#dparam><#start_date type=DATE>"
                           "<#end_date type=DATE><#person_c><#destination><#section_t tag=serv_place><#open_close "
                           "type=NUMBER default=0><#depo_acc_c><#section_c tag=sec_c><#security_c><#make_trans "
                           "tag=make_transf><#security_isin><#CORPORATE_ACTION_REFERENCE_KVB tag=reference><#quantity "
                           "type=NUMBER_BCD><#zero_sec><#incl_bal><#client_name><#reg_document><#jury_addr><#post_addr>"
                           "</IF444>"),
            5, QStringLiteral("5"));
        break;
    case 515:
        // The binding that follows expects this call to have stored IF444_41_5 with format 5, as
        // the row of 515 says.
        WriteOrder41Format5Template();
        break;
    default:
        break; // order 42 shares the template of order 40
    }
}

// Registers one row of kReportRequests. The descriptor comes first because everything after it
// refers to its id, and the template is stored just before it is bound.
void RegisterReportRequestFormat(const ReportRequestFormat& f)
{
    AddOrderDescriptorRow(f.descId, u_v123(f.orderType), u_v123(f.bodyTable), 0, false);
    UpsertPrintFormVersion(f.printForm, QStringLiteral("11"));
    LinkPrintForm(f.descId, f.printForm, QStringLiteral("Y"));
    // Stands before the copied checks and pages and before the query links, so that clearing
    // cannot remove what this function has just added.
    DeleteOrderDescriptorSettings(f.descId);
    // The source comes first here and the new descriptor second. The next call takes the new
    // descriptor first and the source last, so the two are easily mixed up.
    CopyOrderChecks(f.source, f.descId);
    // For 4C, the pages of descriptor 125 are copied to 517 with 4C_2 replaced by 4C_3.
    CopyOrderViewsReplacing(f.descId, u_v123(f.oldEditor), u_v123(f.newEditor), f.source);
    ReportRequestTemplates(f.descId);
    // The binding goes by the format as text, so the number 5 is passed as "5".
    SetDescriptorXmlTemplateByXmlVersion(u_v123(f.xmlTemplate), QString::number(f.templateVersion), f.descId);
    LinkCatalogSql(f.descId, u_v123(f.xmlSql), QStringLiteral("XML"), 0);
    LinkCatalogSql(f.descId, u_v123(f.reportSql), QStringLiteral("RPT"), 0);
    LinkCatalogSql(f.descId, u_v123(f.copySql), QStringLiteral("CPY"), 0);
}

// Unlike the report requests, this order copies nothing from an earlier descriptor: it gets the
// standard pages around its own editor, and its templates and queries come from helpers of their
// own.
void RegisterOrder97()
{
    AddOrderCodeRow(QStringLiteral("97"), QStringLiteral("Изменение порядка направления отчетов"),
                    QStringLiteral("ORDER"), 1, 1, 5, false, QStringLiteral("Y"));
    AddOrderDescriptorRow(513, QStringLiteral("97"), QStringLiteral("order97"), 0, false);
    UpsertPrintFormVersion(116, QStringLiteral("11"));
    LinkPrintForm(513, 116, QStringLiteral("Y"));
    // Cleared before the pages and the queries are written for descriptor 513.
    DeleteOrderDescriptorSettings(513);
    AddStandardPages(513, QStringLiteral("order97"));
    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), QStringLiteral("97"), QStringLiteral("kvbOrders"));
    WriteOrder97Templates();
    WriteOrder97SqlTexts();
    AddOrder97ReportForm();
}

// What differs between the three fund-unit orders. Their code settings, categories and remaining
// pages are the same and are written in RegisterUnitApplications.
struct UnitOrder
{
    int descId;
    const char* orderType;
    const char* name;
    const char* bodyTable;
    int printForm;
    const char* editor;
};

// Orders 36/2 and 36/35 share the table order36 and print form 115, and below they also share a
// template and queries. A change made for one of them therefore reaches the other.
const UnitOrder kUnitOrders[] = {
    {518, "35/2", "Приобретение/многократное приобретение паев", "order35", 122, "352_1"},
    {519, "36/2", "Погашение паев", "order36", 115, "362_1"},
    {520, "36/35", "Обмен паев", "order36", 115, "3635_1"},
};

// Works in passes over kUnitOrders, so that the codes and descriptors of all three orders exist
// before print forms, pages, categories, templates and queries are attached to them.
void RegisterUnitApplications()
{
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v123/UPDATE_3134.sql")));
    for (const UnitOrder& o : kUnitOrders) {
        AddOrderCodeRow(u_v123(o.orderType), u_v123(o.name), QStringLiteral("ORDER"), 1, 1, 90, false, QStringLiteral("N"));
        AddOrderDescriptorRow(o.descId, u_v123(o.orderType), u_v123(o.bodyTable), 1, false);
    }
    // Order 36/35 had other print-form links in earlier builds: it keeps one.
    ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = 520"));
    // Runs after the delete above. The other way round, order 36/35 would lose the link to print
    // form 115 that it gets here.
    for (const UnitOrder& o : kUnitOrders) {
        // Print form 115 comes up twice, for 36/2 and 36/35, and gets the same version both times.
        UpsertPrintFormVersion(o.printForm, QStringLiteral("11"));
        LinkPrintForm(o.descId, o.printForm, QStringLiteral("Y"));
    }
    for (const UnitOrder& o : kUnitOrders) {
        // Clears the descriptor before its pages are added here and before its queries are linked
        // at the end of the function, where plain inserts are used.
        DeleteOrderDescriptorSettings(o.descId);
        // Page 1 is the one that differs: 352_1, 362_1 or 3635_1. The others, among them the
        // application page 3536_request_1, are common to the three orders.
        const std::pair<QString, int> pages[] = {{QStringLiteral("regform"), 0}, {u_v123(o.editor), 1},
                                                 {QStringLiteral("3536_request_1"), 2}, {QStringLiteral("reports"), 3},
                                                 {QStringLiteral("history"), 4}, {QStringLiteral("files"), 5}};
        for (const auto& [uid, number] : pages)
            AddOrderPage(o.descId, uid, number);
    }
    // One batch gathers the codes of the three orders and runs once after the loop.
    TDocTypeCodeBatch codes;
    for (const UnitOrder& o : kUnitOrders)
        AddDocTypeCodeInCategory(codes, QStringLiteral("ORDER"), u_v123(o.orderType), QStringLiteral("kvbOrders"));
    codes.Run();

    // The application nests like the addresses above: GF033 holds GF033_OWNERS, which takes the
    // rows of order3536_request_owner by request_owner_id, and each row is written through
    // GF033_OWNER. The names in the node texts must match the names the templates are stored
    // under.
    StoreXmlTemplate(QStringLiteral("GF033"),
                     QStringLiteral("<GF033><#appl_type><#acc_balan type=NUMBER><#appl_att><#att_info><#aadd_info "
                                    "tag=add_info><#TEMPLATE name=GF033_OWNERS node=owners relationship=CHILD>"
                                    "<#security_code tag=security_c></GF033>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("GF033_OWNERS"),
                     QStringLiteral("<owners><#TEMPLATE name=GF033_OWNER table=order3536_request_owner "
                                    "group=request_owner_id key=request_owner_id countername=request_owner_id node=owner "
                                    "relationship=CHILD></owners>"),
                     1, QStringLiteral("1"));
    // Several owner fields carry a leading o that their tags drop, as with oclient_name, which
    // becomes client_name.
    StoreXmlTemplate(
        QStringLiteral("GF033_OWNER"),
        QStringLiteral("<owner><#opr_jur_or_ind tag=pr_jur_or_ind><#oclient_name tag=client_name><#regist_dat type=DATE>"
                       "<#tax_status><#client_inn><#jury_addr><#post_addr><#oclient_acc tag=client_acc><#okvb_code "
                       "tag=kvb_code><#odoc_name tag=doc_name><#odoc_ser tag=doc_ser><#odoc_num tag=doc_num><#odoc_date "
                       "tag=doc_date type=DATE><#register_organ><#odoc_place tag=doc_place><#bank_name><#bank_city>"
                       "<#bank_bic><#bank_corr><#inn><#pay_name><#pay_account><#kpp><#facial_acc></owner>"),
        1, QStringLiteral("1"));
    // The order bodies with the application as a sibling block: the form of
    // that sibling link is not written yet, so these only fill a gap.
    UpsertTemplateIfWritten(QStringLiteral("O_352"), NotWrittenText(), 1);
    UpsertTemplateIfWritten(QStringLiteral("O_362"), NotWrittenText(), 1);
    // Fills a missing format text before the bindings below, which look for the text '1'. A row
    // that already has a format text is left alone.
    ExecuteStatement(QStringLiteral("update xml_templates set xml_version = '1' where xml_template_name in ('O_352', "
                                    "'O_362') and xml_template_version = 1 and xml_version is null"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("O_352"), QStringLiteral("1"), 518);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("O_362"), QStringLiteral("1"), 519);
    // The exchange order has no template of its own and uses that of 36/2.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("O_362"), QStringLiteral("1"), 520);

    struct Link
    {
        const char* sqlId;
        const char* type;
    };
    const Link order35[] = {{"XML352_v1", "XML"}, {"copy352_v1", "CPY"}, {"report352_v1", "RPT"}};
    const Link order36[] = {{"XML362_v1", "XML"}, {"copy362_v1", "CPY"}, {"report362_v1", "RPT"}};
    // The number fills %1 first, and the pair of texts then fills %2 and %3, so the first link
    // becomes (518, 'XML352_v1', 'XML', 0). The insert does not check for an existing row and
    // relies on the clearing done before the pages.
    auto insertLink = [](int descId, const Link& l) {
        ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (%1, %2, "
                                        "%3, 0)")
                             .arg(descId)
                             .arg(StepLiteral(l.sqlId), StepLiteral(l.type)));
    };
    for (const Link& l : order35) {
        StoreSqlText(u_v123(l.sqlId), NotWrittenText());
        insertLink(518, l);
    }
    // Each query is stored once and linked twice, to 519 and to 520.
    for (const Link& l : order36) {
        StoreSqlText(u_v123(l.sqlId), NotWrittenText());
        insertLink(519, l);
        insertLink(520, l);
    }
}

} // namespace

ZELT_VERSION_STEP(123)
{
    SetSchemaVersion(QStringLiteral("123"), true);

    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v123/UPDATE_2361.sql")));
    // Goes through the table from top to bottom, which the shared templates depend on.
    for (const ReportRequestFormat& f : kReportRequests)
        RegisterReportRequestFormat(f);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v123/UPDATE_2361.sql")));
    RegisterOrder97();

    RegisterUnitApplications();

    // Comes before the owner list's print query is stored, since that query takes the encumbrance
    // details from the table of types.
    InstallEncumbranceTypes();
    // The owner list's securities with their encumbrances, whose details now
    // come from ol_block_type.
    StoreOwnerListPrintSql(QStringLiteral("rep62_6_v3"), QStringLiteral("shhsecin.DBF"),
                           LoadScriptResource(QStringLiteral("steps/v123/rep62_6_v3.sql")));

    // The print query of order 18/Y as version 121 wrote it.
    StoreSqlText(QStringLiteral("report18y_1"), Order18YReportSql());
}
