// Version 101: the clearing orders 19/0, 19/1 and 19/9 with their body tables,
// new formats of the questionnaire orders 05, 06, 07 and 90 and of the
// information requests 40/44, two payment destinations, the procedures of the
// table-based lock engine and of the document information, and new columns of
// the person and questionnaire tables.
#include "updatelib/VersionStep.h"

#include "updatelib/DescriptorTemplateBindings.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/CheckProcedures.h"
#include "updatelib/steps/DatabaseRoutines.h"
#include "updatelib/steps/NewFormatRegistration.h"
#include "updatelib/steps/FormatVersionCopies.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/StepRowPatterns.h"
#include "updatelib/steps/StepSupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

// The two tables take the same additions in this step, through clearingMembershipColumns and
// update1258Columns. A column meant for both belongs in those helpers, not in a call for one
// table.
const QString kPersons = QStringLiteral("persons");
const QString kAnkets = QStringLiteral("ankets");

// Runs a script of the step after dropping the routines it creates anew.
void runRoutineScript(const QString& resource, const QStringList& routines)
{
    // The list has to name each routine whose signature the script changes: PostgreSQL would
    // otherwise create the new one as an overload and leave the old one beside it.
    for (const QString& name : routines)
        DropRoutines(name);
    ExecuteScript(LoadScriptResource(resource));
}

// Widens a text column to the length when it is shorter and makes it refuse
// NULL. A longer column keeps its length: nothing stored is cut. A NULL stored
// in it fails the statement, and with it the step.
void widenNotNull(const QString& table, const QString& column, int length)
{
    SetNVarCharColumnLength(table, column, length, true);
    // Repeating this on a column that already refuses NULL does no harm in PostgreSQL. The names
    // are pasted in unquoted, so they have to be plain identifiers.
    ExecuteStatement(QStringLiteral("alter table %1 alter column %2 set not null").arg(table, column));
}

// --- the persons, the questionnaires and the clearing bodies ----------------

void clearingMembershipColumns(const QString& table)
{
    // PostgreSQL gives the default to the rows already stored, so existing persons start with 'N'.
    // The column still admits NULL, which an explicit insert can put there, so a reader has to
    // expect a third state.
    AddColumn(table, QStringLiteral("clr_client_member varchar(1) null default 'N'"));
    AddColumn(table, QStringLiteral("Client_Law varchar(100) null"));
}

// An existing table is left exactly as it is by "if not exists", columns included. A column added
// to one of these texts later would not reach a database that already has the table; that needs an
// AddColumn call.
void clearingTables()
{
    ExecuteStatement(QStringLiteral(
        "create table if not exists place_trade (code_place varchar(8) null, name_place varchar(120) null, "
        "code_MIC varchar(8) null, in_use varchar(1) not null default 'Y')"));
    // One table holds the body of both 19/0 and 19/1. The primary key on doc_id allows one body
    // per document, and the foreign key means the documents row has to be written first. The
    // column names come back in XML190_v1 and copy190_1 below, so the three change together.
    ExecuteStatement(QStringLiteral(
        "create table if not exists order19 (doc_id integer not null, clr_client_code varchar(12) null, "
        "con_code varchar(12) null, client_s varchar(12) null, dep_acc_c varchar(12) null, sec_c varchar(17) null, "
        "client_r varchar(12) null, corr_acc_c varchar(12) null, corr_sec_c varchar(17) null, deal_num varchar(16) null, "
        "deal_date timestamp(3) null, deal_type varchar(4) null, place_of_trade varchar(60) null, "
        "reserv_money varchar(1) null, sen_acc varchar(35) null, sen_bic varchar(11) null, rec_acc varchar(35) null, "
        "rec_bic varchar(11) null, add_info varchar(128) null, pay_sum numeric(15,2) null, pay_curr varchar(3) null, "
        "constraint pk_order19 primary key (doc_id), "
        "constraint fk_order19_doc_id foreign key (doc_id) references documents (doc_id))"));
    // The upper-case names are unquoted, so PostgreSQL folds them to lower case and queries may
    // use either. The columns after DOC_ID are the ones listed again in body199, from which the
    // XML source and the copy statement are built.
    ExecuteStatement(QStringLiteral(
        "create table if not exists order199 (DOC_ID integer not null, ON_FINISH varchar(1) null, PERIOD varchar(1) null, "
        "SEN_BIC varchar(11) null, SEN_ACC varchar(35) null, PAY_SUM numeric(15,2) null, PAY_CURR varchar(3) null, "
        "OW_ACC varchar(34) null, OW_SWIFT varchar(11) null, OW_ACC_N1 varchar(35) null, OW_ACC_N2 varchar(35) null, "
        "OW_ADDR1 varchar(35) null, OW_ADDR2 varchar(35) null, BANK_ACC_C varchar(34) null, OW_B_SWIFT varchar(11) null, "
        "OW_BN_N1 varchar(35) null, OW_BN_N2 varchar(35) null, OW_BN_A1 varchar(35) null, OW_BN_A2 varchar(35) null, "
        "MD_BN_N1 varchar(35) null, MD_BN_N2 varchar(35) null, MD_BN_A1 varchar(35) null, MD_BN_A2 varchar(35) null, "
        "MD_B_SWIFT varchar(11) null, ADD_INFO varchar(128) null, "
        "constraint pk_order199 primary key (DOC_ID), "
        "constraint fk_order199_doc_id foreign key (DOC_ID) references documents (DOC_ID))"));
}

