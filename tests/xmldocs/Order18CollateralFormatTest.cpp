// The exchange files of the collateral service's creditor orders on the
// chain's database: the creditors' baskets 18/BASK (both formats), the
// creditor's questionnaire 18/CAR and the selection of collateral securities
// 18/GET, written by the catalog's statements and templates, checked against
// the depository orders' schema that the closing step gives their
// descriptors, and read back into the same body and lists; the schema
// refuses what the pages do not allow.

#include "XmlDocsTestSupport.h"

#include "core/settings/ParamStores.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// Takes orders of several descriptors through one sequence: insert from a fixture script, write,
// validate, load back and compare with the original. A table entry binds a descriptor to its
// script, to the queries that turn its rows into text and to a fragment expected in the file. The
// class helpers take the descriptor as an argument, so a single test can cover several of them
// although the base is set up with one. Before loading, the order's descriptor is made the active
// one of its type. The refusal test edits a newly written file for each case.
struct TCollateralOrder
{
    int descriptor;
    const char* fixture;
    const char* body;  // the order's body row, one text (%1: the document)
    const char* lines; // its list's rows, one text
    const char* written; // a part of the file as written
};

// Also serves descriptor 532, which writes the same file. The fragment ends with the first
// criterion; the other criteria are covered by the list query, sorted by priority.
const TCollateralOrder kBasket = {
    269, "order18_bask",
    "select concat_ws('|', deponent_c, basket_code, basket_name) from order18 where doc_id = %1",
    "select string_agg(concat_ws(':', priority, rule, security_type, issuer_code, issuer_country, security_code, "
    "security_isin, nominal_cur, discount, price_types_priority), ',' order by priority) from order18m_markup "
    "where doc_id = %1",
    "<MF18B><deponent_c>DEPO00000269</deponent_c><baskets><basket><basket_type>BSK-01/A</basket_type>"
    "<basket_name>Корзина облигаций</basket_name><criteria><criterion><priority>1</priority>"
    "<security_code>SEC18A</security_code><security_isin>RU000A0JX0J2</security_isin><nominal_cur>RUB</nominal_cur>"
    "<rule>Y</rule><discount>15.5</discount><price_types_priority>MARKET;BID</price_types_priority></criterion>"};
// The null pointer says that this order has no list, and the round trip then skips the list
// comparison.
const TCollateralOrder kCreditor = {
    250, "order18_car",
    "select concat_ws('|', deponent_c, threshold, search_sec, basket_code) from order18 where doc_id = %1", nullptr,
    "<MF18C><deponent_c>DEPO00000250</deponent_c><threshold>12.5</threshold><search_sec>Y</search_sec>"
    "<basket_code>BSK-01/A</basket_code></MF18C>"};
// The securities are sorted by code, so the comparison does not depend on the order in which the
// loader inserts them.
const TCollateralOrder kSelection = {
    235, "order18_get",
    "select concat_ws('|', section_id, dep_acc_c, sec_c, sum_required) from order18 where doc_id = %1",
    "select string_agg(security_c || ':' || security_q, ',' order by security_c) from order18g_sec where doc_id = %1",
    "<MF18G><section_id>12345678</section_id><sum_required>1500000.5</sum_required><securities><security>"
    "<security_code><security_c>SEC18A</security_c></security_code><security_q>100</security_q></security>"};

class Order18CollateralFormatTest : public OrderFormatTest
{
protected:
    explicit Order18CollateralFormatTest(int descriptor = 269) : OrderFormatTest(descriptor) {}

