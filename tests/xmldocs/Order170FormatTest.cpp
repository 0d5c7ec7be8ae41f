// The exchange file of the transfers with a counterparty (orders 16/2 and
// 16/3 of formats 6 and 7, the 17 family, and 17/4 with its pledge section)
// on the chain's database: written by the catalog's statements and template,
// checked against the depository orders' schema that the closing step gives
// their descriptors, and read back into the same body and securities lines;
// the schema refuses what the format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// The descriptors of 16/2 and 16/3 of format 7.
constexpr int kOrder162 = 279;
constexpr int kOrder163 = 280;
// The descriptors of 16/2 and 16/3 of format 6.
constexpr int kOrder162Format6 = 182;
constexpr int kOrder163Format6 = 183;
// The descriptor of 17/0 of the family's second format.
constexpr int kOrder170 = 102;
// The descriptor an installation gives 17/4, which no update brings.
constexpr int kOrder174 = 27;

// Shared by the tests of the 16/2, 17/0 and format 6 orders, which all keep their body in
// order170. The columns auto_borr, union_direction and the package are not in it, so the tests
// concerned query them apart.
const QString kBodyColumns_Order170FormatTest = QStringLiteral(
    "select concat_ws('|', section_id, dep_acc_c, sec_c, corr_sec_id, cor_acc_c, cor_sec_c, deal_num, "
    "to_char(deal_date, 'YYYY-MM-DD'), con_code, sen_acc, sen_bic, rec_acc, rec_bic, pay_sum, pay_curr, add_info, "
    "base_on, block_securities) from order170 where doc_id = %1");
// The letter in front tells which list a security belongs to: N is the body's list, Y the one
// inside AA017, C securities_from and D securities_to. Sorting by code makes the text independent
// of the order of insertion.
const QString kLines_Order170FormatTest = QStringLiteral(
    "select string_agg(concat_ws(':', sec_dir, sec_code, quantity), ',' order by sec_code) from order_sec "
    "where doc_id = %1");

class Order162FormatTest : public OrderFormatTest
{
protected:
    Order162FormatTest() : OrderFormatTest(kOrder162) {}
};

class Order170QFormatTest : public OrderFormatTest
{
protected:
    Order170QFormatTest() : OrderFormatTest(kOrder170) {}
};

// Differs from the 16/2 fixture in the descriptor alone, yet under 280 the same fixture order is
// written with f_instruction and without auto_borr.
class Order163FormatTest : public OrderFormatTest
{
protected:
    Order163FormatTest() : OrderFormatTest(kOrder163) {}
};

// Set up for 182; the round-trip test creates its orders under 182 and 183 itself, passing the
// number explicitly.
class Order162Format6Test : public OrderFormatTest
{
protected:
    Order162Format6Test() : OrderFormatTest(kOrder162Format6) {}
};

class Order174FormatTest : public OrderFormatTest
{
protected:
    Order174FormatTest() : OrderFormatTest(kOrder174) {}

    void SetUp() override
    {
        OrderFormatTest::SetUp();
        // Returning from the base SetUp does not end this one, so the script must not run after a
        // skip or a fatal failure there.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Has to run before the first order is added, because orders of this fixture are created
        // under descriptor 27, which the updates do not bring. The macro must expand to a string
        // literal, as it is joined with the path at compile time.
        Exec(QString::fromUtf8(ReadFile(QStringLiteral(ZELT_FIXTURES_DIR "/order174/installation.sql"))));
    }
};

