// Version 112: the depository's format FCDR_13_01 (XML schema 18) for its
// orders and notices, two registrar transit codes, owner-list format 3
// (descriptor 503), version 8 of orders 35 and 36 (descriptors 505 and 504)
// and the order types of dictionary codes.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogCategoryRefresh.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/Fcdr1301Pages.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/Repozit2Messages.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Registers XML schema 18 and gives the documents that use it their versions, print forms and
// pages, then builds three new order descriptors from older ones. The step at the end calls four
// functions in turn, and they pass data to one another through database rows, not through
// variables. The first creates the transit codes that the second selects when it hands out rights,
// so that pair cannot be swapped. kVersions is the shared table: it both creates the version rows
// and, through versionOf, supplies the version id for print form links and page copies.
constexpr int kSchema = 18;

// Creates the order code, the descriptor and the XML template for both transit documents, then
// ties the template to the descriptor. It runs inside formatFcdr1301 before the version rows and
// form links that use descriptors 603 and 604.
void transitCodes()
{
    // The Russian names are UTF-8 and need fromUtf8. The other strings are plain ASCII, for which
    // fromLatin1 is enough; a Cyrillic string passed through it would come out garbled.
    const struct
    {
        int desc;
        const char* code;
        const char* name;
        const char* templ;
    } codes[] = {
        {603, "5RESTR42", "Запрос сверки при выдаче /погашении / обмене паев", "REPORT_OF_UNCONFIRMED_TRANSACTION_MIF"},
        {604, "4RESTR43",
         "Подтверждение исполненной операции при выдаче /погашении / обмене паев / Уведомления о списании паев в связи с обменом",
         "SETTLEMENT_TRANSACTION_STATUS_ADVICE_MIF"},
    };
    for (const auto& c : codes) {
        AddOrderCodeRow(QString::fromLatin1(c.code), QString::fromUtf8(c.name), QStringLiteral("TRANZIT"), 0, 0, 0,
                        false);
        AddRepozitStyleDescriptor(c.desc, QString::fromLatin1(c.code), QStringLiteral(""), false);
        AddXmlTemplateRow(QString::fromLatin1(c.templ), QStringLiteral(""), 1, QStringLiteral("1"));
        // The template is looked up by name and XML version "1", the same pair the line above has
        // just stored, so the row has to be there first.
        SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(c.templ), QStringLiteral("1"), c.desc);
    }
}

// A run of consecutive descriptors mapped to consecutive versions. {206, 401, 9} stands for
// descriptors 401 to 409 with versions 206 to 214.
struct VersionRange
{
    int firstVersion;
    int firstDesc;
    int count;
};

// Versions 203 to 233 of schema 18, descriptor by descriptor.
const VersionRange kVersions[] = {
    {203, 603, 2}, {206, 401, 9}, {215, 419, 1}, {216, 413, 6}, {230, 411, 1}, {231, 420, 2},
    {222, 139, 2}, {224, 141, 5}, {229, 335, 1}, {233, 600, 1},
};

// Finds the range holding the descriptor and adds its offset to the first version: 416 lies in
// {216, 413, 6}, so the result is 216 + (416 - 413) = 219. The ranges do not overlap, so their
// order in the table does not affect the answer.
int versionOf(int desc)
{
    for (const VersionRange& r : kVersions)
        if (desc >= r.firstDesc && desc < r.firstDesc + r.count)
            return r.firstVersion + (desc - r.firstDesc);
    // A descriptor outside the table gives -1, and linkForm would write that into doc_version_id
    // unchecked. Add a descriptor to kVersions before linking a form to it.
    return -1;
}

// Puts the title between single quotes after a Russian prefix. Because the result contains quotes,
// it has to go through StepLiteral before it enters an SQL text, as linkForm does.
QString formCaption(const char* title)
{
    return QStringLiteral("ПФ '") + QString::fromUtf8(title) + QLatin1Char('\'');
}

