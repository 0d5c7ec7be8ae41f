/*
 * Runs RegisterSubscriptionList on a database seeded with older sale agreements and reads the
 * results back with SQL: catalog rows, general agreements, requisite codes, counterparties, column
 * types, XML templates and the list's select. The seed has to be in place before RunStep, since
 * the step converts and fills existing rows as well as adding new ones. Several tests change the
 * seed first or run the step twice, to show what happens to longer codes, edited rows and repeated
 * inserts. Two others run it in an aborted transaction and check that the counterparties survive.
 * Expected values are the selected rows joined by commas, in the order the query gives.
 */
#include "RegistrationSetsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/SubscriptionList.h"

#include <QSqlQuery>

namespace {

// The database as version 24 leaves it for the set: the sale agreements of
// version 17 with their general agreements, one agreement with the
// requisites of its three parties, and counterparties in their first form.
class SubscriptionListTest : public RegistrationSetsTest
{
protected:
    // The seed hangs together by ids: document 501 owns transit document 701, and the agreement
    // row and the party rows refer to 701. Tests use 501 where a select filters by document and
    // 701 where it filters by transit document.
    void SetUp() override
    {
        RegistrationSetsTest::SetUp();
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, template_id, print_form_id, isactive) "
                            "values (58, '2SELL_RU', 18, 16, 'Y'), (59, '2SELL_CU', 18, 17, 'Y') on conflict do nothing"));
        // The insert above skips descriptors that are already there, whatever their flag, so this
        // update makes both active in either case. Without it a later 'N' would not prove that the
        // step switched them off.
        Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id in (58, 59)"));
        Exec(QStringLiteral("insert into tranzit_agrement_text (agrement_code, name, status) values "
                            "('1132', 'Первое', 'A'), ('1133', 'Второе', 'A') on conflict do nothing"));
        // Both agreements have to start as 'A' even if the insert skipped them, so that the 'D'
        // expected later can only come from the step.
        Exec(QStringLiteral("update tranzit_agrement_text set status = 'A'"));
        Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_num, doc_date, doc_status, keep_status) "
                            "values (501, 'TRANZIT', '17-1', '2026-03-02', 'EDIT', 'WORK')"));
        Exec(QStringLiteral("insert into tranzit_docs (tranzit_doc_id, doc_id, is_current, order_desc_id, store_in_kvb, encrypted, "
                            "delivery_timed_out) values (701, 501, 'Y', 58, 'N', 'N', 'N')"));
        // Each party has a different code here, so a value copied from the wrong one of the three
        // columns shows up in the party rows.
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, with_bp_code, dep_bp_code, clearing_org_bp_code) "
                            "values (701, 'RQ_SELLER', 'RQ_BUYER', 'RQ_CLEARING')"));
        // The party rows are made without a requisite code; filling it from the agreement row is
        // the step's work.
        for (const char* table : {"trzt_agr_r_prop", "trzt_agr_c_prop"})
            Exec(QStringLiteral("insert into %1 (tranzit_doc_id, seller_or_buyer) values (701, 'S'), (701, 'B'), (701, 'C')")
                     .arg(QLatin1String(table)));
        // With no column list, this insert relies on the first form of the table: code, name,
        // location and address, in that order and with no id column.
        Exec(QStringLiteral("insert into trzt_contragents values ('DEP000000001', 'Первый', 'Москва', 'ул. Первая, 1'), "
                            "('DEP000000002', 'Второй', 'Тверь', 'ул. Вторая, 2')"));
        Exec(QStringLiteral("insert into bank_props (person_code, proper_cod, prop_curr) values ('DEP000000001', 'R1', 'R')"));
    }
};

