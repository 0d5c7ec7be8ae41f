// Version 133: the reference books of order 19 (economic activity, variants of
// the income-tax refund), new fields of voting instructions, securities and
// corporate actions, the lock kinds of the background exchange, order 26 (the
// transfer with confirmation) and the report variant "K" of requests 40 and 41.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/ReportFormatRows.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Format 5 of the MF190 body, bound by order19Refunds to descriptors 197 and 198. Two fields carry
// a tag that differs from their own name: income_refund_code has return_var and
// economic_activity_code has ved. ORD_STAT, DOCUMENTS19 and SECURITIES19 are referred to by name
// only, so renaming one of them means changing this text as well.
const char Mf190v5[] =
    R"(<MF190><#section_id><#dep_acc_c><#sec_c><#corr_sec_id><#corr_acc_c><#corr_sec_c><#deal_num><#deal_date type=DATE><#place_of_trade><#con_code><#reserv_money><#deal_type><#clr_client_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info><#obligation_type><#exposure_num><#termntn_dt type=DATE><#cash_curr><#cash_amount type=NUMBER><#annu_rate type=NUMBER><#threshold type=NUMBER><#without_suo><#shift_term_dt><#keep_bad_sec><#income_refund_code tag=return_var><#reuse><#economic_activity_code tag=ved><#pack_reference><#pack_order_num><#pack_order_count><#TEMPLATE name=ORD_STAT table=orders><#TEMPLATE name=DOCUMENTS19 node=documents relationship=CHILD><#TEMPLATE name=SECURITIES19 node=securities relationship=child></MF190>)";

// Orders 19/4 and 19/5 of format 2 carry the refund variant, the re-use flag
// and the client's economic activity.
void order19Refunds()
{
    // Each pair holds a statement's catalogue name and the type it is linked under. The texts are
    // shared by both descriptors, so they are refreshed once, in a loop of their own, and then
    // linked per descriptor: three texts for two descriptors make six links.
    const char* const sqls[][2] = {{"xml190_2", "XML"}, {"report190_2", "RPT"}, {"copy190_2", "CPY"}};
    for (const auto& sql : sqls)
        UpdateDocSqlFromCatalogOrMarker(QString::fromLatin1(sql[0]));
    for (int desc : {197, 198}) {
        // Clearing comes before the views and links of the same descriptor are written, so that
        // they are built anew; moving it below them would put the new rows at risk.
        DeleteOrderDescriptorSettings(desc);
        AddStandardOrderViews(desc, QStringLiteral("194_2"));
        AddMatchingOrderView(desc, 5);
        for (const auto& sql : sqls)
            InsertSqlLink(desc, QString::fromLatin1(sql[0]), QString::fromLatin1(sql[1]), 0);
    }
    // One stored template serves both descriptors. It is stored before the loop that binds it, and
    // the "5" here must match the "5" in that loop.
    StoreXmlTemplate(QStringLiteral("MF190"), QString::fromUtf8(Mf190v5), 5, QStringLiteral("5"));
    for (int desc : {197, 198})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("5"), desc);
}

void securities()
{
    // Runs before the two length changes, so these work on the securities table as the script
    // leaves it.
    RunStepScript(QStringLiteral("v133/UPDATE_3585.sql"));
    // Widened in place (with the views built on them); a longer column stays.
    SetNVarCharColumnLength(QStringLiteral("securities"), QStringLiteral("short_name"), 35, true);
    SetNVarCharColumnLength(QStringLiteral("securities"), QStringLiteral("state_regi"), 35, true);
}

