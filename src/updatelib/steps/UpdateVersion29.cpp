// Version 29: the two sides of a sale agreement in the XML templates, the
// dealer's report on unpaid funds, the fourth format of the order-17 family,
// orders 30 and 31.
#include "updatelib/VersionStep.h"

#include "core/data/SqlDialect.h"
#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZeltSSUtils.h"
#include "updatelib/steps/CategoryRows.h"
#include "updatelib/steps/JetStepHelpers.h"
#include "updatelib/steps/Order170Version4.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepResourceBlobs.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitListQuery.h"
#include "updatelib/steps/TransitRegistrationHelpers.h"

#include <tuple>
#include <utility>

namespace {

const QString kNotWritten_v29 = QString::fromLatin1(kCatalogTextNotWritten);

void addAgreementSideTemplates()
{
    // The person and bank properties of the two sides (side1_*/side2_*
    // columns, trzt_agr_r_prop by seller_or_buyer, licences) come with the
    // agreement's XML format.
    for (const char* name : {"SIDE1", "PERSON_PROP1", "SIDE2", "PERSON_PROP2"})
        UpsertTemplateIfWritten(QString::fromLatin1(name), kNotWritten_v29, 1);
}

void addRedemptionTransform()
{
    AddSystemTransform(100, QStringLiteral("Отчет Дилера о невыплаченных денежных средствах"), QStringLiteral("redrep.xsl"),
                       QStringLiteral("xml"), QStringLiteral("N"), QStringLiteral("transforms/REDREPXSL"));
}

// Rewrites the stored query of category 50 so that it lists current transit documents of the
// fourteen order types named here. A type outside the list does not show up in this category:
// 4DLOTCH, registered later in this step, is reached through categories 80 to 83 instead.
void listTransitTypesInRoot()
{
    // The query being stored contains quoted values of its own, such as 'TRANZIT', so the whole
    // text goes through StepLiteral before it is placed inside the update statement.
    ExecuteStatement(
        QStringLiteral("update doc_categories set sql_str = %1 where doc_category_id = 50")
            .arg(StepLiteral(TransitListQuery() +
                     QStringLiteral("where d.doc_type='TRANZIT' and t.is_current = 'Y' and "
                                    "od.order_type_id in ('2LISTRU', '2SELL_CU', '2SELL_RU', '2SELL4CU', '2SELL4RU', "
                                    "'4RESTR01', '4RESTR02', '4RESTR08', '5RESTR03', '5RESTR04', '5RESTR05', '5RESTR06', "
                                    "'5RESTR07', 'KVB0STND')"))));
    ExecuteStatement(QStringLiteral("update doc_status set filtered = '1' where doc_status = 'DELIVER'"));
    // Category 34 gets the OnlyMy filter as well; 65 to 69 get just date and status.
    ReplaceFilters(34, {QStringLiteral("Date"), QStringLiteral("OnlyMy"), QStringLiteral("Status")});
    for (int id : {65, 66, 67, 68, 69})
        ReplaceFilters(id, {QStringLiteral("Date"), QStringLiteral("Status")});
}

// One row for each mandatory field of the dealer's report. The sqlId is the name the check's text
// is stored under, the linkId is the name written to SQL_descriptors for descriptor 101, and the
// description is the Russian message saying which field must be filled. A new mandatory field
// needs a row here, and the loop in RegisterDealerRedemptionReport does the rest.
const struct
{
    const char* sqlId;
    const char* linkId;
    const char* description;
} kRedemptionChecks[] = {
    {"4DL_paymType", "4DL_paymType", "Поле Тип выплат обязательно для заполнения"},
    {"4DL_paymDate", "4DL_paymDate", "Поле Плановая дата выплаты обязательно для заполнения"},
    {"4DL_docDate", "4DL_docDate", "Поле Фактическая дата выплаты обязательно для заполнения"},
    {"4DL_StRegNum", "4DL_stRegNum", "Поле Гос. рег. номер выпуска обязательно для заполнения"},
    {"4DL_pPerBond", "4DL_pPerBond", "Поле Сумма выплаты на одну облигацию обязательно для заполнения"},
    {"4DL_dealName", "4DL_dealName", "Поле Наименование Дилера обязательно для заполнения"},
    {"4DL_dealCode", "4DL_dealCode", "Поле Код Дилера обязательно для заполнения"},
    {"4DL_ownName", "4DL_ownName", "Поле Наименование владельца облигаций обязательно для заполнения"},
    {"4DL_ownCode", "4DL_ownCode", "Поле Код владельца облигаций обязательно для заполнения"},
    {"4DL_depoAcc", "4DL_depoAcc", "Поле Счет депо владельца облигаций обязательно для заполнения"},
    {"4DL_secQuant", "4DL_secQuant", "Поле Количество облигаций обязательно для заполнения"},
    {"4DL_paymAm", "4DL_paymAm", "Поле Сумма к выплате обязательно для заполнения"},
    {"4DL_remark", "4DL_remark", "Поле Код выплаты обязательно для заполнения"},
};

// A transit document holds payments and each payment holds owners, which the keys express by
// adding one column per level. No foreign key is declared, so the database itself does not remove
// owner rows when their payment is deleted.
void createRedemptionTables()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table rd_payments (tranzit_doc_id integer not null, payment_id integer not null, cb_doc_date timestamp(3), "
        "payment_type varchar(1), payment_date timestamp(3), state_reg_num varchar(18), payment_per_bond double precision, "
        "coupon_number integer, pnonpayment_amount double precision, dealer_name varchar(255), dealer_code varchar(16), "
        "constraint rd_payments$PrimaryKey primary key (tranzit_doc_id, payment_id))"));
    // The owner_id has to be unique only within its payment: for document 7 the keys (7, 1, 1) and
    // (7, 2, 1) can both exist.
    ExecuteIfNotExists(QStringLiteral(
        "create table rd_owners (tranzit_doc_id integer not null, payment_id integer not null, owner_id integer not null, "
        "owner_name varchar(255), owner_code varchar(12), inn varchar(12), depo_account varchar(12), sec_quantity integer, "
        "payment_amount double precision, remark varchar(1), account_number varchar(12), "
        "constraint rd_owners$PrimaryKey primary key (tranzit_doc_id, payment_id, owner_id))"));
}