TEST_F(Order162FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    // The query gives one row per descriptor and Column joins the rows with commas. Without
    // coalesce a null schema would make the whole concatenation null; with it the row reads, say,
    // 280:-.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                    "order_descriptors where order_desc_id in (279, 280) order by 1")),
              QStringLiteral("279:1,280:1"));
    const int doc = AddFixtureOrder(QStringLiteral("order162"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The fragment runs from the opening MF170 tag to sen_bic without a gap, so an additional
    // element or a changed order among these fields fails the test, not just a wrong value.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF170><dep_acc_c>MS0000000011</dep_acc_c><sec_c>00000000000000001</sec_c><corr_sec_id>17000003</corr_sec_id>"
        "<deal_num>DEAL162</deal_num><deal_date>2024-02-28</deal_date><con_code>CONT00001620</con_code>"
        "<sen_acc>40702810000000000001</sen_acc><sen_bic>044525225</sen_bic>")))
        << body.toStdString();
    // Closing with auto_borr directly before the end of MF170 pins it as the last element of the
    // body. The quantity 2.5 must come without trailing zeros.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<securities><security><security_c>SEC162A</security_c><security_q>100</security_q></security>"
        "<security><security_c>SEC162B</security_c><security_q>2.5</security_q></security></securities>"
        "<auto_borr>Y</auto_borr></MF170>")))
        << body.toStdString();
    // 16/2 has no settlement by a single instruction.
    EXPECT_FALSE(body.contains(QStringLiteral("<f_instruction>"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    // The file was written before this and still holds TR-162-1. The rename keeps the two orders
    // apart by number, and the copy's number below can then be traced to the file.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-162-1-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    // These are the fields of the orders row, which the body comparison does not read: the
    // descriptor the loader chose, the two party codes and the number taken from the file.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id) "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("279|DEPO00001620|MEMB00001620|TR-162-1"));
    EXPECT_EQ(Column(kBodyColumns_Order170FormatTest.arg(copy)), Column(kBodyColumns_Order170FormatTest.arg(doc)));
    // Checked against a literal because the shared column list leaves auto_borr out.
    EXPECT_EQ(Column(QStringLiteral("select auto_borr from order170 where doc_id = %1").arg(copy)), QStringLiteral("Y"));
    EXPECT_EQ(Column(kLines_Order170FormatTest.arg(copy)), QStringLiteral("N:SEC162A:100,N:SEC162B:2.5"));
}

TEST_F(Order162FormatTest, ThePrintDataHoldTheCounterpartyAndTheSecurities)
{
    const int doc = AddFixtureOrder(QStringLiteral("order162"));
    // X_P selects the descriptor's print statement in place of the exchange statement, so this
    // output is searched for its data and is not checked against the schema.
    const QString body = Body(WrittenAs(doc, QStringLiteral("X_P")));
    // Looks for the parts one at a time, so their order and neighbours are free. QLatin1String
    // suits them because they are plain ASCII.
    for (const char* part : {"<contr_d_id>TR-162-1</contr_d_id>", "<con_code>CONT00001620</con_code>",
                             "<security_c>SEC162A</security_c>", "<pay_sum>1500.25</pay_sum>"})
        EXPECT_TRUE(body.contains(QLatin1String(part))) << part << "\n" << body.toStdString();
}

TEST_F(Order163FormatTest, TheCounterOrderWritesItsSettlementInMoneyAndNoRepoFlag)
{
    const int doc = AddFixtureOrder(QStringLiteral("order162"));
    // Must precede the writing: the Y set here is what appears as f_instruction in the file and
    // returns to union_direction on loading.
    Exec(QStringLiteral("update order170 set union_direction = 'Y' where doc_id = %1").arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<block_securities>N</block_securities><f_instruction>Y</f_instruction>"
                                             "<securities>")))
        << body.toStdString();
    // The 16/2 test writes auto_borr as Y from this same fixture, so its absence here comes from
    // the descriptor's format and not from empty data.
    EXPECT_FALSE(body.contains(QStringLiteral("<auto_borr>"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    EXPECT_EQ(Column(QStringLiteral("select union_direction from order170 where doc_id = %1").arg(copy)),
              QStringLiteral("Y"));
}

TEST_F(Order162FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order162")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // Where an element is removed, the validator reports the next one it meets in the wrong place.
    // A security without security_c is therefore expected to be named by security_q, the element
    // that follows.
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a security without its code", "<security_c>SEC162B</security_c>", "", "security_q"},
        {"a 21-digit money account", "<sen_acc>40702810000000000001</sen_acc>",
         "<sen_acc>407028100000000000011</sen_acc>", "sen_acc"},
        {"a 13-character account", "<dep_acc_c>MS0000000011</dep_acc_c>", "<dep_acc_c>MS00000000111</dep_acc_c>",
         "dep_acc_c"},
        {"a third decimal of the amount", "<pay_sum>1500.25</pay_sum>", "<pay_sum>1500.255</pay_sum>", "pay_sum"},
        {"a 12-character BIC", "<sen_bic>044525225</sen_bic>", "<sen_bic>044525225XXXX</sen_bic>", "sen_bic"},
        {"a blocking flag neither Y nor N", "<block_securities>N</block_securities>",
         "<block_securities>X</block_securities>", "block_securities"},
        {"a securities list without a security", "<securities>.*</securities>", "<securities/>", "securities"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        // An empty pattern would match at every position, so the first row skips the replacement
        // and checks the re-encoded text as it is. In the other rows the dot does not cross a line
        // break, so the securities pattern needs the list on one line.
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        // The counter gives each case a file of its own, so no case overwrites the text of
        // another.
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        // Looks for the element's name inside the message and does not compare the whole wording,
        // which is the validator's own.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

TEST_F(Order170QFormatTest, TheDealQuestionnaireIsWrittenBesideTheBodyAndLoadsBack)
{
    EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors where "
                                    "order_desc_id = 102")),
              QStringLiteral("1"));
    // This fixture carries a credit deal, which is what brings the AA017 section into the file
    // after the body.
    const int doc = AddFixtureOrder(QStringLiteral("order170"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // Both sections hold a list named securities, so the fragment spans the border between them:
    // SEC170A with a quantity belongs to MF170, and SEC170Z with its discounts and maximum cost to
    // AA017.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<securities><security><security_c>SEC170A</security_c><security_q>10</security_q></security></securities>"
        "</MF170><AA017><cr_date_in>2024-06-03</cr_date_in><cr_date_out>2024-03-04</cr_date_out>"
        "<add_percent>1</add_percent><curr_credit>RUB</curr_credit><sum_credit>1000000.5</sum_credit>"
        "<rate_credit>12.125</rate_credit><state_deal>1</state_deal><securities><security>"
        "<security_c>SEC170Z</security_c><discount_i>15.5</discount_i><discount_o>20</discount_o>"
        "<max_cost>500000</max_cost></security></securities></AA017>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    Exec(QStringLiteral("update orders set contr_d_id = 'TR-170-1-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    // Several columns have shorter names than the elements that fill them: cr_date_out goes to
    // cr_date_ou, add_percent to add_percen, curr_credit to curr_credi and rate_credit to
    // rate_credi.
    const QString credit = QStringLiteral(
        "select concat_ws('|', rep_form, to_char(cr_date_in, 'YYYY-MM-DD'), to_char(cr_date_ou, 'YYYY-MM-DD'), "
        "add_percen, curr_credi, sum_credit, rate_credi, state_deal) from order170 where doc_id = %1");
    EXPECT_EQ(Column(credit.arg(copy)), Column(credit.arg(doc)));
    EXPECT_EQ(Column(kBodyColumns_Order170FormatTest.arg(copy)), Column(kBodyColumns_Order170FormatTest.arg(doc)));
    // Both lists load into order_sec and sec_dir separates them. concat_ws leaves out nulls, so
    // the N line ends after its quantity, while the Y line has no quantity and goes from the code
    // straight to 15.5, 20 and 500000.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(concat_ws(':', sec_dir, sec_code, quantity, discount_i, "
                                    "discount_o, max_cost), ',' order by sec_dir) from order_sec where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("N:SEC170A:10,Y:SEC170Z:15.5:20:500000"));
}

TEST_F(Order170QFormatTest, TheSchemaRefusesACreditOutOfItsLimits)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order170")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // These rows are plain text and not patterns, and there is no unchanged row: each one must be
    // refused. The rate passes with three decimals, as the round trip shows, and fails with a
    // fourth.
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
        const char* element;
    } cases[] = {
        {"a fourth decimal of the rate", "<rate_credit>12.125</rate_credit>", "<rate_credit>12.1251</rate_credit>",
         "rate_credit"},
        {"a collateral security without its code", "<security_c>SEC170Z</security_c>", "", "discount_i"},
        {"a credit date that is no date", "<cr_date_in>2024-06-03</cr_date_in>", "<cr_date_in>03.06.2024</cr_date_in>",
         "cr_date_in"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        // Replaces literally, so the dots in 12.125 and 03.06.2024 have no special meaning.
        text.replace(QString::fromLatin1(c.from), QString::fromUtf8(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("credit%1.xml").arg(++n), text));
        EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
    }
}

// Format 6 writes the package the order belongs to and, for an order that
// carries one, the credit deal beside the body; 16/2 and 16/3 share its
// statement.
TEST_F(Order162Format6Test, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Column(QStringLiteral("select string_agg(s.order_desc_id || ':' || s.sql_type || ':' || s.sql_id, ',' "
                                    "order by s.order_desc_id, s.sql_type) from sql_descriptors s where "
                                    "s.order_desc_id in (182, 183) and s.sql_type in ('XML', 'X_P')")),
              QStringLiteral("182:X_P:report170_8,182:XML:xml170_8,183:X_P:report170_8,183:XML:xml170_8"));
    // The inherited helpers work with the fixture's own descriptor, 182. To cover 183 as well, the
    // loop adds, writes and checks its orders through calls that take the number.
    for (const int descriptor : {kOrder162Format6, kOrder163Format6}) {
        SCOPED_TRACE(descriptor);
        const int doc = AddOrder(descriptor);
        // The script holds a place for the document number, filled in before it is run.
        Exec(QString::fromUtf8(ReadFile(QStringLiteral(ZELT_FIXTURES_DIR "/order162/order162.sql"))).arg(doc));
        // Sets the package for this test and must come before the writing; the values return as
        // PACK162|2|3 in the last check of the pass.
        Exec(QStringLiteral("update order170 set pack_num = 'PACK162', order_num_pack = '2', order_count_pack = '3' "
                            "where doc_id = %1")
                 .arg(doc));
        const QString file = m_dir.file(QStringLiteral("format6_%1.xml").arg(descriptor));
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        const QString body = Body(file);
        // The package stands between the securities and auto_borr, still inside MF170.
        EXPECT_TRUE(body.contains(QStringLiteral(
            "<securities><security><security_c>SEC162A</security_c><security_q>100</security_q></security>"
            "<security><security_c>SEC162B</security_c><security_q>2.5</security_q></security></securities>"
            "<pack_reference>PACK162</pack_reference><pack_order_num>2</pack_order_num>"
            "<pack_order_count>3</pack_order_count><auto_borr>Y</auto_borr></MF170>")))
            << body.toStdString();
        EXPECT_FALSE(body.contains(QStringLiteral("<f_instruction>"))) << body.toStdString();
        // This order has no credit deal, so the section must be left out altogether; the next test
        // covers an order that has one.
        EXPECT_FALSE(body.contains(QStringLiteral("<AA017>"))) << body.toStdString();
        // Turns a refusal into a failure that shows the schema's reason, and lets the pass go on
        // to the loading, which can then be judged on its own.
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
        } catch (const EValidateErorr& e) {
            ADD_FAILURE() << e.Reason.toStdString();
        }
        Exec(QStringLiteral("update orders set contr_d_id = 'TR-162-1-old' where doc_id = %1").arg(doc));
        const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
        ASSERT_NE(copy, doc);
        // Both descriptors share their statements, so the files look alike; the copy must
        // nevertheless come back under the descriptor its own file was written for.
        EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
                  QString::number(descriptor));
        EXPECT_EQ(Column(kBodyColumns_Order170FormatTest.arg(copy)), Column(kBodyColumns_Order170FormatTest.arg(doc)));
        const QString package = QStringLiteral(
            "select concat_ws('|', pack_num, order_num_pack, order_count_pack, auto_borr) from order170 where doc_id = %1");
        // Expecting literal values, not equality with the original, also rules out a package that
        // is empty on both sides.
        EXPECT_EQ(Column(package.arg(copy)), QStringLiteral("PACK162|2|3|Y"));
        EXPECT_EQ(Column(kLines_Order170FormatTest.arg(copy)), QStringLiteral("N:SEC162A:100,N:SEC162B:2.5"));
    }
}