// Links a print form to the descriptor's schema 18 version, which it takes from versionOf rather
// than from the caller. Without a caption the column gets SQL null, not an empty string. The
// caption is filled in by the last arg call, so a percent sign in it cannot be taken for a later
// placeholder.
void linkForm(int desc, int printForm, const QString& caption = QString())
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id, caption) "
                                         "values (%1, %2, 'Y', %3, %4)")
                              .arg(desc)
                              .arg(printForm)
                              .arg(versionOf(desc))
                              .arg(caption.isEmpty() ? QStringLiteral("null") : StepLiteral(caption)),
                          QString());
}

// Runs from the general to the particular: the schema row, the print forms and transit
// descriptors, the version rows, then the form links and page copies that name those versions.
void formatFcdr1301()
{
    // The 18 written into this statement must stay equal to kSchema, under which the version rows
    // below are added.
    InsertOrKeep(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (18, 'PARTAD', 'FCDR_13_01')"));
    AnnouncePrintForm(104);
    AnnouncePrintForm(106);
    transitCodes();
    for (const VersionRange& r : kVersions)
        for (int i = 0; i < r.count; ++i)
            AddDocVersion(r.firstVersion + i, r.firstDesc + i, kSchema);
    // Descriptors that get form 104. 603 and 604 come from transitCodes, and the rest are added
    // range by range, skipping numbers such as 410 and 412 that have no entry in kVersions.
    QList<int> form104{603, 604};
    for (int d = 401; d <= 409; ++d)
        form104 << d;
    form104 << 419;
    for (int d = 413; d <= 418; ++d)
        form104 << d;
    form104 << 411 << 420 << 421;
    for (int desc : form104)
        linkForm(desc, 104);
    linkForm(139, 106, formCaption("Передаточное распоряжение"));
    linkForm(140, 106, formCaption("Распоряжение на предоставление информации"));
    // These six move to form 106. A link to form 104 for the same version is deleted first, so the
    // two forms do not stand side by side; links of other versions are untouched because the
    // delete also filters on doc_version_id.
    for (int desc : {141, 142, 143, 144, 145, 335}) {
        ExecuteStatement(QStringLiteral("delete from rpt_rel_od where order_desc_id = %1 and print_form_id = 104 and doc_version_id = %2")
                             .arg(desc)
                             .arg(versionOf(desc)));
        linkForm(desc, 106);
    }
    linkForm(600, 106, formCaption("Передаточное распоряжение по лицевому счету номинального держателя центрального депозитария "));
    CopySchema17PagesToVersion(139, versionOf(139), QString(), QString());
    CopySchema17PagesToVersion(140, versionOf(140), QString(), QString());
    // For 335 and 600 the call also names a page and a counterpart ending in 2, while 139 and 140
    // pass null strings there.
    CopySchema17PagesToVersion(335, versionOf(335), QStringLiteral("pg_RegisterOfShareholders"),
                               QStringLiteral("pg_RegisterOfShareholders2"));
    CopySchema17PagesToVersion(600, versionOf(600), QStringLiteral("pg_InstToDeliverV02"), QStringLiteral("pg_InstToDeliverV02_2"));
}

// Refreshes the categories first, since the rights collected below refer to them by code. Both
// transit codes get three rights, differing in one place: 5RESTR42 belongs to the reports category
// and 4RESTR43 to the instructions category.
void transitRights()
{
    RefreshDocCategoriesFromCatalog({"EDODocFlow", "edoMarvetRegDocFlow", "edoMarvetRegInstructions", "edoMarvetRegReports"});
    // The row is selected from order_codes, so a code that transitCodes had not stored would add
    // nothing here.
    for (const char* code : {"5RESTR42", "4RESTR43"})
        InsertOrKeep(QStringLiteral("insert into doc_type_categories select 'POG', order_type_id from order_codes where order_type_id = %1")
                         .arg(StepLiteral(code)));
    std::vector<TDocTypeRight> rights;
    for (const char* category : {"EDODocFlow", "edoMarvetRegDocFlow", "edoMarvetRegReports"})
        rights.push_back(DocTypeRight(QStringLiteral("TRANZIT"), QStringLiteral("5RESTR42"), QString::fromLatin1(category)));
    for (const char* category : {"EDODocFlow", "edoMarvetRegDocFlow", "edoMarvetRegInstructions"})
        rights.push_back(DocTypeRight(QStringLiteral("TRANZIT"), QStringLiteral("4RESTR43"), QString::fromLatin1(category)));
    // The six rights are gathered in one list and handed over in a single call.
    AddDocTypeRightsTogether(rights);
}

// Supplies both an insert and an update, so that the form ends with version_cr '11' whether or not
// it already has a template row.
void printFormVersion11(int printForm)
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id, version_cr) values (%1, '11')").arg(printForm),
                          QStringLiteral("update rpt_templates set version_cr = '11' where print_form_id = %1").arg(printForm));
}