// Has to run before update1258, whose q_clients view selects clr_client_member and Client_Law, and
// before clearing requisites are stored, because the kind "CL" needs the two characters that
// prop_curr gets here.
void update1512()
{
    clearingMembershipColumns(kPersons);
    clearingMembershipColumns(kAnkets);
    clearingTables();
    const QString payments = QStringLiteral("o07_payment_req");
    // The first word of each entry is the column name, the rest its definition. The
    // CLEARING_DETAIL template reads all nine by these exact names, "forein" included, and gives
    // the two owner fields a differently spelled tag in the XML.
    const char* const clearingDetails[] = {
        "depo_acc_num varchar(12) null",      "section_num varchar(17) null",         "tolerance numeric(15,2) null",
        "bic_bik varchar(11) null",           "bank_acc varchar(34) null",            "forein_owner_name varchar(70) null",
        "clr_client_code varchar(12) null",   "forein_owner_adr varchar(70) null",    "bank_acc_owner_code varchar(12) null",
    };
    for (const char* column : clearingDetails)
        AddColumn(payments, QString::fromLatin1(column));
    // Room for the new kind "CL" of payment requisites.
    widenNotNull(payments, QStringLiteral("prop_curr"), 2);
    // A NOT NULL column can be added to a table that has rows only because the default fills them:
    // existing order codes get 'N' here, and existing account types get 'Y' in the next statement.
    AddColumn(QStringLiteral("order_codes"), QStringLiteral("f_calc_exec_period varchar(1) not null default 'N'"));
    AddColumn(QStringLiteral("account_types"), QStringLiteral("in_use varchar(1) not null default 'Y'"));
    runRoutineScript(QStringLiteral("steps/v101/p_docs_info_add.sql"), {QStringLiteral("p_docs_info_add")});
    widenNotNull(QStringLiteral("account_types"), QStringLiteral("description"), 100);
    // Adding an identity column makes PostgreSQL number the rows already stored, so old securities
    // get an id as well. "By default" still lets an insert supply its own value, and such a value
    // does not advance the sequence.
    AddColumn(QStringLiteral("order_sec"), QStringLiteral("order_sec_id integer generated by default as identity not null"));
}

// The person columns of the register's forms.
void update1258Columns(const QString& table)
{
    // These six are read by name in the three views of update1258 and in version 5 of the AA001
    // template. Both tables need them: the views read persons, while the template is filled from
    // ankets.
    const char* const columns[] = {"kio varchar(5) null",          "regist_ogrn varchar(120) null",
                                   "jury_index varchar(35) null",  "post_index varchar(35) null",
                                   "comments varchar(254) null",   "cor_kpp varchar(9) null"};
    for (const char* column : columns)
        AddColumn(table, QString::fromLatin1(column));
}

// Shared by q_clients, q_deponents and q_registrators, so a column added here appears in all
// three. It must not repeat a name that a view adds on its own, since PostgreSQL refuses a view
// with two columns of one name. That is why mfun_version is named only in the two views that show
// it.
const char kCommonPersonColumns[] =
    "add_info, AGR_DATE, agr_name, AGR_NUM, bank_city, BANK_NAME, BIC, CLIENT_TYP, cor_inn, cor_name, COR_RUR, COR_VAL, "
    "CORR_BANK, CORR_FIL, COUNTRY_C, dc, DOCUM_SER, DOCUM_TYPE, E_MAIL, f_or_p, FAX, FC_BANK_N, FC_BIC, FC_CORR_B, "
    "FC_CORR_F, FC_MRC_N, full_latin_name, IIN, INN, Is_Client, Is_Deponent, Is_Entrustor, is_registrator, JURY_ADDR, "
    "kpp, LATIN_NAME, LICENSE_D, LICENSE_N, LICENSE_O, MRC_NAME, name, NUM_REG, ogrn_code, ogrn_date, org_form, OWN_BIC, "
    "person_code, person_id, POST_ADDR, RAT_O_DATE, REGION_C, REGIST_DAT, REGIST_ORG, REGISTR_C, rts_code, sector_c, "
    "sedparticipant, self_code, self_name, SERV_PLACE, short_name, SWIFT, TELEPHONE, version, WHO_R_OUT";

// The columns come first because a view cannot be created over a column that does not exist yet.
// The membership columns that q_clients also reads were added by update1512.
void update1258()
{
    update1258Columns(kPersons);
    update1258Columns(kAnkets);
    const QString common = QString::fromLatin1(kCommonPersonColumns);
    // person_code is already in the common list, so here it is given out a second time under the
    // alias person_c. Without the alias the view would have two columns of the same name and be
    // refused.
    const QString registerColumns = QStringLiteral("comments, post_index, jury_index, cor_kpp, kio, regist_ogrn, person_code as person_c");
    // A person is a client either by the flag or by having one of the codes in q_own_code. The
    // second condition brings in the user's own codes even where Is_Client is 'N' or NULL.
    ReplaceView(QStringLiteral("q_clients"),
                QStringLiteral("select %1, clr_client_member, Client_Law, %2 from persons "
                               "where Is_Client = 'Y' or person_code in (select OWN_CODE from q_own_code)")
                    .arg(common, registerColumns));
    ReplaceView(QStringLiteral("q_deponents"),
                QStringLiteral("select %1, mfun_version, %2 from persons where Is_Deponent = 'Y'").arg(common, registerColumns));
    // The two case expressions turn every value other than 'Y', NULL included, into 'N'. Readers
    // of the view therefore see just two states, though the persons table may hold a third.
    ReplaceView(QStringLiteral("q_registrators"),
                QStringLiteral("select %1, mfun_version, case when Agr_of_sign = 'Y' then Agr_of_sign else 'N' end as Agr_of_sign, "
                               "begin_time, end_time, via_ta, case when ta_agreement = 'Y' then ta_agreement else 'N' end "
                               "as ta_agreement, %2 from persons where is_registrator = 'Y'")
                    .arg(common, registerColumns));
}

