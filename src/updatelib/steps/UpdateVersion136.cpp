// Version 136: the XSLT print of orders 10, 18, 20 and 30, order 94, the trade
// repository's format 4.0, the administrator journal, the status
// CANCELLATION and column fixes.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/RepozitDocuments.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/IsoCorporateActionTables.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/VersionStepRows.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace {

// Brings the schema to 136, mostly by registering print forms, order 94, a new repository schema
// and the administrator journal. The XSLT prints are driven by a table of the type below, whose
// entries tie one form, template and statement to several descriptors; XsltPrintForms applies them
// to the descriptors the database has. The prints name the header and bottom fragments that step
// 135 stores. The step at the end runs the parts in order and repeats some scripts of earlier
// steps, which therefore have to bear running twice.
struct PrintForm
{
    int printFormId;
    const char* templateName;
    // Serves as the template's number and, turned into text, as its XML version, so storing and
    // binding cannot drift apart.
    int version;
    const char* sqlId;
    // An initializer_list only refers to its elements. They live as long as the static table they
    // are written in; an entry filled from a temporary list elsewhere would be left dangling.
    std::initializer_list<std::pair<int, int>> descriptors; // descriptor, former print form
    const char* text;
};

// Moves eleven descriptors of orders 10, 18, 20 and 30 to XSLT print forms. Form ids and
// descriptor ids are separate numberings that overlap in the table: 159, 160 and 161 occur as
// forms and also as descriptors of order 18. In {159, 126}, descriptor 159 leaves form 126 for
// form 156.
void XsltPrintForms()
{
    static const PrintForm forms[] = {
        {159, "MF020_print_1", 3, "report20_3", {{184, 138}, {185, 138}},
         "<#TEMPLATE name=ORDER_HEADER_XSLT><MF020><#section_id><#dep_acc_c><#deponent_c><#deponent_name><#sec_c>"
         "<#sec_type_name><#cor_sec_c tag=corr_sec_c><#corr_sec_type_name><#corr_sec_id><#TEMPLATE name=SECURITIES "
         "node=securities relationship=CHILD><#base_on tag=based_on><#based_numb><#based_date type=DATE><#auto_borr>"
         "</MF020><#TEMPLATE name=ORDER_BOTTOM_XSLT>"},
        {156, "MF018_print_1", 5, "report18_3", {{188, 139}, {186, 139}, {159, 126}, {160, 127}, {161, 128}},
         "<#TEMPLATE name=ORDER_HEADER_XSLT><MF018><#section_id><#deponent_c><#deponent_name><#dep_acc_c><#sec_c>"
         "<#con_code><#con_name><#con_acc_c><#con_sec_c><#corr_sec_id><#obligation_type><#obligation_type_name>"
         "<#exposure_num><#termntn_dt type=DATE><#termntn_flag><#repo_rate><#threshold><#elig_type><#TEMPLATE "
         "name=SECURITIES18 node=securities relationship=child><#add_info></MF018><#TEMPLATE name=ORDER_BOTTOM_XSLT>"},
        {160, "MF030_print_1", 1, "report10", {{8, 14}},
         "<#TEMPLATE name=ORDER_HEADER_XSLT><MF030><#dep_acc_c><#deponent_c><#deponent_name><#sec_c><#TEMPLATE "
         "name=SECURITIES node=securities relationship=CHILD><#base_on tag=based_on><#based_numb><#based_date "
         "type=DATE></MF030><#TEMPLATE name=ORDER_BOTTOM_XSLT>"},
        {161, "MF010_print_1", 6, "report10_5", {{179, 136}, {180, 136}, {181, 136}},
         "<#TEMPLATE name=ORDER_HEADER_XSLT><MF010><#section_id><#dep_acc_c><#dep_acc_name><#sec_c><#deponent_c>"
         "<#sell_name><#sell_bic><#sell_acc><#decu_name><#decu_bic><#decu_acc><#corr_sec_id><#cor_acc_c "
         "tag=corr_acc_c><#corr_acc_name><#cor_sec_c tag=corr_sec_c><#corr_code><#loro_acc_c tag=corr_depon_acc_c>"
         "<#buyr_name><#buyr_bic><#buyr_acc><#recu_name><#recu_bic><#recu_acc><#base_on tag=based_on><#based_numb>"
         "<#based_date type=DATE><#TEMPLATE name=SECURITIES10 node=securities relationship=CHILD><#pack_num "
         "tag=pack_reference><#order_num_pack tag=pack_order_num><#order_count_pack tag=pack_order_count>"
         "<#deal_reference><#date_deal type=DATE><#auto_borr><#promise_ch><#TEMPLATE name=ORD_STAT table=orders>"
         "<#add_info></MF010><#TEMPLATE name=ORDER_BOTTOM_XSLT><#TEMPLATE name=GF034_XSLT node=GF034 "
         "relationship=SIBLING>"},
    };
    // The formats this database has, read once: the registration adds and
    // removes no descriptor.
    QStringList listed;
    // Joins the ids of all entries into one list for a single query. The table must keep at least
    // one descriptor, since "in ()" with nothing inside is not valid SQL.
    for (const PrintForm& f : forms)
        for (const auto& [desc, former] : f.descriptors)
            listed << QString::number(desc);
    // The ids are gathered in full and the query closed before the loop below starts issuing
    // statements of its own.
    QSet<int> present;
    QSqlQuery& q = OpenQuery(QStringLiteral("select order_desc_id from order_descriptors where order_desc_id in (%1)")
                                 .arg(listed.join(QStringLiteral(", "))));
    while (q.next())
        present.insert(q.value(0).toInt());
    CloseQuery();
    // The form, template and statement are written for each entry even when none of its
    // descriptors is present; only the links depend on the descriptor.
    for (const PrintForm& f : forms) {
        const QString name = QString::fromLatin1(f.templateName);
        const QString sqlId = QString::fromLatin1(f.sqlId);
        AnnouncePrintForm(f.printFormId);
        StoreXmlTemplate(name, QString::fromLatin1(f.text), f.version, QString::number(f.version));
        UpdateDocSqlFromCatalogOrMarker(sqlId);
        for (const auto& [desc, former] : f.descriptors) {
            // A format this database never had gets no links.
            if (!present.contains(desc))
                continue;
            LinkPrintForm(desc, f.printFormId, QStringLiteral("Y"));
            LinkSqlAsType(desc, sqlId, QStringLiteral("X_P"));
            SetDescriptorXmlPrintTemplate(name, QString::number(f.version), desc);
            // The former form is switched off after the new one is linked, with its link marked
            // inactive. In the first entry, descriptor 184 goes from form 138 to 159.
            SetPrintFormLinkInactive(desc, former);
        }
    }
    // Written out by hand because this template also carries a sql_id, which the StoreXmlTemplate
    // calls here do not pass. An existing version 1 gets both its text and its sql_id renewed.
    // MF010_print_1 names this template after its bottom fragment.
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version, "
                       "sql_id) values ('GF034_XSLT', '<GF034><#TEMPLATE name=GF034_ENCUM_TYPES node=encum_types "
                       "relationship=CHILD></GF034>', 1, '1', 'rpt_enc_1')"),
        QStringLiteral("update xml_templates set xml_template = '<GF034><#TEMPLATE name=GF034_ENCUM_TYPES "
                       "node=encum_types relationship=CHILD></GF034>', sql_id = 'rpt_enc_1' where xml_template_name = "
                       "'GF034_XSLT' and xml_template_version = 1"));
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rpt_enc_1"));
}