// A print query of format 3 with the text of its format-2 query.
void storeCopyOfText(const QString& newId, const QString& oldId, const QString& description)
{
    // Creates the new id from the old row, and adds nothing if the old row is missing or the new
    // id exists. The three values are filled in by one arg call, so a percent sign inside one of
    // them is not expanded again.
    ExecuteStatement(QStringLiteral("insert into SQLs (SQL_ID, SQL_STR, DESCRIPTION, SEC_ID) select %1, o.SQL_STR, %3, '' "
                                    "from SQLs o where o.SQL_ID = %2 and not exists (select 1 from SQLs n where n.SQL_ID = %1)")
                         .arg(StepLiteral(newId), StepLiteral(oldId), StepLiteral(description)));
    // Brings an id that already existed up to the old query's text. The exists test matters:
    // without it a missing source would make the subquery yield null and wipe SQL_STR. The
    // description is left alone.
    ExecuteStatement(QStringLiteral("update SQLs set SQL_STR = (select o.SQL_STR from SQLs o where o.SQL_ID = %2) "
                                    "where SQL_ID = %1 and exists (select 1 from SQLs o where o.SQL_ID = %2)")
                         .arg(StepLiteral(newId), StepLiteral(oldId)));
    // Without its format-2 query the id is still made, with the marker of a
    // text not written yet, so that the descriptor can be linked to it.
    StoreSqlText(newId, NotWrittenText());
}

// Builds descriptor 503 on the model of 501. The descriptor and its form link come first, then the
// settings copied from 501, then the template and the nine print queries.
void ownerListFormat3()
{
    printFormVersion11(105);
    InsertInactiveDescriptor(503, QStringLiteral("62"), QStringLiteral("ol_order62"));
    LinkPrintForm(503, 105, QStringLiteral("Y"));
    // Older settings of 503 are deleted before those of 501 are copied, so the copies do not land
    // beside them.
    DeleteOrderDescriptorSettings(503);
    CopyOrderAndSecChecks(501, 503);
    CopyOrderViewsWithEditor(501, 503, QString(), QString());
    StoreXmlTemplate(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("doc_unloader"), 5, QStringLiteral("3"));
    // The lookup goes by XML version "3", the last argument of the call above, and not by the 5
    // that precedes it.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("REGISTER_OF_SHAREHOLDERS"), QStringLiteral("3"), 503);
    // num is both the position of the query in the RPT links and the key for the special case
    // below. An empty from means that there is no earlier query to copy.
    const struct
    {
        int num;
        const char* id;
        const char* from;
        const char* description;
    } queries[] = {
        {1, "rep62_1_v3", "rep62_1_v2", "shhhdin.dbf"}, {2, "rep62_2_v3", "rep62_2_v2", "shhlsin.dbf"},
        {3, "rep62_3_v2", "", ""},                      {4, "rep62_4_v3", "", ""},
        {5, "rep62_5_v3", "rep62_5_v2", "shhemlin.DBF"}, {6, "rep62_6_v3", "rep62_6_v2", "shhsecin.DBF"},
        {7, "rep62_7_v3", "rep62_7_v2", "shhsecit.DBF"}, {8, "rep62_8_v3", "rep62_8_v2", "shhtaxin.DBF"},
        {9, "rep62_9_v3", "rep62_9_v2", "shhtelin.DBF"},
    };
    for (const auto& q : queries) {
        const QString id = QString::fromLatin1(q.id);
        // Query 4 is tested first because its from is empty too, and it would otherwise fall into
        // the last branch with query 3. The other seven copy an earlier text, for example
        // rep62_1_v3 from rep62_1_v2.
        if (q.num == 4)
            UpdateDocSqlFromCatalogOrMarker(id);
        else if (*q.from)
            storeCopyOfText(id, QString::fromLatin1(q.from), QString::fromLatin1(q.description));
        else
            StoreSqlText(id, NotWrittenText());
        AddSqlLink(503, id, QStringLiteral("RPT"), q.num);
    }
}