// Builds the report from the bottom up: the tables, then print form 35 and order code 4DLOTCH,
// then descriptor 101 that refers to them. After that the texts, pages, templates and checks are
// attached to 101, and the categories that show the documents are rebuilt. Keep the descriptor
// after the rows it names and before the links that carry its number.
void RegisterDealerRedemptionReport()
{
    createRedemptionTables();
    ExecuteInsertOrUpdate(QStringLiteral("insert into rpt_templates (print_form_id) values (35)"), QString());
    AddOrderCode(QStringLiteral("4DLOTCH"), QStringLiteral("Отчет Дилера о не выплаченных денежных средствах"), 0,
                 QStringLiteral("TRANZIT"), false);
    // The second statement, meant for a descriptor 101 that is already there, sets only the order
    // type and body table. The template, print form, editor version and active flag of such a row
    // are left as they are.
    ExecuteInsertOrUpdate(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, "
                                         "print_form_id, editor_version, isactive, body_table) values (101, '4DLOTCH', 18, "
                                         "35, 1, %1, 'rd_payments')")
                              .arg(FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true)),
                          QStringLiteral("update order_descriptors set order_type_id = '4DLOTCH', body_table='rd_payments' "
                                         "where order_desc_id=101"));
    // Only the order_codes row of 4CBROTCH is deleted here; the categories below work with
    // 5CBROTCH and 4DLOTCH.
    ExecuteStatement(QStringLiteral("delete from order_codes where order_type_id = '4CBROTCH'"));

    // The payment and owner rows of the transit document, and their report,
    // are written with the report's formats.
    UpsertSqlText(QStringLiteral("xml_redempt"), kNotWritten_v29);
    AddSqlLink(101, QStringLiteral("xml_redempt"), QStringLiteral("XML"), 0);
    AddOrderPage(101, QStringLiteral("trz_stnd"), 0);
    AddOrderPage(101, QStringLiteral("rd_RedemptRep"), 1);
    // The templates call each other by name: RD_DEALER calls RD_OWNER for the child rows in
    // rd_owners, RD_OWNER calls RD_DEPO_ACCOUNT, and that calls RD_DEPO_ACCOUNT_AID. Renaming one
    // means changing the text of its caller too. The last two levels add only the nesting around
    // the owner's depo_account value.
    const struct
    {
        const char* name;
        QString text;
    } templates[] = {
        {"redemption_report", kNotWritten_v29},
        {"RD_PAYMENT", kNotWritten_v29},
        {"RD_DEALER", QStringLiteral("<dealer><#dealer_name><#dealer_code><#TEMPLATE name=RD_OWNER node=owner table=rd_owners "
                                     "relationship=CHILD key=owner_id allkeys=TRUE allrecord=TRUE></dealer>")},
        {"RD_OWNER", QStringLiteral("<owner><#owner_name><#owner_code><#inn><#TEMPLATE name=RD_DEPO_ACCOUNT node=depo_account "
                                    "relationship=CHILD wherekeys=TRUE><#sec_quantity type=NUMBER><#payment_amount "
                                    "type=NUMBER><#remark></owner>")},
        {"RD_CB_DOC_DATE", QStringLiteral("<doc_date><#cb_doc_date tag=Dt type=DATE></doc_date>")},
        {"RD_DEPO_ACCOUNT", QStringLiteral("<depo_account><#TEMPLATE name=RD_DEPO_ACCOUNT_AID node=AcctID relationship=CHILD "
                                           "wherekeys=TRUE></depo_account>")},
        {"RD_DEPO_ACCOUNT_AID", QStringLiteral("<AcctID><#depo_account tag=Id></AcctID>")},
    };
    for (const auto& t : templates)
        UpsertTemplateIfWritten(QString::fromLatin1(t.name), t.text, 1);
    // Binds the root template to descriptor 101, after the loop above has handled the templates
    // themselves.
    SetDescriptorXmlTemplateV1(QStringLiteral("redemption_report"), 101);
    UpsertSqlText(QStringLiteral("rpt_redempt"), kNotWritten_v29);
    AddSqlLink(101, QStringLiteral("rpt_redempt"), QStringLiteral("RPT"), 0);

    // The four ids are cleared first, so the upserts below do not build on older categories with
    // the same numbers.
    for (int id : {80, 81, 82, 83})
        DeleteDocCategoryByIdInAnyModel(id);
    // The text ends right after the equals sign, so a quoted status must be appended directly. For
    // category 83 the condition ends in d.keep_status = 'ARCHIVE'.
    const QString ofCentralBank = QStringLiteral("od.order_type_id in ('5CBROTCH', '4DLOTCH') and t.is_current = 'Y' and "
                                                 "d.keep_status = ");
    // Category 80 is written first because the next three name it as their parent in the second
    // argument. It covers both order types, 81 takes only 5CBROTCH and 82 only 4DLOTCH. Of the
    // four conditions passed here, only the one for 83 looks at keep_status.
    UpsertTransitCategory(80, 0, QStringLiteral("Документооборот с ЦБ РФ"), 40,
                          QStringLiteral("od.order_type_id in ('5CBROTCH', '4DLOTCH') and t.is_current = 'Y'"));
    UpsertTransitCategory(81, 80, QStringLiteral("Отчеты ЦБ РФ"), 10,
                          QStringLiteral("od.order_type_id = '5CBROTCH' and t.is_current = 'Y'"));
    UpsertTransitCategory(82, 80, QStringLiteral("Документы Депонента"), 20,
                          QStringLiteral("od.order_type_id = '4DLOTCH' and t.is_current = 'Y'"));
    UpsertTransitCategory(83, 80, QStringLiteral("Архив"), 100, ofCentralBank + QStringLiteral("'ARCHIVE'"));

    UpsertSqlText(QStringLiteral("4DLOTCH_chk"), kNotWritten_v29);
    AddSqlLink(101, QStringLiteral("4DLOTCH_chk"), QStringLiteral("CHK"), 0);
    for (const auto& c : kRedemptionChecks) {
        // Each check selects the rows of rd_payments (left-joined with
        // rd_owners) whose field is empty; the texts come with the report's
        // edit page.
        UpsertSqlText(QString::fromLatin1(c.sqlId), kNotWritten_v29, QString::fromUtf8(c.description));
        // The marker %1 stands twice in the statement, and a single arg call replaces both. The
        // not exists test keeps a repeated run from adding the link again, and the conflict clause
        // does the same where a unique key would reject it.
        ExecuteStatement(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) select 101, %1, "
                                        "'CH2', 0 where not exists (select 1 from SQL_descriptors where order_desc_id = 101 "
                                        "and SQL_ID = %1) on conflict do nothing")
                             .arg(StepLiteral(c.linkId)));
    }
    for (int id : {80, 81, 83})
        ReplaceFilters(id, {QStringLiteral("Date"), QStringLiteral("Status")});
    // The deponent's own documents also get the OnlyMy filter, which the other three categories go
    // without.
    ReplaceFilters(82, {QStringLiteral("Date"), QStringLiteral("Status"), QStringLiteral("OnlyMy")});
}