// --- registrations -----------------------------------------------------------

void paymentDestinations()
{
    // Holds what differs between the destinations. The other values of the row are fixed in the
    // insert below, so a destination that needs a different one of them needs a new field here.
    struct Destination {
        const char* id;
        const char* name;
        const char* allowCurrency;
    };
    const Destination destinations[] = {
        {"14",
         "Для расчетов по клирингу через счет в КВБ или счет во внешнем банке (с передачей права управления счетом КВБ)",
         "3"},
        {"15",
         "Для вывода денежных средств при расчетах по клирингу через счет во внешнем банке (без передачи права управления "
         "счетом КВБ)",
         "2"},
    };
    // Ids and currency settings are passed as text and quoted by StepLiteral, so they reach the
    // table as strings. The markers are filled in one pass, so nothing inside a name could be
    // taken for a marker.
    for (const Destination& d : destinations)
        InsertOrKeep(QStringLiteral("INSERT INTO o_dest_types (dest_type_id, destination_name, use_dest, "
                                              "allow_only_depon, unique_property, allow_depo_acc, allow_currency) "
                                              "VALUES(%1, %2, 'Y', '2', '4', 'Y', %3) ")
                                   .arg(StepLiteral(d.id), StepLiteral(d.name), StepLiteral(d.allowCurrency)));
}

// questionnaireOrdersV5 makes version 5 from this text by replacing "<#iin>" and "</AA001>". Both
// must stay here letter for letter: QString::replace changes nothing and reports nothing when it
// does not find its text.
const char kAa001V4[] =
    "<AA001><#person_c><#short_name><#name type=STRING254><#full_latin_name type=STRING254><#latin_name><#country_c>"
    "<#region_c><#num_reg type=STRING10><#inn><#iin><#own_bic><#sector_c><#ogrn_code><#ogrn_date type=DATE><#registr_c>"
    "<#regist_dat type=DATE><#regist_org><#jury_addr><#post_addr><#telephone><#fax><#swift><#e_mail><#cor_rur>"
    "<#cor_name type=STRING160><#cor_inn><#bank_name><#bank_city><#corr_bank><#bic><#add_info type=STRING254><#kpp>"
    "<#serv_place><#client_typ><#org_form type=STRING254><#client_law type=STRING100></AA001>";
// Stored unchanged as version 4 and as version 5, so an edit here alters both formats at once. A
// change meant for one format needs a text of its own.
const char kAa006[] =
    "<AA006><#person_c><#short_name type=STRING30><#name type=STRING120><#country_c><#region_c><#regist_dat type=DATE>"
    "<#num_reg type=STRING10><#docum_type><#docum_ser><#inn><#rat_o_date type=DATE><#who_r_out><#jury_addr><#post_addr>"
    "<#telephone><#fax><#e_mail><#cor_rur><#bank_name><#corr_bank><#bic><#serv_place><#client_law type=STRING100></AA006>";
// The ANKETS template is included after the closing tag, so the questionnaires follow the AF005
// element instead of lying inside it. Versions 4 and 5 both use this text, for orders 05 and 06
// alike.
const char kAf005[] = "<AF005><#person_c><#change></AF005><#TEMPLATE name=ANKETS>";

// The order header that every order's XML source starts with.
const char kOrderHeader_v101[] =
    "o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID as ORDER_T_ID, os.EXECUTE_DT, "
    "os.EXPIRAT_DT, os.REG_N, os.REG_DT, os.REJECTED, os.SIGNATUR";

// The body copy of a questionnaire order: the copy statement's place-holders are
// the target table, the new document, the source table and the source document.
const char kQuestionnaireBodyCopy[] =
    "insert into %s (DOC_ID, PERSON_C, CHANGE) select %d as DOC_ID, PERSON_C, CHANGE from %s where DOC_ID = %d";