    void SetUp() override
    {
        OrderFormatTest::SetUp();
        // The parameter is set only after a base SetUp that neither skipped nor failed, since a
        // return there does not end this function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader takes the family 18 only with the collateral service on.
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), true);
    }

    // Adds the order first, because the script needs its number for the rows that belong to it.
    // The file check is an EXPECT since fatal assertions cannot be used in a function that returns
    // a value.
    int FixtureOrder(int descriptor, const char* fixture)
    {
        const int doc = AddOrder(descriptor);
        // One arg call fills both places, so order18_get becomes order18_get/order18_get.sql;
        // folder and script must share the name.
        QFile file(QStringLiteral(ZELT_FIXTURES_DIR "/%1/%1.sql").arg(QLatin1String(fixture)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        Exec(QString::fromUtf8(file.readAll()).arg(doc));
        return doc;
    }
    // Descriptor and document number together make the file name, so the files of different orders
    // do not overwrite one another within a test.
    QString WrittenFor(int descriptor, int doc)
    {
        const QString file = m_dir.file(QStringLiteral("order%1_%2.xml").arg(descriptor).arg(doc));
        DocToXMLFile(doc, file, false, QStringLiteral("XML"));
        return file;
    }
    // Returns a text in both outcomes, "(valid)" or the schema's reason, so callers can compare or
    // search it without handling the exception. Any other exception passes through and fails the
    // test.
    static QString CheckedFor(int descriptor, const QString& file)
    {
        try {
            ValidateXMLFileAgainstSchema(file, TDocumentDescId{dtOrder, false, descriptor});
            return QStringLiteral("(valid)");
        } catch (const EValidateErorr& e) {
            return e.Reason;
        }
    }
};

TEST_F(Order18CollateralFormatTest, TheDescriptorsTakeTheOrdersSchema)
{
    // A null schema is shown as a dash: without coalesce the joined text would be null and
    // string_agg would silently drop that descriptor.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(order_desc_id || ':' || coalesce(xml_schema_id::text, '-'), ',' "
                                    "order by order_desc_id) from order_descriptors where order_desc_id in "
                                    "(235, 250, 269, 532)")),
              QStringLiteral("235:1,250:1,269:1,532:1"));
}

// Each order is written valid and loads back into the same rows, under the
// descriptor made active as the start's format switch would (the basket's
// earlier format, 532, writes the same file).
TEST_F(Order18CollateralFormatTest, EachOrderIsWrittenValidAndLoadsBackIntoTheSameRows)
{
    // The order member refers to the constants above and copies nothing. The literal lists leave
    // out null columns, as concat_ws does: in 3:Y:RU:USD:100 the third criterion has no type,
    // issuer, security code, ISIN or price types.
    const struct
    {
        int descriptor;
        const TCollateralOrder& order;
        const char* lines; // as loaded back
    } cases[] = {
        {269, kBasket, "1:Y:SEC18A:RU000A0JX0J2:RUB:15.5:MARKET;BID,2:N:BOND:ISSR00000269:RU,3:Y:RU:USD:100"},
        {532, kBasket, nullptr},
        {250, kCreditor, nullptr},
        {235, kSelection, "SEC18A:100,SEC18B:2500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const int doc = FixtureOrder(c.descriptor, c.order.fixture);
        const QString file = WrittenFor(c.descriptor, doc);
        const QString body = Body(file);
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.order.written))) << body.toStdString();
        EXPECT_EQ(CheckedFor(c.descriptor, file), QStringLiteral("(valid)")) << body.toStdString();
        // Both basket formats write the same file, so the file alone does not tell 269 from 532.
        // The update leaves one active descriptor within the order type and must come before the
        // loading for the copy to get the expected number.
        Exec(QStringLiteral("update order_descriptors set isactive = case when order_desc_id = %1 then 'Y' else 'N' "
                            "end where order_type_id = (select order_type_id from order_descriptors where "
                            "order_desc_id = %1)")
                 .arg(c.descriptor));

        const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
        ASSERT_NE(copy, doc);
        // The owner's code comes from the fixture and so follows the table entry's descriptor, not
        // the one under test: the 532 case expects 532|DEPO00000269|KVBCLR000000.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c) from orders "
                                        "where doc_id = %1")
                             .arg(copy)),
                  QStringLiteral("%1|DEPO00000%2|KVBCLR000000").arg(c.descriptor).arg(c.order.descriptor));
        const QString bodyRow = QString::fromLatin1(c.order.body);
        EXPECT_EQ(Column(bodyRow.arg(copy)), Column(bodyRow.arg(doc)));
        if (c.order.lines) {
            const QString lines = QString::fromLatin1(c.order.lines);
            EXPECT_EQ(Column(lines.arg(copy)), Column(lines.arg(doc)));
            // The literal adds to the comparison above: two equally empty or equally wrong lists
            // would agree with each other but not with it.
            if (c.lines)
                EXPECT_EQ(Column(lines.arg(copy)), QString::fromUtf8(c.lines));
        }
    }
}

