/*
 * Adds ten order descriptors that share one body table and one print form. Each descriptor is
 * built by inserting its row, copying the settings of its predecessor and giving it a new edit
 * page. The copied settings still point at the older SQL texts, so three new texts are stored and
 * the links of the whole id range are moved over to them. Last, a new XML template is stored and
 * each descriptor is bound to it. The steps build on each other, so their order matters.
 */
#include "updatelib/steps/Order170Version4.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"

namespace {

// One new descriptor: its id, the order type it serves, the descriptor whose settings it takes
// over, and the edit page to replace together with its replacement.
struct Format4
{
    // Must lie between kFirst and kLast, because the SQL links are moved by that range and not row
    // by row.
    int id;
    const char* type;
    int copiedFrom;
    const char* oldPage;
    const char* newPage;
};

// Each order of the family gets its fourth format from its third.
const Format4 kFormats_Order170Version4[] = {
    {102, "17/0", 67, "170_3", "170_4"},    {103, "17/1", 68, "171_3", "171_4"},
    {104, "17/2", 69, "172_3", "172_4"},    {105, "17/3", 70, "173_3", "173_4"},
    {106, "17/6", 71, "176_3", "176_4"},    {107, "17/7", 72, "177_3", "177_4"},
    {108, "17/20", 73, "1720_3", "1720_4"}, {109, "17/30", 74, "1730_3", "1730_4"},
    {110, "16/2", 75, "162_3", "162_4"},    {111, "16/3", 76, "163_3", "163_4"},
};

// Lowest and highest id of the table above, which fills the range without gaps. A row added with
// id 112 would keep its links to the older SQL texts until kLast is raised as well.
constexpr int kFirst = 102;
constexpr int kLast = 111;
// Shared by all ten descriptors, so its rpt_templates row is needed just once.
constexpr int kPrintForm_Order170Version4 = 36;

// Copies a body row of order170 to another document: target table, new
// document id, source table, old document id.
const char kCopyText[] =
    "INSERT into %s select %d as DOC_ID, DEAL_NUM, CON_CODE, DEAL_DATE, SEN_ACC, REC_ACC, PAY_SUM, PAY_CURR, "
    "DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, CR_DATE_IN, CR_DATE_OU, ADD_PERCEN, CURR_CREDI, SUM_CREDIT, "
    "RATE_CREDI, STATE_DEAL, DEPONENT1, DEPONENT2, REP_FORM, SEN_BIC, REC_BIC, ADD_INFO, BLOCK_SECURITIES from %s "
    "where DOC_ID=%d";

// The print data of the family's second format: the exchange data's columns
// with the names of the parties and the signer, the blocking flag also under
// the report's own name.
const char kReport170Version4[] =
    "select o.doc_id as id, o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, od.order_type_id as order_t_id,\n"
    "  o.execute_dt, o.expirat_dt, o.reg_n, o.reg_dt, o.rejected, o.ord_stat,\n"
    "  b.dep_acc_c, b.sec_c, b.cor_acc_c, b.cor_sec_c, b.deal_num, b.deal_date, b.con_code, b.sen_acc, b.sen_bic,\n"
    "  b.rec_acc, b.rec_bic, b.pay_sum, b.pay_curr, b.add_info, b.base_on, b.block_securities,\n"
    "  b.block_securities as block_sec, b.deponent1, b.deponent2, b.rep_form,\n"
    "  b.cr_date_in, b.cr_date_ou, b.add_percen, b.curr_credi, b.sum_credit, b.rate_credi, b.state_deal,\n"
    "  s.sec_dir, s.sec_code, s.quantity, s.discount_i, s.discount_o, s.max_cost,\n"
    "  oc.order_name as operation_name, dp.short_name as deposit_name, cp.short_name as contragent_name,\n"
    "  kp.short_name as con_name, d1.short_name as deponent1_name, d2.short_name as deponent2_name,\n"
    "  sc.short_name as security_name,\n"
    "  cast('%s' as varchar(254)) as sign_fio, cast('%s' as varchar(254)) as sign_pos\n"
    "from orders o\n"
    "  join order170 b on b.doc_id = o.doc_id\n"
    "  join order_descriptors od on od.order_desc_id = o.order_desc_id\n"
    "  left join order_codes oc on oc.order_type_id = od.order_type_id\n"
    "  left join persons dp on dp.person_code = o.deposit_c\n"
    "  left join persons cp on cp.person_code = o.contrag_c\n"
    "  left join persons kp on kp.person_code = b.con_code\n"
    "  left join persons d1 on d1.person_code = b.deponent1\n"
    "  left join persons d2 on d2.person_code = b.deponent2\n"
    "  left join order_sec s on s.doc_id = o.doc_id\n"
    "  left join securities sc on sc.security_c = s.sec_code\n"
    "where o.doc_id = %d\n"
    "order by s.sec_dir, s.sec_code";

// The exchange data of the family's second format: the order's header, its
// body with the credit deal of the questionnaire, one row per securities line
// (the transferred ones "N", the collateral "Y" with its discounts).
const char kXml170Version2[] =
    "select o.doc_id as id, o.deposit_c, o.contrag_c, o.contr_d_id, o.createdate, od.order_type_id as order_t_id,\n"
    "  o.execute_dt, o.expirat_dt, o.reg_n, o.reg_dt, o.rejected, o.ord_stat,\n"
    "  b.dep_acc_c, b.sec_c, b.cor_acc_c, b.cor_sec_c, b.deal_num, b.deal_date, b.con_code, b.sen_acc, b.sen_bic,\n"
    "  b.rec_acc, b.rec_bic, b.pay_sum, b.pay_curr, b.add_info, b.base_on, b.block_securities,\n"
    "  b.cr_date_in, b.cr_date_ou, b.add_percen, b.curr_credi, b.sum_credit, b.rate_credi, b.state_deal,\n"
    "  s.sec_dir, s.sec_code, s.quantity, s.discount_i, s.discount_o, s.max_cost\n"
    "from orders o\n"
    "  join order170 b on b.doc_id = o.doc_id\n"
    "  join order_descriptors od on od.order_desc_id = o.order_desc_id\n"
    "  left join order_sec s on s.doc_id = o.doc_id\n"
    "where o.doc_id = %d\n"
    "order by s.sec_dir, s.sec_code";

// Field tags take their values from the columns of the XML select, so a column renamed there must
// be renamed here too. Where the output name differs, tag= gives it: cor_acc_c is written as
// corr_acc_c, base_on as based_on. The nested SECURITIES_170 part is filtered to rows whose
// SEC_DIR is N, which leaves the collateral rows out of it, and AA017 is filtered on SUM_CREDIT
// not being empty.
const char kMF170Version2[] =
    "<MF170><#dep_acc_c><#sec_c><#cor_acc_c tag=corr_acc_c><#cor_sec_c tag=corr_sec_c><#deal_num><#deal_date "
    "type=DATE><#con_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info><#base_on "
    "tag=based_on><#block_securities><#TEMPLATE name=SECURITIES_170 filter=\"SEC_DIR==N\" node=securities "
    "relationship=CHILD></MF170><#TEMPLATE name=AA017 filter=\"SUM_CREDIT!=\" node=AA017 relationship=SIBLING>";

} // namespace