// Follows each new document type through the tables that describe it: code and descriptor, editor
// pages, linked statements and print form. The print form numbers tie the parts together: 85 uses
// 25, 86 uses 23 and 87 uses 24, and these three are looked up in rpt_templates at the end.
TEST_F(SubscriptionListTest, ListAndFourthAgreementsAreRegistered)
{
    RunStep(&RegisterSubscriptionList);
    struct Case
    {
        int id;
        // Nine columns joined by '|'. concat_ws leaves out nulls together with their separator, so
        // the closing '|' of 86 and 87 means that body_table is an empty string and not null.
        const char* row;
        // Editor and page number pairs in page order, numbered from 0 without gaps.
        const char* pages;
        // Statement, type and number, sorted by type. A document has at most one statement of a
        // type here, so the order is fixed.
        const char* links;
    };
    const Case cases[] = {
        {85, "2LISTRU|Подписной лист|0|TRANZIT|18|25|1|Y|trzt_SubscrList",
         "trz_stnd:0,trz_agr_text:1,trz_SubscrList:2,history:3,trz_history:4",
         "chk_sell4:CHK:0,report_LISTR:RPT:0,xmlSubsList:XML:0"},
        {86, "2SELL4RU|Договор купли-продажи (рубли)|0|TRANZIT|18|23|1|Y|",
         "trz_stnd:0,trz_agr_text:1,trz_agr1_2:2,trz_agr2_2:3,history:4,trz_history:5", "chk_sell4:CHK:0,report_SELR2:RPT:0"},
        {87, "2SELL4CU|Договор купли-продажи (валюта)|0|TRANZIT|18|24|1|Y|",
         "trz_stnd:0,trz_agr_text:1,trz_agr1_2:2,trz_agr2_2:3,history:4,trz_history:5", "chk_sell4:CHK:0,report_SELC2:RPT:0"},
    };
    for (const Case& c : cases) {
        // The inner join to order_codes makes a descriptor without its code row give no result at
        // all, so this one comparison covers both tables.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', od.order_type_id, oc.order_name, oc.period, oc.doc_type, "
                                        "od.template_id, od.print_form_id, od.editor_version, od.isactive, od.body_table) "
                                        "from order_descriptors od join order_codes oc on oc.order_type_id = od.order_type_id "
                                        "where od.order_desc_id = %1")
                             .arg(c.id)),
                  QString::fromUtf8(c.row))
            << c.id;
        EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = %1 "
                                        "order by page_number")
                             .arg(c.id)),
                  QString::fromUtf8(c.pages))
            << c.id;
        EXPECT_EQ(Column(QStringLiteral("select SQL_ID || ':' || SQL_TYPE || ':' || NUM from SQL_descriptors "
                                        "where order_desc_id = %1 order by SQL_TYPE")
                             .arg(c.id)),
                  QString::fromUtf8(c.links))
            << c.id;
    }
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, print_form, description) from rpt_templates "
                                    "where print_form_id between 23 and 25 order by 1")),
              QStringLiteral("23|SELLR2|SELLR,24|SELLC2|SELLC,25|LISTR|LISTR"));
    // Both old descriptors were set to 'Y' in SetUp; the step keeps their rows and only turns the
    // flag off.
    EXPECT_EQ(Column(QStringLiteral("select isactive from order_descriptors where order_desc_id in (58, 59)")), QStringLiteral("N,N"));
    // The %d has to be stored as it is: it is the place where the document id is filled in when
    // the select is run. All three new documents link to this one check.
    EXPECT_EQ(Scalar(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'chk_sell4'")).toString(),
              QStringLiteral("select * from tranzit_docs where doc_id=%d"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = 59 order by 1")),
              QStringLiteral("Date,OnlyMy,Status"));
}

TEST_F(SubscriptionListTest, ThirdGeneralAgreementReplacesTheFirstTwo)
{
    RunStep(&RegisterSubscriptionList);
    // The relation type tells the three documents of agreement 1134 apart: the list itself, the
    // sale in currency and the sale in roubles.
    EXPECT_EQ(Column(QStringLiteral("select order_type_id || ':' || relation_type from trzt_agr_order_rel "
                                    "where agrement_code = '1134' order by 1")),
              QStringLiteral("2LISTRU:LIST,2SELL4CU:CUR,2SELL4RU:RUB"));
    // The two earlier agreements stay in the table with status 'D' instead of being deleted, and
    // 1134 is the single active one.
    EXPECT_EQ(Column(QStringLiteral("select agrement_code || ':' || status from tranzit_agrement_text order by 1")),
              QStringLiteral("1132:D,1133:D,1134:A"));
    EXPECT_EQ(Scalar(QStringLiteral("select name from tranzit_agrement_text where agrement_code = '1134'")).toString(),
              QStringLiteral("Генеральное соглашение по заключению сделок купли-продажи ценных бумаг."));
    // The build carries no agreement text yet: nothing stands in for it in the database.
    EXPECT_TRUE(Scalar(QStringLiteral("select file_text is null from tranzit_agrement_text where agrement_code = '1134'")).toBool());
    EXPECT_TRUE(protocol.contains(QStringLiteral("[предупреждение] Текста генерального соглашения 1134 эта сборка ещё не "
                                                 "содержит: он оставлен в базе как был.")));
}

// The seller's code comes from with_bp_code, the buyer's from dep_bp_code and the clearing
// organisation's from clearing_org_bp_code. Each goes into both property tables, which makes two
// tables times three parties, six cases.
TEST_F(SubscriptionListTest, EachPartyGetsTheRequisiteCodeOfItsAgreementRow)
{
    RunStep(&RegisterSubscriptionList);
    struct Case
    {
        const char* table;
        const char* party;
        const char* code;
    };
    const Case cases[] = {
        {"trzt_agr_r_prop", "S", "RQ_SELLER"}, {"trzt_agr_c_prop", "S", "RQ_SELLER"},
        {"trzt_agr_r_prop", "B", "RQ_BUYER"},  {"trzt_agr_c_prop", "B", "RQ_BUYER"},
        {"trzt_agr_r_prop", "C", "RQ_CLEARING"}, {"trzt_agr_c_prop", "C", "RQ_CLEARING"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select proper_cod from %1 where tranzit_doc_id = 701 and seller_or_buyer = '%2'")
                             .arg(QLatin1String(c.table), QLatin1String(c.party)))
                      .toString(),
                  QString::fromUtf8(c.code))
            << c.table << " " << c.party;
}

TEST_F(SubscriptionListTest, LongerClearingCodeWidensTheRequisiteCodeInsteadOfFailing)
{
    // Five characters more than the 30 that proper_cod has with the ordinary seed. PostgreSQL
    // refuses a value too long for its column, so without widening the copy would fail and take
    // the whole step with it.
    const QString code35 = QStringLiteral("CLEARING-REQUISITES-CODE-OF-35-CHAR");
    // The widths expected below are written as 35, so a changed literal has to stop the test here
    // and not fail later with a misleading number.
    ASSERT_EQ(code35.size(), 35);
    Exec(QStringLiteral("update tranzit_doc_agr_sell set clearing_org_bp_code = '%1'").arg(code35));
    RunStep(&RegisterSubscriptionList);
    EXPECT_EQ(Scalar(QStringLiteral("select proper_cod from trzt_agr_r_prop where seller_or_buyer = 'C'")).toString(), code35);
    // The new width is exactly the length of the longest code, and the code itself arrives uncut.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                    "where table_name = 'trzt_agr_r_prop' and column_name = 'proper_cod'"))
                  .toInt(),
              35);
    // Both tables receive the clearing code, so each needs its own widening; one table alone would
    // still leave the other copy failing.
    EXPECT_EQ(Scalar(QStringLiteral("select proper_cod from trzt_agr_c_prop where seller_or_buyer = 'C'")).toString(), code35);
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                    "where table_name = 'trzt_agr_c_prop' and column_name = 'proper_cod'"))
                  .toInt(),
              35);
}