TEST_F(Order18CollateralFormatTest, TheSchemaRefusesWhatThePagesDoNotAllow)
{
    // Limits are tested from both sides where the value at the limit is allowed: a discount of 100
    // passes and 100.5 is refused, a threshold of 100 passes and 100.00001 is refused. The
    // unchanged row of each order shows that its refusals come from the edits.
    const struct
    {
        const char* name;
        const TCollateralOrder& order;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"a basket as written", kBasket, "", "", ""},
        {"a basket without a requirement", kBasket, "<criteria>.*</criteria>", "<criteria/>", "criteria"},
        {"an ISIN of 11 characters", kBasket, "RU000A0JX0J2", "RU000A0JX0J", "security_isin"},
        {"a discount of 100", kBasket, "<discount>15.5</discount>", "<discount>100</discount>", ""},
        {"a discount of 100.5", kBasket, "<discount>15.5</discount>", "<discount>100.5</discount>", "discount"},
        {"four price types", kBasket, "MARKET;BID", "MARKET;BID;ASK;LAST", "price_types_priority"},
        {"a price type in small letters", kBasket, "MARKET;BID", "market", "price_types_priority"},
        {"a priority of 0", kBasket, "<priority>1</priority>", "<priority>0</priority>", "priority"},
        {"a priority of seven digits", kBasket, "<priority>1</priority>", "<priority>1000000</priority>", "priority"},
        {"another rule", kBasket, "<rule>Y</rule>", "<rule>X</rule>", "rule"},
        {"a basket code in small letters", kBasket, "<basket_type>BSK-01/A</basket_type>",
         "<basket_type>bsk-01</basket_type>", "basket_type"},
        {"no owner", kBasket, "<deponent_c>DEPO00000269</deponent_c>", "", "deponent_c"},
        {"a questionnaire as written", kCreditor, "", "", ""},
        {"a threshold of 100", kCreditor, "<threshold>12.5</threshold>", "<threshold>100</threshold>", ""},
        {"a threshold of 100.00001", kCreditor, "<threshold>12.5</threshold>", "<threshold>100.00001</threshold>",
         "threshold"},
        {"a wrong switch", kCreditor, "<search_sec>Y</search_sec>", "<search_sec>1</search_sec>", "search_sec"},
        {"a selection as written", kSelection, "", "", ""},
        {"a selection without securities", kSelection, "<securities>.*</securities>", "<securities/>", "securities"},
        {"a section identifier of 7 digits", kSelection, "<section_id>12345678</section_id>",
         "<section_id>1234567</section_id>", "section_id"},
        {"a part of a security", kSelection, "<security_q>100</security_q>", "<security_q>100.5</security_q>",
         "security_q"},
        {"a sum with three decimals", kSelection, "<sum_required>1500000.5</sum_required>",
         "<sum_required>1500000.125</sum_required>", "sum_required"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes a new order, as the rows belong to different descriptors and an edit
        // must not carry over into the next case.
        QString text = AnsiToUnicode(ReadFile(WrittenFor(c.order.descriptor, FixtureOrder(c.order.descriptor, c.order.fixture))));
        text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
        // Replaces all matches, so the rule case changes the first and the third criterion, both
        // of which hold Y. The priority cases hit just the first one.
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        // Validated under the descriptor of the row's own order, not under the 269 of the fixture.
        const QString reason = CheckedFor(c.order.descriptor, WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

} // namespace

namespace {

// The baskets' statements that the steps link without giving them a row
// (the earlier format's exchange and print statements, the copy of both)
// are in the database, so that such an order can be copied as well.
TEST_F(Order18CollateralFormatTest, EveryStatementTheBasketsLinkHasItsRow)
{
    // A statement counts as present only if its row exists and its text lacks the placeholder
    // mark; a null text is reported as well. With nothing to report string_agg gives null, which
    // coalesce turns into "none"; otherwise the failure lists descriptor and statement pairs.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(string_agg(d.order_desc_id || ':' || d.sql_id, ',' order by "
                                    "d.order_desc_id, d.sql_id), 'none') from sql_descriptors d where d.order_desc_id in "
                                    "(269, 532) and not exists (select from sqls s where s.sql_id = d.sql_id "
                                    "and s.sql_str not like '%@NOT_WRITTEN_YET@%')")),
              QStringLiteral("none"));
}

} // namespace