// Works from the schema outwards: column, print form, descriptors, SQL texts, XML template. Each
// stage names rows or columns that an earlier one provides.
void RegisterOrder170Version4()
{
    // The copy statement and both selects below name block_securities, so order170 needs the
    // column before any of them is run. The guard lets the step go on when adding it fails.
    RunGuarded([] { AddColumn(QStringLiteral("order170"), QStringLiteral("block_securities varchar(1) default 'N'")); });
    // Comes before the loop because each descriptor inserted there names this print form.
    InsertRowUnlessPresent(QStringLiteral("rpt_templates"), {QStringLiteral("print_form_id")},
                           {QString::number(kPrintForm_Order170Version4)}, 1);

    // Fetched once, since all ten descriptors start inactive.
    const QString inactive = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false);
    for (const Format4& f : kFormats_Order170Version4) {
        // The first table row becomes descriptor 102 of type '17/0' with body table order170,
        // template 1, print form 36 and editor version 1.
        InsertRowUnlessPresent(QStringLiteral("order_descriptors"),
                               {QStringLiteral("order_desc_id"), QStringLiteral("order_type_id"),
                                QStringLiteral("body_table"), QStringLiteral("template_id"),
                                QStringLiteral("print_form_id"), QStringLiteral("editor_version"),
                                QStringLiteral("isactive")},
                               {QString::number(f.id), SqlLiteral(QString::fromUtf8(f.type)),
                                SqlLiteral(QStringLiteral("order170")), QStringLiteral("1"),
                                QString::number(kPrintForm_Order170Version4), QStringLiteral("1"), inactive},
                               1);
        // The copy has to precede the rename: descriptor 102 first receives the settings of 67,
        // page 170_3 among them, and only then can that page become 170_4. The rename is given the
        // new id, so 67 keeps its own page.
        CopyOrderDescriptorSettings(f.copiedFrom, f.id);
        RenameOrderPage(f.id, QString::fromUtf8(f.oldPage), QString::fromUtf8(f.newPage));
    }

    // For each of the three texts the row is stored first and the links are moved afterwards, so
    // that no link names a text that is not there yet. MoveSqlLinks takes the new id before the
    // old one. The placeholders %s and %d are stored as they stand, and whoever fills a text must
    // keep to their order.
    UpsertSqlText(QStringLiteral("o170_4_cpy"), QString::fromUtf8(kCopyText));
    MoveSqlLinks(QStringLiteral("o170_4_cpy"), QStringLiteral("o170_3_cpy"), kFirst, kLast);
    UpsertSqlText(QStringLiteral("xml170_2"), QString::fromUtf8(kXml170Version2));
    MoveSqlLinks(QStringLiteral("xml170_2"), QStringLiteral("xml170"), kFirst, kLast);
    // Takes three values in this order: the signer's name, the signer's position and the document
    // id.
    UpsertSqlText(QStringLiteral("report170_4"), QString::fromUtf8(kReport170Version4));
    MoveSqlLinks(QStringLiteral("report170_4"), QStringLiteral("report170_3"), kFirst, kLast);

    // Stored under version 2 before the loop binds the descriptors to that same name and version;
    // the two numbers must stay equal.
    UpsertXmlTemplate(QStringLiteral("MF170"), QString::fromUtf8(kMF170Version2), 2);
    for (const Format4& f : kFormats_Order170Version4)
        SetDescriptorXmlTemplate(QStringLiteral("MF170"), 2, f.id);
}
