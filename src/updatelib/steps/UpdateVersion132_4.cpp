// Version 132.4: the section identifiers of sections and securities orders, and
// a new format version of every order whose XML now carries them; order 97
// keeps only its print texts, and request 41 loses its report form 3.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CatalogStatementOrMarker.h"
#include "updatelib/steps/DescriptorLinkRows.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSet>

namespace {

// Registers new format versions of orders from tables of data: a format row becomes a descriptor
// with its print form, views, checks, SQL links and XML template. Template texts sit in one list
// and are looked up by name and version, while a shared SqlRefresh keeps a catalog text from being
// refreshed twice. Requests 40 and 41 then pass through a further print stage, and order 97 is
// rebuilt separately. Later rows reuse templates and print forms written by earlier ones, so the
// order of the rows matters.
struct Template_v132_4 {
    const char* name;
    int version;
    const char* text;
};

// The templates of the new format versions, written before the first
// descriptor that is bound to them.
const Template_v132_4 Templates[] = {
    {"MF010", 6,
     R"(<MF010><#section_id><#dep_acc_c><#sec_c><#deponent_c><#sell_name><#sell_bic><#sell_acc><#decu_name><#decu_bic><#decu_acc><#corr_sec_id><#cor_acc_c tag=corr_acc_c><#cor_sec_c tag=corr_sec_c><#corr_code><#loro_acc_c tag=corr_depon_acc_c><#buyr_name><#buyr_bic><#buyr_acc><#recu_name><#recu_bic><#recu_acc><#base_on tag=based_on><#based_numb><#based_date type=DATE><#TEMPLATE name=SECURITIES10 node=securities relationship=CHILD><#pack_num tag=pack_reference><#order_num_pack tag=pack_order_num><#order_count_pack tag=pack_order_count><#deal_reference><#date_deal type=DATE><#auto_borr><#promise_ch><#TEMPLATE name=ORD_STAT table=orders><#add_info></MF010><#TEMPLATE name=GF034 node=GF034 relationship=SIBLING>)"},
    {"MF170", 6,
     R"(<MF170><#section_id><#dep_acc_c><#sec_c><#corr_sec_id><#cor_acc_c tag=corr_acc_c><#cor_sec_c tag=corr_sec_c><#deal_num><#deal_date type=DATE><#con_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info><#base_on tag=based_on><#block_securities><#TEMPLATE name=SECURITIES_170 filter="SEC_DIR==N" node=securities relationship=CHILD><#pack_num tag=pack_reference><#order_num_pack tag=pack_order_num><#order_count_pack tag=pack_order_count><#auto_borr></MF170><#TEMPLATE name=AA017 filter="SUM_CREDIT!=" node=AA017 relationship=SIBLING>)"},
    {"MF018", 5,
     R"(<MF018><#section_id><#deponent_c><#dep_acc_c><#sec_c><#con_code><#con_acc_c><#con_sec_c><#corr_sec_id><#obligation_type><#exposure_num><#termntn_dt type=DATE><#termntn_flag><#repo_rate type=NUMBER><#threshold type=NUMBER><#elig_type><#TEMPLATE name=SECURITIES18 node=securities relationship=child><#add_info></MF018>)"},
    {"SECURITY18", 5,
     R"(<security><#sec_code tag=security_c><#field_value tag=in_out><#quantity tag=security_q type=NUMBER_BCD><#sec_section_id tag=section_id><#depo_acc_c tag=dep_acc_c><#section_code tag=sec_c><#sec_exposure_num tag=exposure_num></security>)"},
    {"MF18M", 3, R"(<MF18M><#deponent_c><#TEMPLATE name=MARK18M node=mark relationship=child></MF18M>)"},
    {"MARKUP18M", 3,
     R"(<markup><#TEMPLATE name=AGRS18M node=agrs relationship=CHILD><#acc_code><#section_code><#mark_section_id tag=section_id><#security_code><#quantity1 type=NUMBER><#priority type=NUMBER><#mark_type><#rule replaceval=1=Y;0=N;=><#acc_delivery><#sec_delivery><#mark_corr_sec_id tag=corr_sec_id></markup>)"},
    {"MF18P", 2, "doc_unloader"},
    {"MF190", 5,
     R"(<MF190><#section_id><#dep_acc_c><#sec_c><#corr_sec_id><#corr_acc_c><#corr_sec_c><#deal_num><#deal_date type=DATE><#place_of_trade><#con_code><#reserv_money><#deal_type><#clr_client_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info><#obligation_type><#exposure_num><#termntn_dt type=DATE><#cash_curr><#cash_amount><#annu_rate type=NUMBER><#threshold><#without_suo><#shift_term_dt><#keep_bad_sec><#pack_reference><#pack_order_num><#pack_order_count><#TEMPLATE name=ORD_STAT table=orders><#TEMPLATE name=DOCUMENTS19 node=documents relationship=CHILD><#TEMPLATE name=SECURITIES19 node=securities relationship=child></MF190>)"},
    {"MF020", 3,
     R"(<MF020><#section_id><#dep_acc_c><#deponent_c><#sec_c><#cor_sec_c tag=corr_sec_c><#corr_sec_id><#TEMPLATE name=SECURITIES node=securities relationship=CHILD><#base_on tag=based_on><#based_numb><#based_date type=DATE><#auto_borr></MF020>)"},
    {"MF035", 10,
     R"(<MF035><#code_base_transactions><#name_base_transactions tag=narrative><#deponent_c><#section_id><#dep_acc_c><#sec_c><#client_cod><#client_name><#client_bic><#client_acc><#reestr_cod><#reestr_bic><#sender_cod><#full_name><#person_bic><#sr_acc_c><#sr_acc_type><#pr_jur_or_ind tag=sr_jur_or_ind><#TEMPLATE name=PERSON_DOCS filter="person_type==O" node=person_documents relationship=CHILD> <#pr_client_code><#pr_client_name><#pr_client_bic><#pr_client_acc><#oper_mark><#oper_num><#oper_date type=DATE><#date_deal tag=trad_dt type=DATE><#deal_reference tag=trad_id><#need_cvit><#reciv_payment><#add_info><#base_on tag=based_on><#security_c><#security_q type=NUMBER_BCD><#sec_price type=NUMBER><#curr_code><#deponent_bic><#security_isin><#promise_ch><#TEMPLATE name=DOCUMENTS filter="order_doc_base_id!=" node=documents relationship=CHILD></MF035><#TEMPLATE name=GF034 node=GF034 relationship=SIBLING>)"},
    {"MF036", 10,
     R"(<MF036><#code_base_transactions><#name_base_transactions tag=narrative><#deponent_c><#dep_acc_c><#sec_c><#section_id><#client_cod><#client_name><#client_bic><#client_acc><#reestr_cod><#reestr_bic><#acc_type><#pr_jur_or_ind><#receiver_code><#recv_acc_c><#full_name><#person_bic><#pr_client_code><#pr_client_name><#pr_client_bic><#pr_client_acc><#TEMPLATE name=PERSON_DOCS filter="person_type==O" node=person_documents relationship=CHILD><#oper_date type=DATE><#date_deal tag=trad_dt type=DATE><#deal_reference tag=trad_id><#need_cvit><#add_info><#base_on tag=based_on><#security_c><#security_q type=NUMBER><#sec_price type=NUMBER><#curr_code><#deponent_bic><#security_isin><#promise_ch><#TEMPLATE name=DOCUMENTS filter="order_doc_base_id!=" node=documents relationship=CHILD></MF036><#TEMPLATE name=GF034 node=GF034 relationship=SIBLING>)"},
    {"IF444_40", 6,
     R"(<IF444><#rep_form><#sec_list><#full tag=type_form><#reciv_bik><#TEMPLATE name=ADDRESSES node=addresses relationship=CHILD><#on_finish><#period><#dparam><#start_date type=DATE><#end_date type=DATE><#person_c><#destination><#section_t tag=serv_place><#open_close type=NUMBER default=0><#depo_acc_c><#section_c tag=sec_c><#section_id><#security_c><#make_trans tag=make_transf><#security_isin><#CORPORATE_ACTION_REFERENCE_KVB tag=reference><#quantity type=NUMBER_BCD><#zero_sec><#incl_bal><#client_name><#reg_document><#jury_addr><#post_addr></IF444>)"},
    {"IF444_41", 6,
     R"(<IF444><#rep_form><#sec_list><#full tag=type_form><#reciv_bik><#TEMPLATE name=ADDRESSES node=addresses relationship=CHILD><#on_finish><#period><#start_date type=DATE><#end_date type=DATE><#depo_acc_c><#section_c tag=sec_c><#section_id><#security_c><#make_trans tag=make_transf><#incl_bal></IF444>)"},
    {"MF093", 3, R"(<AF093><#deponent_c><#TEMPLATE name=fields node=fields relationship=CHILD></AF093>)"},
    {"fields", 3, R"(<fields><#TEMPLATE name=field allrecord=TRUE table=order_sec node=field relationship=CHILD></fields>)"},
    {"field", 3, R"(<field><#depo_acc_c><#section_code tag=section_co><#field_code><#field_value></field>)"},
};

// Stored as IF444_print_6 and shared by requests 40 and 41. Compared with IF444_40 it adds name
// fields such as operation_name and deposit_name after post_addr, and ends by calling
// ORDER_BOTTOM_XSLT, which step 129.4 stores.
const char PrintTemplate40[] =
    R"(<IF444><#rep_form><#sec_list><#full tag=type_form><#reciv_bik><#TEMPLATE name=ADDRESSES node=addresses relationship=CHILD><#on_finish><#period><#dparam><#start_date type=DATE><#end_date type=DATE><#person_c><#destination><#section_t tag=serv_place><#open_close type=NUMBER default=0><#depo_acc_c><#section_c tag=sec_c><#section_id><#security_c><#make_trans><#security_isin><#corporate_action_reference><#quantity type=NUMBER_BCD><#zero_sec><#incl_bal><#client_name><#reg_document><#jury_addr><#post_addr><#operation_name><#deposit_name><#contragent_name><#sec_list_name><#person_name><#depos_name><#service_place><#acc_with_sec></IF444><#TEMPLATE name=ORDER_BOTTOM_XSLT>)";

// Searches Templates for the pair of name and version and stores the first match. The number is
// written twice, as the template version and, turned into text, as the XML version: MF010 goes in
// with 6 and "6".
void upsertTemplate(const char* name, int version)
{
    for (const Template_v132_4& t : Templates) {
        if (qstrcmp(t.name, name) == 0 && t.version == version) {
            StoreXmlTemplate(QString::fromLatin1(t.name), QString::fromUtf8(t.text), t.version,
                             QString::number(t.version));
            return;
        }
    }
    // Reached when the pair is not in Templates. A debug build stops here with the name; with Qt
    // assertions compiled out, the call returns and nothing is written.
    Q_ASSERT_X(false, "upsertTemplate", name);
}

// pfNew sets the form's version to 11 and links it, pfLinked only links a form that an earlier row
// has versioned, and pfNoVersion does neither. For example, 179 brings in form 136 as pfNew, and
// 180 and 181 link it. Requests 40 and 41 use pfNoVersion because requestPrintSide links form 150
// for them.
enum PrintFormKind { pfLinked, pfNew, pfNoVersion };
// ckSecurities copies checks with CopySecChecks; ckRepFormOnly copies with CopyOrderChecks and
// then keeps only the REP_FORM field. With ckNone nothing is copied and checksFrom is not read.
enum ChecksKind { ckNone, ckSecurities, ckRepFormOnly };

// One new format. The rows below are filled by position, so a field added or moved here means
// changing each of them in step.
struct Format_v132_4 {
    int desc;
    const char* orderType;
    const char* body;
    const char* page;
    bool matching;
    ChecksKind checks;
    // The descriptor whose checks are copied, such as 338 for order 20; rows with ckNone put 0
    // here.
    int checksFrom;
    int printForm;
    PrintFormKind printFormKind;
    // This and the next three are SQL ids, and a null pointer means that no link of that kind is
    // made.
    const char* xml;
    const char* rpt0;
    const char* rpt1;
    const char* cpy;
    const char* templateName;
    // Applies both to the template bound to the descriptor and to all names in templatesWritten,
    // so one row cannot write templates of different versions.
    int templateVersion;
    // Left empty where an earlier row has already stored the template: 180 and 181 rely on the
    // MF010 version 6 written by 179.
    std::initializer_list<const char*> templatesWritten;
};

// Refreshes each SQL text from the catalog once, before its first use.
class SqlRefresh
{
public:
    // Formats share texts: xml10_5 is named by 179, 180 and 181 but refreshed only for 179. Of the
    // two ids that are skipped, rpt_enc_1 is refreshed at the very end of the step.
    void before(const char* sqlId)
    {
        const QString id = QString::fromLatin1(sqlId);
        // Texts the step does not take from the catalog here.
        if (id == QLatin1String("copy18m_1") || id == QLatin1String("rpt_enc_1") || m_done.contains(id))
            return;
        m_done.insert(id);
        UpdateDocSqlFromCatalogOrMarker(id);
    }

private:
    // Ids already refreshed. The memory lasts as long as the object, so one object has to serve
    // all formats of the step.
    QSet<QString> m_done;
};

// Works from the descriptor row outwards, since the later writes use its number. The caller must
// pass formats in an order where shared templates and print forms already exist.
void registerFormat(const Format_v132_4& f, SqlRefresh& refresh)
{
    AddOrderDescriptorRow(f.desc, QString::fromLatin1(f.orderType), QString::fromLatin1(f.body), 1, false);
    if (f.printFormKind == pfNew)
        UpsertPrintFormVersion(f.printForm, QStringLiteral("11"));
    if (f.printFormKind != pfNoVersion)
        LinkPrintForm(f.desc, f.printForm, QStringLiteral("Y"));
    // The cleanup stands before the views and checks, so that rows added below are not exposed to
    // it.
    DeleteOrderDescriptorSettings(f.desc);
    AddStandardOrderViews(f.desc, QString::fromLatin1(f.page));
    if (f.matching)
        AddMatchingOrderView(f.desc, 5);
    if (f.checks == ckSecurities) {
        CopySecChecks(f.checksFrom, f.desc);
    } else if (f.checks == ckRepFormOnly) {
        CopyOrderChecks(f.checksFrom, f.desc);
        // Narrows the copy just made: 193 receives the checks of 514 and keeps those on REP_FORM.
        // In SQL a null Field_Name satisfies neither = nor <>, so such a row would stay.
        ExecuteStatement(QStringLiteral("delete from order_checks where   order_desc_id = %1 and   Field_Name <> 'REP_FORM'")
                             .arg(f.desc));
    }
    // Gives each id its link type and number; the two RPT texts are told apart by 0 and 1.
    // Descriptor 179 gets xml10_5 as XML 0, report10_5 as RPT 0, rpt_enc_1 as RPT 1 and copy10_5
    // as CPY 0.
    const std::pair<const char*, std::pair<const char*, int>> rows[] = {
        {f.xml, {"XML", 0}}, {f.rpt0, {"RPT", 0}}, {f.rpt1, {"RPT", 1}}, {f.cpy, {"CPY", 0}}};
    for (const auto& [sqlId, kind] : rows) {
        // Descriptor 192 has three null ids and ends up with a single link, report18p_2.
        if (!sqlId)
            continue;
        refresh.before(sqlId);
        InsertSqlLink(f.desc, QString::fromLatin1(sqlId), QString::fromLatin1(kind.first), kind.second);
    }
    for (const char* name : f.templatesWritten)
        upsertTemplate(name, f.templateVersion);
    // Comes after the template writes, because the binding refers to the template by name and
    // version text.
    SetDescriptorXmlTemplateByXmlVersion(QString::fromLatin1(f.templateName), QString::number(f.templateVersion), f.desc);
}

// The template writes of a format: its own template, and the companions that
// carry the same version.
void registerFormatWithCompanions(const Format_v132_4& f, SqlRefresh& refresh, std::initializer_list<const char*> companions)
{
    registerFormat(f, refresh);
    // Companions are stored at the format's version but not bound to its descriptor. Descriptor
    // 188 adds SECURITY18 version 5 this way, while its own MF018 version 5 was stored by 186.
    for (const char* name : companions)
        upsertTemplate(name, f.templateVersion);
}

// The print side of requests 40 and 41: the old print forms of the previous
// format and of the new one go inactive, the print text and template of
// format 6 and print form 150 come in.
void requestPrintSide(int previousDesc, int desc, bool writeTexts)
{
    AnnouncePrintForm(150);
    // Forms 117 and 144 are switched off for both descriptors, not deleted; rows already inactive
    // are left alone. Form 150 is outside the list and is linked below.
    ExecuteStatement(QStringLiteral("update\r\n  rpt_rel_od\r\nset\r\n  isactive = 'N'\r\nwhere\r\n  order_desc_id in (%1, %2)\r\n"
                                    "  and print_form_id in (117, 144) \r\n  and isactive = 'Y'")
                         .arg(previousDesc)
                         .arg(desc));
    // Both requests use the same print text and template, so only the first call writes them. A
    // call with false relies on an earlier one with true.
    if (writeTexts) {
        UpdateDocSqlFromCatalogOrMarker(QStringLiteral("xml_prn_40_6"));
        StoreXmlTemplate(QStringLiteral("IF444_print_6"), QString::fromUtf8(PrintTemplate40), 6, QStringLiteral("6"));
    }
    AddSqlLink(desc, QStringLiteral("xml_prn_40_6"), QStringLiteral("X_P"), 0);
    SetDescriptorXmlPrintTemplate(QStringLiteral("IF444_print_6"), QStringLiteral("6"), desc);
    LinkPrintForm(desc, 150, QStringLiteral("Y"));
}

void order97()
{
    // GF097 returns below with new content under the same version; ADDRESSES_97 is not written
    // again in this step.
    for (const char* name : {"GF097", "ADDRESSES_97"})
        ExecuteStatement(QStringLiteral("delete from xml_templates where xml_template_name = '%1' and xml_version = '1' ")
                             .arg(QString::fromLatin1(name)));
    // Clears all SQL links of descriptor 513, so the two RPT links have to be added after it. The
    // links also go before the SQL texts they name.
    ExecuteStatement(QStringLiteral("delete from SQL_descriptors where order_desc_id = 513"));
    for (const char* id : {"xml97_v1", "copy97_v1"})
        ExecuteStatement(QStringLiteral("delete from SQLs where SQL_ID = '%1' ").arg(QString::fromLatin1(id)));
    LinkCatalogSql(513, QStringLiteral("report97_v1"), QStringLiteral("RPT"), 0);
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("report97_v1+"));
    // Number 1 sets this second report text apart from report97_v1, which is linked as RPT 0.
    AddSqlLink(513, QStringLiteral("report97_v1+"), QStringLiteral("RPT"), 1);
    StoreXmlTemplate(QStringLiteral("GF097"), QStringLiteral("doc_unloader"), 1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("GF097"), QStringLiteral("1"), 513);
}

} // namespace