// Sets up descriptors 217 (code 26) and 218 (code 26/1) in the same way: both get the same name,
// views, three SQL texts and templates, and differ only in number and code. The report MS026 is
// registered once for the two.
void order26()
{
    RunStepScript(QStringLiteral("v133/UPDATE_3782.sql"));
    const std::pair<int, const char*> variants[] = {{217, "26"}, {218, "26/1"}};
    for (const auto& [desc, code] : variants) {
        const QString type = QString::fromLatin1(code);
        // A new code starts with in_use 'N'. StepLiteral supplies the quotes, so %1 and %2 stand
        // bare here, unlike 'ORDER'.
        InsertOrKeep(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, hde_def_period, "
                                    "hde_max_period, in_use) values (%1, %2, 1, 'ORDER', 1, 90, 'N')")
                         .arg(StepLiteral(type), StepLiteral("Перевод с подтверждением")));
        AddOrderDescriptorRow(desc, type, QStringLiteral("order26"), 0, false);
        // Comes before the rpt_rel_od row that refers to form 153. The call does not depend on
        // desc, so the second pass asks for the same version again.
        AddPrintFormVersion(153, QStringLiteral("11"));
        InsertOrKeep(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (%1, 153, 'Y')")
                         .arg(desc));
        DeleteOrderDescriptorSettings(desc);
        AddStandardOrderViews(desc, QStringLiteral("26_1"));
        InsertCatalogSqlLink(desc, QStringLiteral("xml26_1"), QStringLiteral("XML"), 0);
        InsertCatalogSqlLink(desc, QStringLiteral("report26_1"), QStringLiteral("RPT"), 0);
        InsertCatalogSqlLink(desc, QStringLiteral("copy26_1"), QStringLiteral("CPY"), 0);
        // The three templates nest by name: MF026 calls SECURITIES26, which calls SECURITY26 for
        // the order26_sec rows found by order26_sec_id. None of the texts depends on desc, so the
        // second pass stores the same ones again.
        StoreXmlTemplate(
            QStringLiteral("MF026"),
            QStringLiteral("<MF026><#section_id><#dep_acc_c><#sec_c><#deponent_c><#corr_sec_id><#corr_acc_c>"
                           "<#corr_sec_c><#corr_code><#based_on><#based_numb><#based_date type=DATE><#TEMPLATE "
                           "name=SECURITIES26 node=securities relationship=CHILD><#deal_reference><#date_deal "
                           "type=DATE><#add_info></MF026>"),
            1, QStringLiteral("1"));
        StoreXmlTemplate(
            QStringLiteral("SECURITIES26"),
            QStringLiteral("<securities><#TEMPLATE name=SECURITY26 group=order26_sec_id table=order26_sec "
                           "key=order26_sec_id countername=order26_sec_id node=security relationship=CHILD>"
                           "</securities>"),
            1, QStringLiteral("1"));
        StoreXmlTemplate(
            QStringLiteral("SECURITY26"),
            QStringLiteral("<security><#security_c><#security_q type=NUMBER_BCD><#security_isin></security>"), 1,
            QStringLiteral("1"));
        // Only the outer template is bound to the descriptor; the inner two are reached through
        // the names in its text.
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF026"), QStringLiteral("1"), desc);
        RegisterDocTypeCodeInCategory(QStringLiteral("ORDER"), type, QStringLiteral("kvbOrders"));
        // MS026 belongs to no single variant, so one pass is enough to register it.
        if (desc == 217) {
            RegisterDocTypeCodeInCategory(QStringLiteral("REPORT"), QStringLiteral("MS026"),
                                          QStringLiteral("kvbReports"));
            AddTerminalReportForm(QStringLiteral("MS026"));
        }
    }
}

// The report variant "K" of the information requests 40 and 41: its form, the
// check that asks for it, and its report among the terminal's.
void requestVariantK()
{
    // One request's data for variant K. The order type keys the o_rep_forms row and the descriptor
    // number keys the order_checks row, so both must mean the same order: "40" goes with 193 and
    // "41" with 194.
    struct Request {
        const char* orderType;
        int desc;
        const char* description;
        const char* report;
    };
    const Request requests[] = {{"40", 193, "Об остатках на субсчетах депо", "IS40K"},
                                {"41", 194, "Об операциях по субсчетам депо", "IS41K"}};
    for (const Request& r : requests) {
        const QString type = StepLiteral(r.orderType);
        // The guard compares rep_form and order_type but not version, so a K form of any version
        // stops the insert and keeps its description. Both values go into one arg call, which
        // fills %1 in its two places and never searches the inserted text for further markers.
        ExecuteStatement(QStringLiteral("insert into o_rep_forms (rep_form, order_type, version, description) select 'K', %1, 1, "
                                        "%2 where not exists (select 1 from o_rep_forms where rep_form = 'K' and order_type = %1)")
                             .arg(type, StepLiteral(r.description)));
        // Here the guard looks at the descriptor and the variant, not at Field_Name: if 193
        // already has any K check, no REP_FORM check is added.
        ExecuteStatement(QStringLiteral("insert into order_checks (order_desc_id, Variant, Field_Name, Required, Length, Caption, "
                                        "check_type) select %1, 'K', 'REP_FORM', 'Y', 0, %2, null where not exists (select 1 "
                                        "from order_checks where order_desc_id = %1 and Variant = 'K')")
                             .arg(r.desc)
                             .arg(StepLiteral("Вид запроса")));
        AddTerminalReportForm(QString::fromLatin1(r.report));
    }
}

} // namespace

// Runs the scripts and the helpers above in a fixed sequence; order19Refunds, securities and
// order26 each bring their own tables' rows up to date between the shared scripts. Keep the
// sequence when adding a step, since a helper may rely on columns or tables from a script that ran
// before it.
ZELT_VERSION_STEP(133)
{
    SetSchemaVersion(QStringLiteral("133"), true);
    RunStepScript(QStringLiteral("v133/UPDATE_3796.sql"));
    order19Refunds();
    RunStepScript(QStringLiteral("v133/UPDATE_3960.sql"));
    securities();
    RunStepScript(QStringLiteral("v133/UPDATE_2897.sql"));
    RunStepScript(QStringLiteral("v133/UPDATE_4075.sql"));
    order26();
    requestVariantK();
    RunStepScript(QStringLiteral("v133/FIX_60788.sql"));
    // Refreshes only the statement's text; unlike in order19Refunds, no descriptor link is written
    // with it.
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml07_3"));
    // The two K reports get their category here, after requestVariantK has added their terminal
    // forms; order26 does the same for MS026 itself.
    RegisterDocTypeCodeInCategory(QStringLiteral("REPORT"), QStringLiteral("IS40K"), QStringLiteral("kvbReports"));
    RegisterDocTypeCodeInCategory(QStringLiteral("REPORT"), QStringLiteral("IS41K"), QStringLiteral("kvbReports"));
}