TEST_F(SubscriptionListTest, CounterpartiesOfTheFirstFormMoveToTheNewFormWithTheirRows)
{
    RunStep(&RegisterSubscriptionList);
    // Eight columns are read but five values appear in each row, because concat_ws drops the three
    // nulls. In "ул. Первая, 1,2|DEP000000002" the 1 ends the first address, and the 2 after the
    // comma is the id of the second row.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', trzt_contragent_id, person_code, inn, contragent_type, short_name, "
                                    "full_name, location, address) from trzt_contragents order by trzt_contragent_id")),
              QStringLiteral("1|DEP000000001|Первый|Москва|ул. Первая, 1,2|DEP000000002|Второй|Тверь|ул. Вторая, 2"));
    // The rebuilt table must also have its primary key and the indexes on the tax number and the
    // participant code, under these names.
    EXPECT_EQ(Column(QStringLiteral("select indexname from pg_indexes where tablename = 'trzt_contragents' order by 1")),
              QStringLiteral("trzt_contragents$primarykey,xak_bp_inn,xak_bp_person_code"));
    // A new counterparty takes the next id.
    Exec(QStringLiteral("insert into trzt_contragents (person_code) values ('DEP000000003')"));
    // The insert names no id, so the database supplies it. The moved rows hold 1 and 2, and
    // numbering that started afresh would collide with them.
    EXPECT_EQ(Scalar(QStringLiteral("select trzt_contragent_id from trzt_contragents where person_code = 'DEP000000003'")).toInt(), 3);
}