// Registers order 94 from its code to its report form, on descriptor 168. It has two separate
// outputs: the exchange XML under AF094 and the XSLT print under AF094_print_1, which takes its
// data from repxml94_1.
void Order94()
{
    RunStepScript(QStringLiteral("v136/UPDATE_3673.sql"));
    AddOrderCodeRow(QStringLiteral("94"),
                    QStringLiteral("Определение перечня разделов счетов депо для раскрытия инф-ии"),
                    QStringLiteral("ORDER"), 1, 1, 90, false, QStringLiteral("N"));
    AddOrderDescriptorRow(168, QStringLiteral("94"), QStringLiteral("order94"), 0, false);
    AnnouncePrintForm(150);
    LinkPrintForm(168, 150, QStringLiteral("Y"));
    DeleteOrderDescriptorSettings(168);
    AddStandardOrderViews(168, QStringLiteral("94_1"));
    InsertCatalogSqlLink(168, QStringLiteral("repxml94_1"), QStringLiteral("X_P"), 0);

    // The order's XML comes from its format converter.
    StoreXmlTemplate(QStringLiteral("AF094"), QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF094"), QStringLiteral("1"), 168);
    // The account templates are nested in four levels: the list, one account, its sections, one
    // section. The list repeats over order94_depo_account, and the sections over
    // order94_depo_account_section.
    StoreXmlTemplate(QStringLiteral("AF094DEPOACCOUNTS"),
                     QStringLiteral("<#TEMPLATE name=AF094DEPOACCOUNT allrecord=FALSE group=depo_account_id "
                                    "table=order94_depo_account key=depo_account_id "
                                    "countername=order94_account_id node=depo_account relationship=CHILD>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("AF094DEPOACCOUNT"),
                     QStringLiteral("<depo_accounts><#all_depo_acc_c><#dep_acc_c><#all_sec_c><#TEMPLATE "
                                    "name=AF094DEPOACCOUNTSECTIONS node=section_codes relationship=CHILD>"
                                    "</depo_accounts>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("AF094DEPOACCOUNTSECTIONS"),
                     QStringLiteral("<section_codes><#TEMPLATE name=AF094DEPOACCOUNTSECTION allrecord=TRUE "
                                    "table=order94_depo_account_section key=depo_account_section_id "
                                    "countername=order94_account_section_id allkeys=TRUE node=section_code "
                                    "relationship=CHILD></section_codes>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("AF094DEPOACCOUNTSECTION"), QStringLiteral("<section_code><#sec_c></section_code>"),
                     1, QStringLiteral("1"));
    // The print body reaches the account templates by name. AF094 itself holds only doc_unloader,
    // so here these templates are used by the print alone.
    StoreXmlTemplate(QStringLiteral("AF094_print_1"),
                     QStringLiteral("<#TEMPLATE name=ORDER_HEADER_XSLT><AF094><#deponent_c><#deponent_name>"
                                    "<#oper_type><#oper_type_name><#TEMPLATE name=AF094DEPOACCOUNTS "
                                    "node=depo_accounts relationship=CHILD></AF094><#TEMPLATE "
                                    "name=ORDER_BOTTOM_XSLT>"),
                     1, QStringLiteral("1"));
    SetDescriptorXmlPrintTemplate(QStringLiteral("AF094_print_1"), QStringLiteral("1"), 168);

    RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), QStringLiteral("94"), QStringLiteral("kvbOrders"));
    RegisterDocTypeCodeInCategory(QStringLiteral("REPORT"), QStringLiteral("AS094"), QStringLiteral("kvbReports"));
    AddTerminalReportForm(QStringLiteral("AS094"));
}

// Gives the rec_id of a permission, or a null QVariant when the code is not found, so the caller
// can tell a missing row from an id. The value is copied out before the query is closed.
QVariant PermissionId(const QString& code)
{
    QSqlQuery& q = OpenQuery(QStringLiteral("select rec_id from s_permissions where code = %1").arg(StepLiteral(code)));
    const QVariant id = q.next() ? q.value(0) : QVariant();
    CloseQuery();
    return id;
}

// Adds the right to view the journal and grants it to two groups. If the code already exists the
// function returns at once and leaves the grants as well, so a grant that an administrator has
// withdrawn does not come back on a repeated run.
void JournalViewPermission()
{
    if (!PermissionId(QStringLiteral("ADMACTVIEW")).isNull())
        return;
    const QVariant parent = PermissionId(QStringLiteral("rootAdministration"));
    // The insert is opened as a query because "returning" hands back the new rec_id, which the
    // grants below need. The three texts go into one arg call, so a percent sign in one of them is
    // not taken for a marker. If rootAdministration is missing, the parent is written as null.
    QSqlQuery& q = OpenQuery(
        QStringLiteral("insert into s_permissions (code, name, description, parent_id, sort_order) values ('ADMACTVIEW', "
                       "%1, %2, %3, 10) returning rec_id")
            .arg(StepLiteral("Просмотр журнала административных действий"),
                 StepLiteral("Разрешение на просмотр журнала административных действий"),
                 parent.isNull() ? QStringLiteral("null") : QString::number(parent.toLongLong())));
    const qlonglong id = q.next() ? q.value(0).toLongLong() : 0;
    CloseQuery();
    // One grant is made for each matching group, with the user left null. A group the database
    // does not have simply yields no row.
    ExecuteStatement(QStringLiteral("insert into s_perm_items (relation_kind, user_id, group_id, permission_id) "
                                    "select 1, null, g.group_id, %1 from s_groups g where g.group_name in (%2, %3)")
                         .arg(id)
                         .arg(StepLiteral("Все разрешения"), StepLiteral("Администраторы")));
}

void AdministratorJournal()
{
    RunStepScript(QStringLiteral("v136/UPDATE_3859.sql"));
    JournalViewPermission();
    // The table is emptied before the script fills it again, so the strings of an earlier run are
    // not left beside the new ones. Rows added by hand are lost too.
    ExecuteStatement(QStringLiteral("truncate table adm_actions_strings"));
    RunStepScript(QStringLiteral("v136/adm_actions_strings.sql"));
}

// The status row is written before the row that allows it for the document type ORDER, since the
// second names the first. Both inserts come without an update, so there is nothing to change on
// rows already present.
void CancellationStatus()
{
    ExecuteInsertOrUpdate(QStringLiteral("insert into doc_status (doc_status, description, filtered) values "
                                         "('CANCELLATION', %1, 1)")
                              .arg(StepLiteral("Запрос на отмену")),
                          QString());
    ExecuteInsertOrUpdate(
        QStringLiteral("insert into doc_type2status (doc_type, doc_status) values ('ORDER', 'CANCELLATION')"), QString());
    RunStepScript(QStringLiteral("v136/UPDATE_3780.sql"));
}

} // namespace

ZELT_VERSION_STEP(136)
{
    SetSchemaVersion(QStringLiteral("136"), true);
    XsltPrintForms();
    Order94();
    RegisterXmlSchemaVersion(39, 38, QStringLiteral("REPOZIT2"), QStringLiteral("4.0"), 208);
    // Uses the schema id 39 and the number 208 from the registration just above; the schema has to
    // be there first, and the two calls must be changed together.
    RegisterRepozitMessageSet6(39, 208, 1337);
    RunStepScript(QStringLiteral("v136/UPDATE_3784.sql"));
    AdministratorJournal();
    CancellationStatus();
    // Step 135.2 runs this same script, so a database that goes through both steps gets it twice.
    RunIsoCorporateActionScript();
    RunStepScript(QStringLiteral("v136/FIX_109767.sql"));
    WidenColumnNullable(QStringLiteral("order_doc_bases"), QStringLiteral("doc_name"), 210);
    WidenColumnNullable(QStringLiteral("order36"), QStringLiteral("notif_reg"), 12);
    // The reference book of the execution-date right, again (guarded).
    RunStepScript(QStringLiteral("v135/UPDATE_4114.sql"));
}