// Stored with its placeholders unfilled. In order they are the target table, the new DOC_ID, the
// source table and the source DOC_ID. The insert and select lists must name the same columns in
// the same order, because SQL pairs them by position; a new column has to go into both.
const char kCopy35v8[] =
    "insert into %s (DOC_ID, REESTR_COD, OPER_NUM, OPER_DATE, DEP_ACC_C, DEPONENT_C, SEC_C, CLIENT_COD, SENDER_COD, FULL_NAME, "
    "OPER_MARK, SR_ACC_C, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, DOC3_DATE, BASE_ON, SECURITY_C, SEC_PRICE, "
    "CURR_CODE, REESTR_BIC, OPER_MODE, NEED_CVIT, ADD_INFO, security_q, reciv_payment, person_bic, pr_client_code, "
    "pr_client_name, pr_client_bic, pr_client_acc, deponent_bic, security_isin, client_name, client_bic, client_acc, "
    "deal_reference, date_deal, pr_jur_or_ind, sr_acc_type, code_base_transactions) "
    "select %d as DOC_ID, REESTR_COD, OPER_NUM, OPER_DATE, DEP_ACC_C, DEPONENT_C, SEC_C, CLIENT_COD, SENDER_COD, FULL_NAME, "
    "OPER_MARK, SR_ACC_C, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, DOC3_DATE, BASE_ON, SECURITY_C, SEC_PRICE, "
    "CURR_CODE, REESTR_BIC, OPER_MODE, NEED_CVIT, ADD_INFO, security_q, reciv_payment, person_bic, pr_client_code, "
    "pr_client_name, pr_client_bic, pr_client_acc, deponent_bic, security_isin, client_name, client_bic, client_acc, "
    "deal_reference, date_deal, pr_jur_or_ind, sr_acc_type, code_base_transactions from %s where DOC_ID = %d";

// Takes the same four placeholders as the text for order 35, but the column list is its own, with
// the RECV_ columns and notif_reg, so the two texts cannot stand in for each other.
const char kCopy36v8[] =
    "insert into %s (DOC_ID, DEP_ACC_C, DEPONENT_C, SEC_C, CLIENT_COD, REESTR_COD, FULL_NAME, IS_ACCOUNT, RECV_ACC_C, RECV_NAME, "
    "RECV_NUM, RECV_PART, RECV_DATE, RECV_ORGAN, PROMISE_CH, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, "
    "DOC3_DATE, FAX, EMAIL, BASE_ON, SECURITY_C, SEC_PRICE, CURR_CODE, OPER_DATE, REESTR_BIC, OPER_MODE, NEED_CVIT, ADD_INFO, "
    "security_q, pr_jur_or_ind, receiver_code, person_bic, pr_client_code, pr_client_name, pr_client_bic, pr_client_acc, "
    "deponent_bic, security_isin, acc_type, client_name, client_bic, client_acc, deal_reference, date_deal, notif_reg, "
    "code_base_transactions) "
    "select %d as DOC_ID, DEP_ACC_C, DEPONENT_C, SEC_C, CLIENT_COD, REESTR_COD, FULL_NAME, IS_ACCOUNT, RECV_ACC_C, RECV_NAME, "
    "RECV_NUM, RECV_PART, RECV_DATE, RECV_ORGAN, PROMISE_CH, DOC_TYPE, DOC_NUM, DOC_DATE, DOC2_NUM, DOC2_DATE, DOC3_NUM, "
    "DOC3_DATE, FAX, EMAIL, BASE_ON, SECURITY_C, SEC_PRICE, CURR_CODE, OPER_DATE, REESTR_BIC, OPER_MODE, NEED_CVIT, ADD_INFO, "
    "security_q, pr_jur_or_ind, receiver_code, person_bic, pr_client_code, pr_client_name, pr_client_bic, pr_client_acc, "
    "deponent_bic, security_isin, acc_type, client_name, client_bic, client_acc, deal_reference, date_deal, notif_reg, "
    "code_base_transactions from %s where DOC_ID = %d";