// The second run meets a table that already has the new form and must not convert it again.
TEST_F(SubscriptionListTest, CounterpartiesAlreadyInTheNewFormAreKept)
{
    RunStep(&RegisterSubscriptionList);
    // These values did not come from the first form, so a second conversion could not restore
    // them. Rebuilding the table would therefore show as a difference between the two dumps.
    Exec(QStringLiteral("update trzt_contragents set inn = '7700000001', full_name = 'Полное имя' where person_code = 'DEP000000001'"));
    const QStringList before = dump({QStringLiteral("trzt_contragents")});
    RunStep(&RegisterSubscriptionList);
    EXPECT_EQ(dump({QStringLiteral("trzt_contragents")}), before);
}

// A run whose every question to the server fails: the transaction is aborted
// before the set starts.
void runWithFailingProbes()
{
    // After a failed statement PostgreSQL refuses every further one until the transaction is
    // rolled back. The step's probes therefore get an error, which is not the same as the answer
    // "no such column".
    UpdateQuery().exec(QStringLiteral("select * from no_such_table"));
    RegisterSubscriptionList();
}

// Starts from the new form. A failed probe read as "the new column is missing" would send the step
// into replacing the table, so it has to end in an exception instead.
TEST_F(SubscriptionListTest, ProbeThatCannotAnswerDropsNothing)
{
    RunStep(&RegisterSubscriptionList);
    // The edit marks the row with a value the conversion would not produce, so that a replaced
    // table cannot pass for the kept one.
    Exec(QStringLiteral("update trzt_contragents set inn = '7700000001' where person_code = 'DEP000000001'"));
    const QStringList before = dump({QStringLiteral("trzt_contragents")});
    // The exception has to leave RunStep, so that the caller learns the step did not complete.
    EXPECT_THROW(RunStep(&runWithFailingProbes), Exception);
    EXPECT_EQ(dump({QStringLiteral("trzt_contragents")}), before);
}

// The same failure from the other starting state: the step has not run yet, and the counterparties
// exist only in their first form.
TEST_F(SubscriptionListTest, FirstFormProbeThatCannotAnswerKeepsTheOldRows)
{
    const QStringList before = dump({QStringLiteral("trzt_contragents")});
    EXPECT_THROW(RunStep(&runWithFailingProbes), Exception);
    EXPECT_EQ(dump({QStringLiteral("trzt_contragents")}), before);
    // Equal rows alone are not enough: the missing id column shows that the table also kept its
    // old structure, so a later run can still convert it.
    EXPECT_FALSE(hasColumn(QStringLiteral("trzt_contragents"), QStringLiteral("trzt_contragent_id")));
}

// Bank requisites gain a link to the counterparty's new id, while the participant code they
// already had stays in its row.
TEST_F(SubscriptionListTest, BankRequisitesKeepTheirParticipantCodes)
{
    RunStep(&RegisterSubscriptionList);
    EXPECT_EQ(Column(QStringLiteral("select person_code || ':' || proper_cod from bank_props")), QStringLiteral("DEP000000001:R1"));
    // The participant code may now be null, so a requisite row can exist without one.
    EXPECT_EQ(Scalar(QStringLiteral("select is_nullable from information_schema.columns where table_name = 'bank_props' "
                                    "and column_name = 'person_code'"))
                  .toString(),
              QStringLiteral("YES"));
    EXPECT_TRUE(hasColumn(QStringLiteral("bank_props"), QStringLiteral("trzt_contragent_id")));
    // The pattern limits the check to indexes whose names begin with xak, which leaves the primary
    // key out. Exactly one is expected, the one named for the new link.
    EXPECT_EQ(Column(QStringLiteral("select indexname from pg_indexes where tablename = 'bank_props' and indexname like 'xak%' "
                                    "order by 1")),
              QStringLiteral("xak_bp_contragent_id"));
}