// Builds descriptors 349 and 350 out of 120 and 84: the pages and SQL links are taken from the old
// descriptor with the changed ids exchanged, so what the old format had is carried over rather
// than listed again. questionnaireOrdersV5 in turn copies from 349 and 350 and relies on this
// having run.
void questionnaireOrdersV4()
{
    RegisterNewDescriptor(349, QStringLiteral("05"), QStringLiteral("ORDER05"), 87, 120);
    RegisterNewDescriptor(350, QStringLiteral("06"), QStringLiteral("ORDER06"), 87, 84);
    CopyOrderViewsReplacing(349, QStringLiteral("05_4"), QStringLiteral("05_5"), 120);
    CopyOrderViewsReplacing(350, QStringLiteral("06_2"), QStringLiteral("06_3"), 84);

    StoreXmlTemplate(QStringLiteral("AF005"), QString::fromLatin1(kAf005), 4, QStringLiteral("4"));
    // Orders 05 and 06 share the one template. It is bound by name and XML version, so the row has
    // to be stored before either descriptor can be tied to it.
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005"), QStringLiteral("4"), 349);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005"), QStringLiteral("4"), 350);
    StoreXmlTemplate(QStringLiteral("AA001"), QString::fromLatin1(kAa001V4), 4, QStringLiteral("4"));
    // Both version columns have to match, so only the second version of AA006 goes and any other
    // version of that template stays.
    ExecuteStatement(QStringLiteral("delete from XML_Templates where xml_template_name = 'AA006' and xml_template_version = 2 "
                                    "and  xml_version = '2'"));
    StoreXmlTemplate(QStringLiteral("AA006"), QString::fromLatin1(kAa006), 4, QStringLiteral("4"));

    // Each id stored here is the new id of one of the links made below. An id that is added or
    // renamed has to be changed in both places.
    for (const char* id : {"xml05_v4", "xml06_v2", "report05_v4", "report06_v2", "order01_cpy4", "order06_cpy3"})
        StoreSqlText(QString::fromLatin1(id), NotWrittenText());
    // With document 7 copied to 9 in order05, the filled statement reads "insert into order05
    // (DOC_ID, PERSON_C, CHANGE) select 9 as DOC_ID, PERSON_C, CHANGE from order05 where DOC_ID =
    // 7". The order of the four place-holders is therefore part of the contract.
    StoreSqlText(QStringLiteral("copy05_2"), QString::fromLatin1(kQuestionnaireBodyCopy));
    StoreSqlText(QStringLiteral("copy06_2"), QString::fromLatin1(kQuestionnaireBodyCopy));

    CopySqlLinksReplacing(349, QStringLiteral("xml05_v3"), QStringLiteral("xml05_v4"), 120, QStringLiteral("XML"));
    CopySqlLinksReplacing(350, QStringLiteral("xml06"), QStringLiteral("xml06_v2"), 84, QStringLiteral("XML"));
    CopySqlLinksReplacing(349, QStringLiteral("report05_v3"), QStringLiteral("report05_v4"), 120, QStringLiteral("RPT"));
    CopySqlLinksReplacing(350, QStringLiteral("report06"), QStringLiteral("report06_v2"), 84, QStringLiteral("RPT"));
    // Each of these descriptors has two links of type CPY, 0 for the order body and 1 for the
    // second copy statement. The number tells them apart, which the XML and RPT links above do not
    // need.
    CopySqlLinksReplacing(349, QStringLiteral("order05_copy"), QStringLiteral("copy05_2"), 120, QStringLiteral("CPY"), 0);
    CopySqlLinksReplacing(349, QStringLiteral("order01_cpy3"), QStringLiteral("order01_cpy4"), 120, QStringLiteral("CPY"), 1);
    CopySqlLinksReplacing(350, QStringLiteral("order06_copy"), QStringLiteral("copy06_2"), 84, QStringLiteral("CPY"), 0);
    CopySqlLinksReplacing(350, QStringLiteral("order06_cpy2"), QStringLiteral("order06_cpy3"), 84, QStringLiteral("CPY"), 1);
}