TEST_F(Order162Format6Test, AnOrderCarryingACreditDealWritesItBesideTheBody)
{
    // The 17/0 fixture is created here under 182, so the same credit data pass through the format
    // 6 statement. The expected AA017 text equals that of the 17/0 test.
    const int doc = AddFixtureOrder(QStringLiteral("order170"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "</MF170><AA017><cr_date_in>2024-06-03</cr_date_in><cr_date_out>2024-03-04</cr_date_out>"
        "<add_percent>1</add_percent><curr_credit>RUB</curr_credit><sum_credit>1000000.5</sum_credit>"
        "<rate_credit>12.125</rate_credit><state_deal>1</state_deal><securities><security>"
        "<security_c>SEC170Z</security_c><discount_i>15.5</discount_i><discount_o>20</discount_o>"
        "<max_cost>500000</max_cost></security></securities></AA017>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
}

// 17/4 under the descriptor an installation gives it: the debit side's and
// the credit side's securities each in their own list, the pledge section,
// read back into the same rows.
TEST_F(Order174FormatTest, BothListsAreWrittenApartAndLoadBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order174"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // Each list stands beside its own account: securities_from after dep_acc_c and sec_c,
    // securities_to after corr_acc_c and corr_sec_c. The fragment is the whole MF174 section, so
    // nothing else may appear in it.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF174><deal_num>DEAL174</deal_num><deal_date>2024-02-28</deal_date><con_code>CONT00001740</con_code>"
        "<base_acc>MS0000000055</base_acc><base_sec>00000000000000055</base_sec><dep_acc_c>MS0000000011</dep_acc_c>"
        "<sec_c>00000000000000001</sec_c><securities_from><security><security_c>SEC174A</security_c>"
        "<security_q>10</security_q></security><security><security_c>SEC174B</security_c>"
        "<security_q>2.5</security_q></security></securities_from><corr_acc_c>MS0000000033</corr_acc_c>"
        "<corr_sec_c>00000000000000003</corr_sec_c><securities_to><security><security_c>SEC174C</security_c>"
        "<security_q>7</security_q></security></securities_to><based_on>Договор залога</based_on></MF174>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    Exec(QStringLiteral("update orders set contr_d_id = 'TR-174-1-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    // The names differ between file and table: corr_acc_c and corr_sec_c are read back from
    // cor_acc_c and cor_sec_c, and based_on from base_on.
    const QString columns = QStringLiteral(
        "select concat_ws('|', deal_num, to_char(deal_date, 'YYYY-MM-DD'), con_code, base_acc, base_sec, dep_acc_c, "
        "sec_c, cor_acc_c, cor_sec_c, base_on) from order174 where doc_id = %1");
    EXPECT_EQ(Column(columns.arg(copy)), Column(columns.arg(doc)));
    // The letters keep the direction that the two lists gave in the file: A and B load as C from
    // securities_from, and C loads as D from securities_to.
    EXPECT_EQ(Column(kLines_Order170FormatTest.arg(copy)), QStringLiteral("C:SEC174A:10,C:SEC174B:2.5,D:SEC174C:7"));
}

TEST_F(Order174FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order174")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // The section pattern includes its opening bracket, so it hits sec_c and leaves corr_sec_c
    // alone. An empty securities_from is refused, which means the giving side needs at least one
    // security.
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"no security to give", "<securities_from>.*</securities_from>", "<securities_from/>", "securities_from"},
        {"a security without its code", "<security_c>SEC174C</security_c>", "", "security_q"},
        {"a 13-character pledge account", "<base_acc>MS0000000055</base_acc>", "<base_acc>MS00000000555</base_acc>",
         "base_acc"},
        {"an 18-character section", "<sec_c>00000000000000001</sec_c>", "<sec_c>000000000000000011</sec_c>", "sec_c"},
        {"a deal date that is no date", "<deal_date>2024-02-28</deal_date>", "<deal_date>28.02.2024</deal_date>",
         "deal_date"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        // Skipped for the unchanged row, whose empty pattern would otherwise match everywhere.
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("case174_%1.xml").arg(++n), text));
        // An empty element name stands for a file that must pass, so that row compares the whole
        // result with "(valid)".
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

} // namespace