TEST_F(SubscriptionListTest, TablesOfTheListAndTheNewAgreementColumnsAreThere)
{
    RunStep(&RegisterSubscriptionList);
    struct Case
    {
        const char* table;
        const char* column;
        const char* type;
    };
    // A sample of columns with the type and length the server reports. The seeded requisite codes
    // are short, 11 characters at most, so proper_cod keeps its ordinary 30 here; it grows only
    // for a longer code.
    const Case cases[] = {
        {"licence", "licence_id", "integer"},
        {"licence", "licence_org", "character varying(120)"},
        {"trzt_SubscrList", "side1_inn", "character varying(12)"},
        {"trzt_SubscrList", "side2_deponent_fullname", "character varying(255)"},
        {"trzt_SubscrList", "send_text_with_doc", "character varying(1)"},
        {"tranzit_doc_agr_sell", "with_inn", "character varying(12)"},
        {"tranzit_doc_agr_sell", "dep_repr_deponent_fullname", "character varying(255)"},
        {"tranzit_doc_agr_sell", "with_rep_section_code", "character varying(17)"},
        {"tranzit_doc_agr_sell", "dep_represent_code", "character varying(12)"},
        {"trzt_agr_r_prop", "proper_cod", "character varying(30)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                                        "lower('%1')::regclass and attname = '%2'")
                             .arg(QLatin1String(c.table), QLatin1String(c.column)))
                      .toString(),
                  QString::fromUtf8(c.type))
            << c.table << "." << c.column;
    // The representative's full name has its own column, checked above for the dep side; the
    // similar names without "full" must not be present next to it.
    EXPECT_FALSE(hasColumn(QStringLiteral("tranzit_doc_agr_sell"), QStringLiteral("with_repr_deponent_name")));
    EXPECT_FALSE(hasColumn(QStringLiteral("tranzit_doc_agr_sell"), QStringLiteral("dep_repr_deponent_name")));
}

TEST_F(SubscriptionListTest, ListTemplatesAreStoredAndBound)
{
    RunStep(&RegisterSubscriptionList);
    struct Case
    {
        const char* name;
        const char* text;
    };
    // The templates call each other by name: subscr_list includes HEADER, AGREEMENT_PROP and both
    // sides, SIDE2 includes BANK_PROP and LICENCES2, and LICENCES1 includes LICENCE. A renamed
    // template has to be changed in every text that includes it. The comparison is exact, so the
    // line break after the XML declaration counts too.
    const Case cases[] = {
        {"subscr_list",
         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<subscr_list version=\"1\"><#TEMPLATE name=HEADER "
         "node=header relationship=CHILD><#TEMPLATE name=AGREEMENT_PROP table=trzt_SubscrList node=agreement_prop "
         "relationship=CHILD><#TEMPLATE name=SIDE1 group=\"seller_or_buyer\" filter=\"seller_or_buyer!=2\" node=side1 "
         "relationship=CHILD><#TEMPLATE name=SIDE2 group=\"seller_or_buyer\" filter=\"seller_or_buyer!=1\" node=side2 "
         "relationship=CHILD></subscr_list>"},
        {"HEADER", "<header><#DOC_NUM tag=doc_num skip=TRUE><#DOC_DATE tag=doc_date type=DATE skip=TRUE></header>"},
        {"AGREEMENT_PROP",
         "<agreement_prop><agreement_rules>Настоящий Подписной лист является неотъемлемой частью Генерального Соглашения, "
         "указанного в п.1 настоящего Подписного листа (далее - Соглашение) и заполняется при его заключении в "
         "соответствии с п.2 Приложения №1 к Соглашению.</agreement_rules><#agreement_name><#agrement_code "
         "tag=agreement_code></agreement_prop>"},
        {"SIDE2",
         "<side2><person_prop><#side2_deponent_code tag=person_code><#side2_deponent_name tag=person_name><#side2_inn "
         "tag=person_inn><#side2_represent_code tag=represent_code><#side2_represent_name tag=represent_name>"
         "<#side2_base_on tag=base_on><#side2_address tag=address><#side2_location tag=location></person_prop>"
         "<#TEMPLATE name=BANK_PROP filter=\"seller_or_buyer==2\" table=trzt_agr_r_prop node=bank_prop "
         "relationship=CHILD><#TEMPLATE name=LICENCES2 criteria=\"side_no==2\" node=licences relationship=CHILD></side2>"},
        {"LICENCES1",
         "<licences><#TEMPLATE name=LICENCE allrecord=TRUE filter=\"side_no==1\" table=licence node=licence "
         "relationship=CHILD></licences>"},
        {"LICENCE", "<licence><#licence_num><#licence_date type=DATE><#licence_sort><#licence_org></licence>"},
        {"BANK_PROP",
         "<bank_prop><#proper_cod tag=bp_code><#inn><#bank_bic tag=bank_ruic><#bank_name><#bank_city><#pay_accoun "
         "tag=pay_account><#bank_corr><#pay_name></bank_prop>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = '%1' "
                                        "and xml_template_version = 1")
                             .arg(QLatin1String(c.name)))
                      .toString(),
                  QString::fromUtf8(c.text))
            << c.name;
    // Only the outermost template is bound to document 85. The join goes through the template id,
    // so this also proves that the stored id points to an existing row.
    EXPECT_EQ(Scalar(QStringLiteral("select t.xml_template_name from order_descriptors od join xml_templates t "
                                    "on t.xml_template_id = od.xml_template_id where od.order_desc_id = 85"))
                  .toString(),
              QStringLiteral("subscr_list"));
}

