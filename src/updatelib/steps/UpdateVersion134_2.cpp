// Version 134.2: the interest-rate terms of order 19 (base rate, spread and
// method of calculation) with their reference books, and the formats 19/4 and
// 19/5 that carry them.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// Registers two formats of order 19 that share nearly all their rows: descriptor 236 for 19/4 and
// 237 for 19/5. The step walks the same two-entry table for descriptors, print form links, views,
// SQL links and the XML template, so the pair stays alike. What both share, such as print form 157
// or a catalog statement, is written once, ahead of the calls that link it to each descriptor. The
// text below is stored late in the step as version 6 of MF190 and then bound to both.
const char Mf190v6[] =
    R"(<MF190><#section_id><#dep_acc_c><#sec_c><#corr_sec_id><#corr_acc_c><#corr_sec_c><#deal_num><#deal_date type=DATE><#place_of_trade><#con_code><#reserv_money><#deal_type><#clr_client_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info><#obligation_type><#exposure_num><#termntn_dt type=DATE><#annu_rate type=NUMBER><#base_rate><#spread_rate type=NUMBER><#int_meth><#threshold type=NUMBER><#without_suo><#shift_term_dt><#keep_bad_sec><#income_refund_code tag=return_var><#reuse><#economic_activity_code tag=ved><#pack_reference><#pack_order_num><#pack_order_count><#TEMPLATE name=ORD_STAT table=orders><#TEMPLATE name=DOCUMENTS19 node=documents relationship=CHILD><#TEMPLATE name=SECURITIES19 node=securities relationship=child></MF190>)";

} // namespace

ZELT_VERSION_STEP(134, 2)
{
    SetSchemaVersion(QStringLiteral("134.2"), true);
    RunStepScript(QStringLiteral("v134/UPDATE_3936.sql"));
    const std::pair<int, const char*> formats[] = {{236, "19/4"}, {237, "19/5"}};
    for (const auto& [desc, type] : formats)
        AddOrderDescriptorRow(desc, QString::fromLatin1(type), QStringLiteral("order19"), 0, false);
    UpsertPrintFormVersion(157, QStringLiteral("11"));
    for (const auto& [desc, type] : formats)
        LinkPrintForm(desc, 157, QStringLiteral("Y"));
    // Old settings are cleared before the new views are added; the other way round, the clearing
    // could remove them again.
    for (const auto& [desc, type] : formats) {
        DeleteOrderDescriptorSettings(desc);
        AddStandardOrderViews(desc, QStringLiteral("194_3"));
        AddMatchingOrderView(desc, 5);
    }
    const char* const sqls[][2] = {{"xml190_3", "XML"}, {"report190_3", "RPT"}, {"copy190_3", "CPY"}};
    // Three statements for two descriptors give six links: xml190_3, for example, is linked as XML
    // to 236 and to 237.
    for (const auto& sql : sqls) {
        UpdateDocSqlFromCatalogOrMarker(QString::fromLatin1(sql[0]));
        for (const auto& [desc, type] : formats)
            InsertSqlLink(desc, QString::fromLatin1(sql[0]), QString::fromLatin1(sql[1]), 0);
    }
    StoreXmlTemplate(QStringLiteral("MF190"), QString::fromUtf8(Mf190v6), 6, QStringLiteral("6"));
    for (const auto& [desc, type] : formats)
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("6"), desc);
}
