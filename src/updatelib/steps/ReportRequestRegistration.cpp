/*
 * Stores the XML templates and SQL texts of order 97, its report form, and one template of order
 * 41. The order 97 templates form a tree joined by name: GF097 calls CHANGE_RULES and
 * SWIFT_REPORTS, CHANGE_RULES leads through CHANGE_RULE and ADDRESSES_97 to ADDRESS, and
 * SWIFT_REPORTS leads to SWIFT_REPORT. Only the root GF097 is bound to the descriptor.
 */
#include "updatelib/steps/ReportRequestRegistration.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/RegistrationPatterns.h"

#include <QString>

namespace {

// The descriptor's id, not the order number: bindings and SQL links use 513, while 97 appears only
// in names.
constexpr int kOrder97 = 513;

} // namespace

// A template's name is also written inside its parent's text, so a rename has to be made in both
// places. A row already stored gets only the new text; its xml_version stays as it was.
void WriteOrder97Templates()
{
    StoreXmlTemplate(QStringLiteral("ADDRESS"), QStringLiteral("<address><#email_name tag=e_mail></address>"), 1,
                     QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("GF097"),
                     QStringLiteral("<GF097><#reciv_code><#TEMPLATE name=CHANGE_RULES node=change_rules relationship=child>"
                                    "<#TEMPLATE name=SWIFT_REPORTS node=swift_reports relationship=child></GF097>"),
                     1, QStringLiteral("1"));
    // Follows the store of GF097 because it refers to that row by the name and XML version "1"
    // given there.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("GF097"), QStringLiteral("1"), kOrder97);
    StoreXmlTemplate(QStringLiteral("CHANGE_RULES"),
                     QStringLiteral("<change_rules><#TEMPLATE name=CHANGE_RULE allrecord=FALSE group=order_change_rule_id "
                                    "table=order97_change_rule key=order_change_rule_id countername=order_change_rule_id "
                                    "node=change_rule relationship=child></change_rules>"),
                     1, QStringLiteral("1"));
    // These fields carry no tag, unlike the s_ fields of SWIFT_REPORT, where tag gives the name
    // without the prefix, for example s_priority as priority. The backslashes around the filter
    // belong to C++; the stored text has plain quotes.
    StoreXmlTemplate(QStringLiteral("CHANGE_RULE"),
                     QStringLiteral("<change_rule><#priority><#prolong><#depo_acc_c><#sec_c><#direction><#report_group>"
                                    "<#report_type><#instr_type><#oper_type><#reciv_new><#send_mode>"
                                    "<#TEMPLATE name=ADDRESSES_97 node=addresses relationship=child filter=\"email_id!=\">"
                                    "<#reciv_bic><#no_encrypt></change_rule>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("ADDRESSES_97"),
                     QStringLiteral("<addresses><#TEMPLATE name=ADDRESS allrecord=TRUE group=email_id table=order_emails "
                                    "key=email_id countername=email_id node=address relationship=child allkeys=TRUE>"
                                    "</addresses>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("SWIFT_REPORTS"),
                     QStringLiteral("<swift_reports><#TEMPLATE name=SWIFT_REPORT group=order_swift_report_id "
                                    "table=order97_swift_report node=swift_report relationship=child "
                                    "key=order_swift_report_id countername=order_swift_report_id></swift_reports>"),
                     1, QStringLiteral("1"));
    StoreXmlTemplate(QStringLiteral("SWIFT_REPORT"),
                     QStringLiteral("<swift_report><#s_priority tag=priority><#s_prolong tag=prolong>"
                                    "<#s_depo_acc_c tag=depo_acc_c><#s_sec_c tag=sec_c><#s_direction tag=direction>"
                                    "<#s_report_type tag=report_type><#s_instr_type tag=instr_type>"
                                    "<#s_swift_type tag=swift_type><#s_oper_type tag=oper_type>"
                                    "<#s_sabst_swift_type tag=sabst_swift_type></swift_report>"),
                     1, QStringLiteral("1"));
}

void WriteOrder97SqlTexts()
{
    LinkCatalogSql(kOrder97, QStringLiteral("xml97_v1"), QStringLiteral("XML"), 0);
    LinkCatalogSql(kOrder97, QStringLiteral("report97_v1"), QStringLiteral("RPT"), 0);
    // Number 1 lets this text stand beside report97_v1 under the same type RPT, which already uses
    // number 0.
    LinkCatalogSql(kOrder97, QStringLiteral("report97_v1+"), QStringLiteral("RPT"), 1);
    LinkCatalogSql(kOrder97, QStringLiteral("copy97_v1"), QStringLiteral("CPY"), 0);
}

void AddOrder97ReportForm()
{
    AddTerminalReportForm(QStringLiteral("GS097"));
}

void WriteOrder41Format5Template()
{
    // The row is looked up by the name and template version 5, so rows of that name with other
    // versions are untouched. The text calls ADDRESSES, not ADDRESSES_97, so edits to the address
    // list of order 97 do not reach it.
    StoreXmlTemplate(QStringLiteral("IF444_41_5"),
                     QStringLiteral("<IF444><#rep_form><#sec_list><#full tag=type_form><#reciv_bik><#TEMPLATE name=ADDRESSES "
                                    "node=addresses relationship=CHILD><#on_finish><#period><#start_date type=DATE><#end_date "
                                    "type=DATE><#depo_acc_c><#section_c tag=sec_c><#security_c><#make_trans tag=make_transf>"
                                    "<#incl_bal></IF444>"),
                     5, QStringLiteral("5"));
}