TEST_F(SubscriptionListTest, ListSelectReadsBothSidesWithTheirLicences)
{
    RunStep(&RegisterSubscriptionList);
    Exec(QStringLiteral("insert into trzt_SubscrList (tranzit_doc_id, side1_deponent_code, side2_deponent_code) "
                        "values (701, 'DEP000000001', 'DEP000000002')"));
    // The select matches seller_or_buyer with the licence's side_no, so the parties have to be '1'
    // and '2' here; with the letters of the sale agreements no licence would join.
    Exec(QStringLiteral("update trzt_agr_r_prop set seller_or_buyer = '1' where seller_or_buyer = 'S'"));
    Exec(QStringLiteral("update trzt_agr_r_prop set seller_or_buyer = '2' where seller_or_buyer = 'B'"));
    // The list has two sides; the clearing row of the sale agreement has no place in it.
    Exec(QStringLiteral("delete from trzt_agr_r_prop where seller_or_buyer = 'C'"));
    // L-2B is inserted before L-2A on purpose for the sort: only the order by on licence_num can
    // bring them out the other way round.
    Exec(QStringLiteral("insert into licence (tranzit_doc_id, side_no, licence_num) values (701, '2', 'L-2B'), "
                        "(701, '2', 'L-2A'), (701, '1', 'L-1')"));
    const QString select = Scalar(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'xmlSubsList'")).toString();
    EXPECT_EQ(select, QStringLiteral("select * from v_trzt_subscr_list AS sl LEFT JOIN licence As l ON (sl.seller_or_buyer = "
                                     "l.side_no) AND (sl.tranzit_doc_id = l.tranzit_doc_id) where sl.doc_id=%d order by "
                                     "sl.seller_or_buyer, l.licence_num"));
    QString filled = select;
    // The select filters by doc_id, so the place-holder takes 501 and not the transit document's
    // 701.
    filled.replace(QLatin1String("%d"), QLatin1String("501"));
    // The star gives way to four named columns that the outer query can join into one text; the
    // joins, the filter and the order remain those of the stored select. The change is made on a
    // copy, because replace works in place and the full text is still needed below.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', q.seller_or_buyer, q.licence_num, q.side1_deponent_code, q.doc_num) "
                                    "from (%1) q")
                         .arg(QString(filled).replace(QLatin1String("select *"),
                                                      QLatin1String("select sl.seller_or_buyer, l.licence_num, "
                                                                    "sl.side1_deponent_code, sl.doc_num")))),
              QStringLiteral("1|L-1|DEP000000001|17-1,2|L-2A|DEP000000001|17-1,2|L-2B|DEP000000001|17-1"));
    // The stored select itself runs as the workstation runs it.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(filled));
    int rows = 0;
    while (q.next())
        ++rows;
    // Side 1 has one licence and side 2 has two, so the join gives 1 + 2 = 3 rows.
    EXPECT_EQ(rows, 3);
}

// On the second run the codes are already filled, the old agreements are switched off and the
// counterparties have their new form. Inserts must then add no duplicates, and updates must arrive
// at the same values.
TEST_F(SubscriptionListTest, RepeatedRunLeavesTheSameRows)
{
    const QStringList tables{
        QStringLiteral("order_codes"),    QStringLiteral("order_descriptors"),     QStringLiteral("order_views"),
        QStringLiteral("SQL_descriptors"), QStringLiteral("SQLs"),                 QStringLiteral("rpt_templates"),
        QStringLiteral("trzt_agr_order_rel"), QStringLiteral("tranzit_agrement_text"), QStringLiteral("trzt_agr_r_prop"),
        QStringLiteral("trzt_agr_c_prop"), QStringLiteral("trzt_contragents"),     QStringLiteral("bank_props"),
        QStringLiteral("xml_templates"),  QStringLiteral("doc_filters")};
    RunStep(&RegisterSubscriptionList);
    // The reference is taken after the first run and not before it, since that run is expected to
    // change these tables.
    const QStringList once = dump(tables);
    RunStep(&RegisterSubscriptionList);
    EXPECT_EQ(dump(tables), once);
}

} // namespace