ZELT_VERSION_STEP(132, 4)
{
    SetSchemaVersion(QStringLiteral("132.4"), true);
    RunStepScript(QStringLiteral("v132/UPDATE_3645.sql"));

    // Passed by reference to every registration below, so a text shared between the separate
    // tables and calls is still refreshed once.
    SqlRefresh refresh;
    // The pfNew rows must precede those that lean on them: 179 prepares form 136 and MF010 for 180
    // and 181, and 182 prepares form 137 and MF170 for 183.
    const Format_v132_4 firstFormats[] = {
        {179, "10", "order10", "10_5", false, ckNone, 0, 136, pfNew, "xml10_5", "report10_5", "rpt_enc_1", "copy10_5", "MF010", 6, {"MF010"}},
        {180, "16", "order10", "16_6", true, ckNone, 0, 136, pfLinked, "xml10_5", "report10_5", "rpt_enc_1", "copy10_5", "MF010", 6, {}},
        {181, "16/1", "order10", "161_5", true, ckNone, 0, 136, pfLinked, "xml10_5", "report10_5", "rpt_enc_1", "copy10_5", "MF010", 6, {}},
        {182, "16/2", "order170", "162_8", false, ckNone, 0, 137, pfNew, "xml170_8", "report170_8", nullptr, "copy170_8", "MF170", 6, {"MF170"}},
        {183, "16/3", "order170", "163_7", false, ckNone, 0, 137, pfLinked, "xml170_8", "report170_8", nullptr, "copy170_8", "MF170", 6, {}},
        {186, "18/Z", "order18", "18z_2", false, ckNone, 0, 139, pfNew, "xml18_3", "report18_3", nullptr, "copy18_3", "MF018", 5, {"MF018"}},
    };
    for (const Format_v132_4& f : firstFormats)
        registerFormat(f, refresh);
    // The securities of order 18 are no longer written by version 4.
    ExecuteStatement(QStringLiteral("delete from xml_templates where xml_template_name = 'SECURITIES18' and xml_version = '4' "));
    // Depends on 186 in the table above for print form 139 and MF018 version 5, so it cannot move
    // ahead of that loop.
    registerFormatWithCompanions(
        {188, "18/Y", "order18", "18y_1", false, ckNone, 0, 139, pfLinked, "xml18_3", "report18_3", nullptr, "copy18_3", "MF018", 5, {}},
        refresh, {"SECURITY18"});
    // copy18m_1 is linked without a refresh, because SqlRefresh skips that id.
    registerFormatWithCompanions({191, "18/MARK", "order18", "18mark_3", false, ckNone, 0, 142, pfNew, "xml18m_3", "report18m_3",
                                  nullptr, "copy18m_1", "MF18M", 3, {"MF18M"}},
                                 refresh, {"MARKUP18M"});
    // Rows follow the order types, not the descriptor numbers. 184 has to come before 185, which
    // reuses form 138 and MF020, and 187 before 189, which reuses form 140 and MF035. SQL ids and
    // templates are numbered separately: order 36 pairs xml36_v11 with MF036 version 10.
    const Format_v132_4 laterFormats[] = {
        {192, "18/PAR", "order18", "18par_2", false, ckNone, 0, 143, pfNew, nullptr, "report18p_2", nullptr, nullptr, "MF18P", 2, {"MF18P"}},
        {195, "19/0", "order19", "190_2", true, ckNone, 0, 145, pfNew, "xml190_2", "report190_2", nullptr, "copy190_2", "MF190", 5, {"MF190"}},
        {196, "19/1", "order19", "191_2", true, ckNone, 0, 145, pfLinked, "xml190_2", "report190_2", nullptr, "copy190_2", "MF190", 5, {"MF190"}},
        {197, "19/4", "order19", "194_2", true, ckNone, 0, 146, pfNew, "xml190_2", "report190_2", nullptr, "copy190_2", "MF190", 5, {"MF190"}},
        {198, "19/5", "order19", "195_2", true, ckNone, 0, 146, pfLinked, "xml190_2", "report190_2", nullptr, "copy190_2", "MF190", 5, {"MF190"}},
        {184, "20", "order10", "20_3", false, ckSecurities, 338, 138, pfNew, "xml20_3", "report20_3", nullptr, "copy20_3", "MF020", 3, {"MF020"}},
        {185, "20/2", "order10", "202_2", false, ckSecurities, 5, 138, pfLinked, "xml20_3", "report20_3", nullptr, "copy20_3", "MF020", 3, {}},
        {187, "35", "order35", "35_10", false, ckNone, 0, 140, pfNew, "xml35_v10", "report35_v10", "rpt_enc_1", "copy35_v10", "MF035", 10, {"MF035"}},
        {190, "36", "order36", "36_11", false, ckNone, 0, 141, pfNew, "xml36_v11", "report36_v11", "rpt_enc_1", "copy36_v11", "MF036", 10, {"MF036"}},
        {189, "37", "order35", "37_9", false, ckNone, 0, 140, pfLinked, "xml35_v10", "report35_v10", "rpt_enc_1", "copy35_v10", "MF035", 10, {}},
    };
    for (const Format_v132_4& f : laterFormats)
        registerFormat(f, refresh);

    // The descriptor must exist before requestPrintSide adds its print text, template and form.
    // Neither this format nor the next has an RPT text.
    registerFormat({193, "40", "order40", "40_6", false, ckRepFormOnly, 514, 150, pfNoVersion, "xml40_6", nullptr, nullptr, "copy40_6",
                    "IF444_40", 6, {"IF444_40"}},
                   refresh);
    requestPrintSide(514, 193, true);
    registerFormat({194, "41", "order40", "41_6", false, ckRepFormOnly, 515, 150, pfNoVersion, "xml41_6", nullptr, nullptr, "copy41_6",
                    "IF444_41", 6, {"IF444_41"}},
                   refresh);
    // Passes false because the call for 193 has already stored the shared print text and
    // IF444_print_6.
    requestPrintSide(515, 194, false);

    ExecuteStatement(QStringLiteral("delete from o_rep_forms where order_type = '41' and rep_form = '3'"));

    // The three templates are nested: MF093 calls fields, which calls field, so the companions are
    // needed at version 3 as well.
    registerFormatWithCompanions({199, "93", "ORDER93", "93_3", false, ckRepFormOnly, 348, 147, pfNew, "xml93_3", "report93_3", nullptr,
                                  "copy93_3", "MF093", 3, {"MF093"}},
                                 refresh, {"fields", "field"});
    order97();
    // SqlRefresh passes over this id, so the text linked to orders 10, 16, 16/1, 35, 36 and 37 is
    // brought up to date here, once, after all the links are made.
    UpdateDocSqlFromCatalogOrMarker(QStringLiteral("rpt_enc_1"));
}