// Builds 505 for order 35 from 398 and 504 for order 36 from 400, in matching pairs of calls. Note
// that the descriptor numbers run against the order numbers, and so do the forms: 505 has form 108
// and 504 has form 107.
void orders35And36Version8()
{
    printFormVersion11(108);
    printFormVersion11(107);
    InsertInactiveDescriptor(505, QStringLiteral("35"), QStringLiteral("order35"));
    InsertInactiveDescriptor(504, QStringLiteral("36"), QStringLiteral("order36"));
    LinkPrintForm(505, 108, QStringLiteral("Y"));
    LinkPrintForm(504, 107, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(505);
    DeleteOrderDescriptorSettings(504);
    CopyOrderViewsWithEditor(398, 505, QStringLiteral("35_7"), QStringLiteral("35_8"));
    // Editor names of order 36 run one ahead of its other ids: editor 36_9 goes with xml36_v8 and
    // report36_8.
    CopyOrderViewsWithEditor(400, 504, QStringLiteral("36_8"), QStringLiteral("36_9"));
    StoreXmlTemplate(QStringLiteral("MF035"), LoadScriptResource(QStringLiteral("steps/v112/MF035_8.xml")), 8, QStringLiteral("8"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF035"), QStringLiteral("8"), 505);
    StoreXmlTemplate(QStringLiteral("MF036"), LoadScriptResource(QStringLiteral("steps/v112/MF036_8.xml")), 8, QStringLiteral("8"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF036"), QStringLiteral("8"), 504);
    // The source descriptor is given per row because it is not the same throughout an order: the
    // report links of order 36 come from 347, its XML and copy links from 400.
    const struct
    {
        int desc;
        const char* type;
        int from;
        const char* oldId;
        const char* newId;
        const char* text; // null: not written yet
    } texts[] = {
        {505, "XML", 398, "xml35_v7", "xml35_v8", nullptr},     {504, "XML", 400, "xml36_v7", "xml36_v8", nullptr},
        {505, "RPT", 398, "report35_7", "report35_8", nullptr}, {504, "RPT", 347, "report36_7", "report36_8", nullptr},
        {505, "CPY", 398, "copy35_7", "copy35_8", kCopy35v8},   {504, "CPY", 400, "copy36_7", "copy36_8", kCopy36v8},
    };
    for (const auto& t : texts) {
        // A null text stores the marker instead, which applies to the XML and report rows. The
        // text is stored before the links are copied, so the new id exists when a link refers to
        // it.
        StoreSqlText(QString::fromLatin1(t.newId), t.text ? QString::fromLatin1(t.text) : NotWrittenText());
        CopySqlLinksWithId(t.from, t.desc, QString::fromLatin1(t.type), QString::fromLatin1(t.oldId), QString::fromLatin1(t.newId));
    }
}

} // namespace

// The script runs before the four functions. formatFcdr1301 must precede transitRights, which
// selects the order codes it creates.
ZELT_VERSION_STEP(112)
{
    SetSchemaVersion(QStringLiteral("112"), true);
    ExecuteScript(LoadScriptResource(QStringLiteral("steps/v112/UPDATE_2124A.sql")));
    formatFcdr1301();
    transitRights();
    ownerListFormat3();
    orders35And36Version8();
}