// Orders 30 and 31 are set up as variations of descriptor 8: each gets an order code and an
// inactive descriptor on body table order10, then takes over the settings of 8 and gives its page
// its own name.
void RegisterOrders30And31()
{
    for (const auto& [code, name] : {std::pair{"30", "Прием ценных бумаг на хранение и/или учет"},
                                     std::pair{"31", "Снятие ценных бумаг с хранения и/или учета"}})
        ExecuteInsertOrUpdate(QStringLiteral("insert into order_codes (order_type_id, order_name, period, doc_type, "
                                             "hde_def_period, hde_max_period) values (%1, %2, 1, 'ORDER', 1, 1)")
                                  .arg(StepLiteral(code), StepLiteral(name)),
                              QString());
    const QString inactive = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), false);
    // Each tuple ties a descriptor to its order code and page: 112 belongs to order 30 with page
    // 30_1, and 113 to order 31 with page 31_1.
    for (const auto& [desc, code, page] : {std::tuple{112, "30", "30_1"}, std::tuple{113, "31", "31_1"}}) {
        ExecuteInsertOrUpdate(QStringLiteral("INSERT INTO order_descriptors (order_desc_id, order_type_id, body_table, "
                                             "template_id, print_form_id, editor_version, isactive) VALUES (%1, %2, 'order10', "
                                             "1, 14, 1, %3)")
                                  .arg(desc)
                                  .arg(StepLiteral(code), inactive),
                              QString());
        CopyOrderDescriptorSettings(8, desc);
        // Has to follow the copy, because 85_1 is the page name taken over from descriptor 8. For
        // descriptor 112 it becomes 30_1.
        RenameOrderPage(desc, QStringLiteral("85_1"), QString::fromLatin1(page));
    }
    SetOrderTypeXmlTemplate(QStringLiteral("MF030"), QStringLiteral("30"), 1);
    SetOrderTypeXmlTemplate(QStringLiteral("MF030"), QStringLiteral("31"), 1);
    // Runs after both descriptors have their settings, so a BASE_ON check that came over from
    // descriptor 8 is removed as well. Moved above the loop, it would miss such rows.
    ExecuteStatement(QStringLiteral("delete from order_checks where order_desc_id in (112, 113) and field_name='BASE_ON'"));
}

} // namespace

ZELT_VERSION_STEP(29)
{
    SetSchemaVersion(QStringLiteral("29"), true);
    addAgreementSideTemplates();
    addRedemptionTransform();
    listTransitTypesInRoot();
    RegisterDealerRedemptionReport();
    RegisterOrder170Version4();
    RegisterOrders30And31();
}