void clearingOrders()
{
    // The code rows are written ahead of the descriptors with the same order type. Lists join
    // descriptors to order_codes on order_type_id with an inner join, so a descriptor without its
    // code would not show up in them.
    AddOrderCodeRow(QStringLiteral("19/0"), QStringLiteral("Исполнение сделки с ценными бумагами. Поставка"),
                    QStringLiteral("ORDER"), 1, 1, 90, true);
    AddOrderCodeRow(QStringLiteral("19/1"), QStringLiteral("Исполнение сделки с ценными бумагами. Получение"),
                    QStringLiteral("ORDER"), 1, 1, 90, true);
    // The closing 0 names no earlier descriptor, in contrast to the 120 and 84 of the
    // questionnaire orders. With nothing to copy from, the pages and the XML, RPT and CPY links
    // are all added one by one below.
    RegisterNewDescriptor(351, QStringLiteral("19/0"), QStringLiteral("ORDER19"), 88, 0);
    RegisterNewDescriptor(352, QStringLiteral("19/1"), QStringLiteral("ORDER19"), 88, 0);
    // The pages are the one thing 19/0 and 19/1 do not share: each has its own set, while the body
    // table, template and SQL texts are common to both.
    AddStandardPages(351, QStringLiteral("190_1"));
    AddStandardPages(352, QStringLiteral("191_1"));

    // The two nested templates are found by name, so DOCUMENTS19 and SECURITIES19 must be stored
    // under exactly these names. They write the base documents and the securities as child nodes
    // of the order.
    StoreXmlTemplate(QStringLiteral("MF190"),
                     QStringLiteral("<MF190><#dep_acc_c><#sec_c><#corr_acc_c><#corr_sec_c><#deal_num><#deal_date type=DATE>"
                                    "<#place_of_trade><#con_code><#reserv_money><#deal_type><#clr_client_code><#sen_acc>"
                                    "<#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#add_info>"
                                    "<#TEMPLATE name=DOCUMENTS19 node=documents relationship=CHILD>"
                                    "<#TEMPLATE name=SECURITIES19 node=securities relationship=child></MF190>"),
                     1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("1"), 351);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF190"), QStringLiteral("1"), 352);
    // The last argument is the id of the SQL text that supplies the rows, stored below as
    // DOCUM_19. Grouping by order_doc_base_id gives one document node for each base, even if a
    // base comes in several rows.
    StoreXmlTemplate(QStringLiteral("DOCUMENTS19"),
                     QStringLiteral(" <documents><#TEMPLATE name=DOCUMENT table=order_doc_bases group=order_doc_base_id "
                                    "key=order_doc_base_id countername=order_doc_base_id node=document relationship=CHILD>"
                                    "</documents>"),
                     1, QStringLiteral("1"), QStringLiteral("DOCUM_19"));
    // The filter lets through only rows of order_sec whose SEC_DIR is N, so its SQL text SECUR_19
    // has to return that column. It does so through "select *".
    StoreXmlTemplate(QStringLiteral("SECURITIES19"),
                     QStringLiteral("<securities><#TEMPLATE name=SECURITY allrecord=TRUE filter=\"SEC_DIR==N\" table=order_sec "
                                    "node=security relationship=CHILD></securities>"),
                     1, QStringLiteral("1"), QStringLiteral("SECUR_19"));

    // The order header uses the aliases o, os and od, so the from clause has to define all three.
    // The left joins keep an order that has no base documents or securities. They also multiply
    // rows: two bases and three securities give 2 x 3 = 6 rows, which is why the nested templates
    // group and filter. Only %1 is filled here, and %d stays for the document id.
    StoreSqlText(QStringLiteral("XML190_v1"),
                 QStringLiteral("select %1, o.clr_client_code, o.con_code, o.client_s, o.dep_acc_c, o.sec_c, o.client_r, "
                                "o.corr_acc_c, o.corr_sec_c, o.deal_num, o.deal_date, o.deal_type, o.place_of_trade, "
                                "o.reserv_money, o.sen_acc, o.sen_bic, o.rec_acc, o.rec_bic, o.add_info, o.pay_sum, o.pay_curr, "
                                "db.*, s.Sec_Dir as SEC_DIR, s.sec_code, s.quantity from orders os inner join order19 o on "
                                "o.DOC_ID = os.DOC_ID inner join order_descriptors od on od.order_desc_id = os.order_desc_id "
                                "left join order_doc_bases db on db.DOC_ID = o.DOC_ID left join order_sec s on s.DOC_ID = "
                                "o.DOC_ID where o.DOC_ID = %d")
                     .arg(QString::fromLatin1(kOrderHeader_v101)));
    StoreSqlText(QStringLiteral("DOCUM_19"), QStringLiteral("select * from order_doc_bases where doc_id = %d"));
    StoreSqlText(QStringLiteral("SECUR_19"), QStringLiteral("select * from order_sec where doc_id = %d"));
    StoreSqlText(QStringLiteral("report190_1"), NotWrittenText());
    // The column list stands twice and must keep the same order in both places, because an insert
    // from a select matches by position. Only the order19 row is copied by this statement; base
    // documents and securities lie in tables of their own.
    StoreSqlText(QStringLiteral("copy190_1"),
                 QStringLiteral("insert into %s (doc_id, clr_client_code, con_code, client_s, dep_acc_c, sec_c, client_r, "
                                "corr_acc_c, corr_sec_c, deal_num, deal_date, deal_type, place_of_trade, reserv_money, sen_acc, "
                                "sen_bic, rec_acc, rec_bic, add_info, pay_sum, pay_curr) select %d as doc_id, clr_client_code, "
                                "con_code, client_s, dep_acc_c, sec_c, client_r, corr_acc_c, corr_sec_c, deal_num, deal_date, "
                                "deal_type, place_of_trade, reserv_money, sen_acc, sen_bic, rec_acc, rec_bic, add_info, pay_sum, "
                                "pay_curr from %s where doc_id = %d"));
    // Both descriptors point to the same three texts, so a change to one of these texts affects
    // delivery and receipt together.
    for (int desc : {351, 352}) {
        AddSqlLink(desc, QStringLiteral("XML190_v1"), QStringLiteral("XML"), 0);
        AddSqlLink(desc, QStringLiteral("report190_1"), QStringLiteral("RPT"), 0);
        AddSqlLink(desc, QStringLiteral("copy190_1"), QStringLiteral("CPY"), 0);
    }

    AddOrderCodeRow(QStringLiteral("19/9"), QStringLiteral("Вывод денежных средств с торгового счета"),
                    QStringLiteral("ORDER"), 1, 1, 90, true);
    RegisterNewDescriptor(353, QStringLiteral("19/9"), QStringLiteral("ORDER199"), 89, 0);
    AddStandardPages(353, QStringLiteral("199_1"));
    // Unlike MF190 this template nests nothing: a 19/9 order is a single order199 row, and its
    // source needs no further joins beyond the order header.
    StoreXmlTemplate(QStringLiteral("MF199"),
                     QStringLiteral("<MF199><#on_finish><#period><#sen_bic><#sen_acc><#pay_sum type=NUMBER><#pay_curr>"
                                    "<#ow_acc_n1><#ow_acc_n2><#ow_addr1><#ow_addr2><#ow_acc><#ow_swift><#ow_bn_n1><#ow_bn_n2>"
                                    "<#ow_bn_a1><#ow_bn_a2><#ow_b_swift><#bank_acc_c><#md_bn_n1><#md_bn_n2><#md_bn_a1>"
                                    "<#md_bn_a2><#md_b_swift><#add_info></MF199>"),
                     1, QStringLiteral("1"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("MF199"), QStringLiteral("1"), 353);
    // The one list of body columns from which the XML source and both halves of the copy statement
    // are made. A new column of order199 has to be added here, and to the MF199 template if it is
    // to be exported.
    const QString body199 = QStringLiteral(
        "ON_FINISH, PERIOD, SEN_BIC, SEN_ACC, PAY_SUM, PAY_CURR, OW_ACC, OW_SWIFT, OW_ACC_N1, OW_ACC_N2, OW_ADDR1, OW_ADDR2, "
        "BANK_ACC_C, OW_B_SWIFT, OW_BN_N1, OW_BN_N2, OW_BN_A1, OW_BN_A2, MD_BN_N1, MD_BN_N2, MD_BN_A1, MD_BN_A2, MD_B_SWIFT, "
        "ADD_INFO");
    QString body199Qualified = body199;
    // Turns "ON_FINISH, PERIOD" into "o.ON_FINISH, o.PERIOD": the replacement covers every name
    // after a separator, and the prepend covers the first, which has none before it. It relies on
    // each separator being exactly a comma and one space, also where two string pieces meet. The
    // alias keeps a body column from clashing with one of the same name in orders.
    body199Qualified.replace(QStringLiteral(", "), QStringLiteral(", o.")).prepend(QStringLiteral("o."));
    StoreSqlText(QStringLiteral("XML199_v1"),
                 QStringLiteral("select %1, %2 from orders os inner join order199 o on o.DOC_ID = os.DOC_ID inner join "
                                "order_descriptors od on od.order_desc_id = os.order_desc_id where o.DOC_ID = %d")
                     .arg(QString::fromLatin1(kOrderHeader_v101), body199Qualified));
    StoreSqlText(QStringLiteral("report199_1"), NotWrittenText());
    // Both %2 marks receive the same list, so the target and source columns cannot get out of
    // step. The %s and %d marks are left for the table names and document ids of the copy itself.
    StoreSqlText(QStringLiteral("copy199_1"), QStringLiteral("insert into %s (DOC_ID, %2) select %d as DOC_ID, %2 from %s where DOC_ID = %d")
                                                  .replace(QStringLiteral("%2"), body199));
    AddSqlLink(353, QStringLiteral("XML199_v1"), QStringLiteral("XML"), 0);
    AddSqlLink(353, QStringLiteral("report199_1"), QStringLiteral("RPT"), 0);
    AddSqlLink(353, QStringLiteral("copy199_1"), QStringLiteral("CPY"), 0);

    for (const char* form : {"MS190", "MS102", "MS199"}) {
        // The order type is NULL, and NULLs count as different in a unique key by default. A key
        // containing that column would not stop a second row, so the form name is looked up before
        // the insert.
        const QString insert =
            QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (NULL, %1)").arg(StepLiteral(form));
        // Kept, the count travels with the insert.
        ExecuteOrKeepBlock(QStringLiteral("if not exists (select 1 from terminal_reports where report_form = %1) then\n"
                                          "%2%3;\nend if;")
                               .arg(StepLiteral(form), insert,
                                    ConflictClauseSkipsDuplicates() ? QStringLiteral(" on conflict do nothing") : QString()),
                           [form, insert] {
                               QSqlQuery& q = OpenQuery(QStringLiteral("select count(*) cnt from terminal_reports where "
                                                                       "report_form = %1 ")
                                                            .arg(StepLiteral(form)));
                               // The count is copied out and the query closed before the insert
                               // runs, so nothing reads from q after CloseQuery. A lookup that
                               // returns no row counts as 0 and leads to the insert.
                               const int count = q.next() ? q.value(0).toInt() : 0;
                               CloseQuery();
                               if (count == 0)
                                   InsertOrKeep(insert);
                           });
    }
}

// Adds the third format of order 07 as descriptor 354, built from 122. The new part is the
// clearing requisites: rows of o07_payment_req with prop_curr "CL", whose columns update1512 has
// added.
void paymentRequisitesV3()
{
    RegisterNewDescriptor(354, QStringLiteral("07"), QStringLiteral("ORDER07"), 90, 122);
    CopyOrderViewsReplacing(354, QStringLiteral("07_2"), QStringLiteral("07_3"), 122);
    StoreXmlTemplate(QStringLiteral("AF005_2"),
                     QStringLiteral("<AF005><#person_cod tag=person_c><#change joker=TRUE></AF005>"
                                    "<#TEMPLATE name=GF088 node=GF088 relationship=SIBLING>"),
                     3, QStringLiteral("3"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005_2"), QStringLiteral("3"), 354);
    // prop_curr chooses the branch: R goes to roubles, C to currencies and CL to clearing_details.
    // A row with CL thus never lands among the currencies, although both values begin with C.
    StoreXmlTemplate(QStringLiteral("GF088"),
                     QStringLiteral("<GF088><#destinatio tag=destination><#person_cod tag=person_c><#fixing_date type=DATE>"
                                    "<#corporate_code><#TEMPLATE name=ROUBLES criteria=\"prop_curr==R\" node=roubles "
                                    "relationship=CHILD><#TEMPLATE name=CURRENCIES criteria=\"prop_curr==C\" node=currencies "
                                    "relationship=CHILD><#TEMPLATE name=CLEARING_DETAILS criteria=\"prop_curr==CL\" "
                                    "node=clearing_details relationship=CHILD></GF088>"),
                     3, QStringLiteral("3"));
    // The wrapper repeats the CL condition as a filter on the rows, because one order can hold
    // requisites of several kinds. Grouping by pay_req_id then writes one clearing_detail for each
    // requisites row.
    StoreXmlTemplate(QStringLiteral("CLEARING_DETAILS"),
                     QStringLiteral("<clearing_details><#TEMPLATE name=CLEARING_DETAIL filter=\"prop_curr==CL\" "
                                    "group=pay_req_id table=o07_payment_req node=clearing_detail relationship=CHILD "
                                    "key=pay_req_id></clearing_details>"),
                     1, QStringLiteral("1"));
    // A tag argument sets the element name where it differs from the column: forein_owner_name is
    // written as foreign_owner_name, and currency_c as currency. Renaming the column therefore
    // need not change the exchanged XML, but the field name here has to follow it.
    StoreXmlTemplate(QStringLiteral("CLEARING_DETAIL"),
                     QStringLiteral("<clearing_detail><#depo_acc_num><#section_num><#currency_c tag=currency>"
                                    "<#tolerance type=NUMBER><#bic_bik><#bank_name><#bank_acc><#bank_acc_owner_code>"
                                    "<#forein_owner_name tag=foreign_owner_name><#forein_owner_adr tag=foreign_owner_address>"
                                    "<#clr_client_code><#add_info tag=comments></clearing_detail>"),
                     1, QStringLiteral("1"));
    StoreSqlText(QStringLiteral("xml07_3"), NotWrittenText());
    StoreSqlText(QStringLiteral("report07_v3"), NotWrittenText());
    // Copies the order's own row alone. The payment requisites are rows of o07_payment_req and are
    // not touched by this statement.
    StoreSqlText(QStringLiteral("o07_cpy3"),
                 QStringLiteral("insert into %s (DOC_ID, change, person_cod, destinatio, fixing_date, corporate_code) "
                                "select %d as DOC_ID, change, person_cod, destinatio, fixing_date, corporate_code from %s "
                                "where DOC_ID = %d"));
    CopySqlLinksReplacing(354, QStringLiteral("xml07_2"), QStringLiteral("xml07_3"), 122, QStringLiteral("XML"));
    CopySqlLinksReplacing(354, QStringLiteral("report07_v2"), QStringLiteral("report07_v3"), 122, QStringLiteral("RPT"));
    CopySqlLinksReplacing(354, QStringLiteral("o07_cpy2"), QStringLiteral("o07_cpy3"), 122, QStringLiteral("CPY"));
}

void lockEngine()
{
    // All seven routines are dropped before the script runs, so the script has to create each of
    // them again. A name left in this list but taken out of the script would simply vanish from
    // the database.
    runRoutineScript(QStringLiteral("steps/v101/UPDATE_1511.sql"),
                     {QStringLiteral("p_lck_add"), QStringLiteral("p_lck_delete_lock"), QStringLiteral("p_lck_delete_user_lock"),
                      QStringLiteral("p_lck_blocked_lock"), QStringLiteral("p_add_system_message"),
                      QStringLiteral("p_check_zelt_user"), QStringLiteral("p_check_vlem_version")});
    // The lock type is stored before the relation that names it. The relation pairs VLEM with
    // itself, so one running instance blocks the attempt to start a second.
    InsertOrKeep(QStringLiteral("insert into lock_types(lock_type, name, attempt_name, block_name) values ('VLEM', %1, %2, %3)")
                               .arg(StepLiteral("Запуск ВЛЕМа"), StepLiteral("запустить ВЛЕМ"), StepLiteral("работает ВЛЕМ")));
    InsertOrKeep(QStringLiteral("insert into lock_rel(attempt_lock, block_lock) values ('VLEM', 'VLEM')"));
    const QString description = StepLiteral("Использовать новый механизм блокировок");
    // Where the setting already exists, the update puts VARVALUE back to 'N'. A database that had
    // been switched to 'Y' by hand does not keep that choice when this step runs.
    ExecuteInsertOrUpdate(QStringLiteral("insert into control (SYSTEMID, VARNAME, VARVALUE, DESCRIPTION) values ('SYS', "
                                     "'USE_NEW_LOCK_ENGINE', 'N', %1)")
                          .arg(description),
                      QStringLiteral("update control set VARVALUE = 'N', DESCRIPTION = %1 where SYSTEMID = 'SYS' and "
                                     "VARNAME = 'USE_NEW_LOCK_ENGINE'")
                          .arg(description));
}

void informationRequests()
{
    const QString if444 = QStringLiteral(
        "<IF444> <#rep_form> <#sec_list> <#full tag=type_form> <#on_finish> <#period> <#dparam> <#start_date type=DATE> "
        "<#end_date type=DATE> <#person_c> <#open_close type=NUMBER default=0> <#depo_acc_c> <#section_c tag=sec_c> "
        "<#security_c> <#make_trans tag=make_transf> <#security_isin> <#CORPORATE_ACTION_REFERENCE_KVB tag=reference> "
        "<#quantity type=NUMBER_BCD> <#zero_sec> </IF444> ");
    StoreXmlTemplate(QStringLiteral("IF444_3"), if444, 3, QStringLiteral("3"));
    for (int desc : {341, 342, 343})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_3"), QStringLiteral("3"), desc);
    // The second template differs in one source field: the section is read from section_t instead
    // of section_c. The tag stays sec_c, so both produce the same element. Descriptors 344 and 345
    // use this one, 341 to 343 the first. The searched text must match the template above exactly,
    // or the two would silently be equal.
    QString if44444 = if444;
    if44444.replace(QStringLiteral("<#section_c tag=sec_c>"), QStringLiteral("<#section_t tag=sec_c>"));
    StoreXmlTemplate(QStringLiteral("IF444_44_3"), if44444, 3, QStringLiteral("3"));
    for (int desc : {344, 345})
        SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("IF444_44_3"), QStringLiteral("3"), desc);
}

// Takes 390 and 391 from descriptors 349 and 350, so it has to run after questionnaireOrdersV4,
// and 392 from the existing 121. The AA001 text it derives names the six columns that update1258
// adds to ankets.
void questionnaireOrdersV5()
{
    RegisterNewDescriptor(390, QStringLiteral("05"), QStringLiteral("order05"), 92, 349);
    RegisterNewDescriptor(391, QStringLiteral("06"), QStringLiteral("order06"), 92, 350);
    RegisterNewDescriptor(392, QStringLiteral("90"), QStringLiteral("order90"), 93, 121);
    CopyOrderViewsReplacing(390, QStringLiteral("05_5"), QStringLiteral("05_6"), 349);
    CopyOrderViewsReplacing(391, QStringLiteral("06_3"), QStringLiteral("06_4"), 350);
    CopyOrderViewsReplacing(392, QStringLiteral("90_3"), QStringLiteral("90_4"), 121);

    StoreXmlTemplate(QStringLiteral("AF005"), QString::fromLatin1(kAf005), 5, QStringLiteral("5"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005"), QStringLiteral("5"), 390);
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF005"), QStringLiteral("5"), 391);
    QString aa001 = QString::fromLatin1(kAa001V4);
    // Version 5 drops iin and gains six fields just before the closing tag, so the end becomes
    // "<#client_law type=STRING100><#kio>" and so on up to "<#cor_kpp></AA001>". The work is done
    // on a copy, so version 4 keeps its text.
    aa001.replace(QStringLiteral("<#iin>"), QString());
    aa001.replace(QStringLiteral("</AA001>"),
                  QStringLiteral("<#kio><#regist_ogrn><#jury_index tag=index><#post_index><#comments><#cor_kpp></AA001>"));
    StoreXmlTemplate(QStringLiteral("AA001"), aa001, 5, QStringLiteral("5"));
    StoreXmlTemplate(QStringLiteral("AA006"), QString::fromLatin1(kAa006), 5, QStringLiteral("5"));
    // The sections lie inside AF090, while the questionnaires follow it as a sibling and are
    // written only when change equals 1. An order 90 with another change value goes out without
    // questionnaires.
    StoreXmlTemplate(QStringLiteral("AF090"),
                     QStringLiteral("<AF090><#depo_acc_c><#base_on tag=based_on><#TEMPLATE name=SECTIONS node=sections "
                                    "filter=\"change!=\" relationship=CHILD></AF090><#TEMPLATE name=ANKETS_90 node=ankets "
                                    "criteria=\"change==1\" relationship=SIBLING>"),
                     5, QStringLiteral("5"));
    SetDescriptorXmlTemplateByXmlVersion(QStringLiteral("AF090"), QStringLiteral("5"), 392);
    StoreXmlTemplate(QStringLiteral("ANKETS_90"),
                     QStringLiteral("<ankets><#TEMPLATE name=ANKET_90 criteria=\"change==1\" relationship=CHILD joker=TRUE>"
                                    "</ankets>"),
                     5, QStringLiteral("5"));
    StoreXmlTemplate(QStringLiteral("ANKET_90"),
                     QStringLiteral("<#TEMPLATE name=AA001 filter=\"F_OR_P==J\" allrecord=TRUE table=ankets node=AA001 "
                                    "relationship=CHILD key=ANKET_ID><#TEMPLATE name=AA006 filter=\"F_OR_P==I\" allrecord=TRUE "
                                    "table=ankets node=AA006 relationship=CHILD key=ANKET_ID>"),
                     5, QStringLiteral("5"));

    for (const char* id : {"xml05_v5", "xml06_v3", "xml90_v4", "report05_v5", "report06_v3", "report90_v4", "order01_cpy5",
                           "order06_cpy4", "order90_cpy4"})
        StoreSqlText(QString::fromLatin1(id), NotWrittenText());

    // One call of CopySqlLinksReplacing as data. The num field tells apart several links of one
    // type; -1 is used for the XML and RPT rows, where no link number is picked.
    struct Link {
        int dest;
        const char* oldId;
        const char* newId;
        int source;
        const char* type;
        int num;
    };
    // Where the old and new id are equal, as for copy05_2, order90_copy and order90_cpy2, the link
    // is carried over unchanged. Without such a row the new descriptor would lack that copy
    // statement. Descriptor 392 has three CPY links, numbered 0, 1 and 2.
    const Link links[] = {
        {390, "xml05_v4", "xml05_v5", 349, "XML", -1},        {391, "xml06_v2", "xml06_v3", 350, "XML", -1},
        {392, "xml90_v3", "xml90_v4", 121, "XML", -1},        {390, "report05_v4", "report05_v5", 349, "RPT", -1},
        {391, "report06_v2", "report06_v3", 350, "RPT", -1},  {392, "report90_v3", "report90_v4", 121, "RPT", -1},
        {390, "order01_cpy4", "order01_cpy5", 349, "CPY", 1}, {391, "order06_cpy3", "order06_cpy4", 350, "CPY", 1},
        {392, "order01_cpy3", "order90_cpy4", 121, "CPY", 1}, {390, "copy05_2", "copy05_2", 349, "CPY", 0},
        {391, "order06_copy", "copy06_2", 350, "CPY", 0},     {392, "order90_copy", "order90_copy", 121, "CPY", 0},
        {392, "order90_cpy2", "order90_cpy2", 121, "CPY", 2},
    };
    for (const Link& l : links)
        CopySqlLinksReplacing(l.dest, QString::fromLatin1(l.oldId), QString::fromLatin1(l.newId), l.source,
                              QString::fromLatin1(l.type), l.num);
}

} // namespace

// The order of the calls matters. update1512 goes first because later parts use its columns: the
// clearing requisites in paymentRequisitesV3 and the views in update1258. questionnaireOrdersV4
// must precede questionnaireOrdersV5, which copies the pages and links of its descriptors.
ZELT_VERSION_STEP(101)
{
    SetSchemaVersion(QStringLiteral("101"), true);
    RunCheckProcedureScript();
    update1512();
    paymentDestinations();
    // A code of three characters such as "USD" stays and one of four goes. A NULL code also stays,
    // since its length is NULL and the comparison is not true.
    ExecuteStatement(QStringLiteral("delete from Currencies where length(currency_code) > 3"));
    questionnaireOrdersV4();
    clearingOrders();
    paymentRequisitesV3();
    lockEngine();
    informationRequests();
    update1258();
    questionnaireOrdersV5();
}
