// The exchange file of the resource marking order 18/MARK in formats 3 and 2
// on the chain's database: written by the catalog's statement and templates,
// checked against the depository orders' schema that the closing step gives
// the descriptor, and read back into the same distributions and deal groups;
// the schema refuses a marking type or a deal group the format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/text/CodePages.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// The descriptor of order 18/MARK in format 3.
constexpr int kOrder18Mark = 191;

// One entry per distribution, in order of priority, ending with its deal groups in the order of
// their ids, for example G001,G002. The ids link the groups to their distribution but are not
// selected, because a reloaded copy may have others. A distribution without groups gives a null
// from the inner query, which concat_ws leaves out.
const QString kMarkups_Order18MarkFormatTest = QStringLiteral(
    "select string_agg(concat_ws('|', priority, mark_type, rule, acc_code, section_code, mark_section_id, "
    "security_code, quantity1, acc_delivery, sec_delivery, mark_corr_sec_id, (select string_agg(a.code, ',' order by "
    "a.order_agr_id) from order18m_agr a where a.order_markup_id = m.order_markup_id)), ';' order by m.priority) "
    "from order18m_markup m where m.doc_id = %1");

class Order18MarkFormatTest : public OrderFormatTest
{
protected:
    Order18MarkFormatTest() : OrderFormatTest(kOrder18Mark) {}

    void SetUp() override
    {
        // The parameter is set only after the base set-up has succeeded, since a skip or fatal
        // failure there does not stop this function.
        OrderFormatTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader takes the family 18 only with the collateral service on.
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), true);
    }
};

TEST_F(Order18MarkFormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    // A missing schema converts to 0 and so fails here, before the file is written and the cause
    // becomes harder to see.
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1")
                         .arg(kOrder18Mark))
                  .toInt(),
              1);
    const int doc = AddFixtureOrder(QStringLiteral("order18mark"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The fragment fixes the nesting: each group has its own agr element inside agrs, and the
    // whole list stands before the account of the distribution.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF18M><deponent_c>MEMB00000777</deponent_c><mark><markups><markup><agrs><agr><code>G001</code></agr>"
        "<agr><code>G002</code></agr></agrs><acc_code>MS0000000011</acc_code>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    // The copy must be a new document, otherwise the row comparison below would compare the order
    // with itself.
    ASSERT_NE(copy, doc);
    // A single comparison covers the number of distributions, their values and their groups, as a
    // lost row or group changes the string.
    EXPECT_EQ(Column(kMarkups_Order18MarkFormatTest.arg(copy)), Column(kMarkups_Order18MarkFormatTest.arg(doc)));
    // The party is kept in order18 and not with the distributions, so it needs a query of its own.
    EXPECT_EQ(Column(QStringLiteral("select deponent_c from order18 where doc_id = %1").arg(copy)), "MEMB00000777");
}

TEST_F(Order18MarkFormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    // Decoding the file first lets the edits work on Unicode text; the declaration on the next
    // line is changed to match.
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order18mark")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // Each case changes one element of a file that is valid as written: a group code grows from
    // four characters to five, a priority from one digit to seven. The list emptied to agrs shows
    // that a distribution needs at least one group.
    const struct
    {
        const char* name;
        // Used as a regular expression; an empty one leaves the text as it was written.
        const char* from;
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a marking type XXX", "<mark_type>CRED</mark_type>", "<mark_type>XXX</mark_type>", "mark_type"},
        {"a deal group of 5", "<code>G002</code>", "<code>G0002</code>", "code"},
        {"a distribution without groups", "<agrs><agr><code>G001</code></agr><agr><code>G002</code></agr></agrs>",
         "<agrs/>", "agrs"},
        {"a priority of 7 digits", "<priority>1</priority>", "<priority>1234567</priority>", "priority"},
        {"a rule of another kind", "<rule>1</rule>", "<rule>Y</rule>", "rule"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one edit from causing the refusal of the next.
        QString text = written;
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QLatin1String(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        // A refusal has to name the element that was changed, so a file refused for an unrelated
        // reason does not count as a pass.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

// The second format: the same body without the section identifiers.
class Order18MarkFormat2Test : public OrderFormatTest
{
protected:
    // Descriptor 521 stands for the second format. The fixture derives from the common base and
    // not from the format 3 fixture, so it repeats the set-up.
    Order18MarkFormat2Test() : OrderFormatTest(521) {}

    void SetUp() override
    {
        OrderFormatTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader needs the collateral service for this format too, as the order belongs to the
        // same family.
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), true);
    }
};

TEST_F(Order18MarkFormat2Test, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = 521")).toInt(), 1);
    // This format has its own fixture order, so its rows can be compared in full without
    // identifiers that the file cannot carry.
    const int doc = AddFixtureOrder(QStringLiteral("order18mark_v2"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The distribution is compared from its opening to its closing tag, so an extra element
    // anywhere inside it would fail the test.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<markup><agrs><agr><code>G001</code></agr><agr><code>G002</code></agr></agrs><acc_code>MS0000000011</acc_code>"
        "<section_code>00000000000000001</section_code><security_code>RU000A0JX0J2</security_code>"
        "<quantity1>1500</quantity1><priority>1</priority><mark_type>CRED</mark_type><rule>1</rule>"
        "<acc_delivery>MS0000000012</acc_delivery><sec_delivery>00000000000000002</sec_delivery></markup>")))
        << body.toStdString();
    // The bare name is searched for and not a tag, which also rules out longer names that contain
    // it, such as mark_section_id.
    EXPECT_FALSE(body.contains(QStringLiteral("section_id"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    // Its print data: the distributions with their deal groups in one element, no section identifiers.
    const QString printData = Body(WrittenAs(doc, QStringLiteral("X_P")));
    // Print data differs from the exchange file in two ways: the groups are joined into one text,
    // G001, G002, and the section identifier stays as an empty element instead of being left out.
    EXPECT_TRUE(printData.contains(QStringLiteral(
        "<markup><agr_res>G001, G002</agr_res><acc_code>MS0000000011</acc_code><section_code>00000000000000001"
        "</section_code><section_id/><security_code>RU000A0JX0J2</security_code><quantity1>1500</quantity1>"
        "<priority>1</priority><mark_type>CRED</mark_type><rule>1</rule>")))
        << printData.toStdString();

    // The exchange file is loaded here, not the print data, which only serves the printed form.
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    // The same query serves both formats: columns that are null in both documents drop out of both
    // strings.
    EXPECT_EQ(Column(kMarkups_Order18MarkFormatTest.arg(copy)).toStdString(),
              Column(kMarkups_Order18MarkFormatTest.arg(doc)).toStdString());
    EXPECT_EQ(Column(QStringLiteral("select deponent_c from order18 where doc_id = %1").arg(copy)), "MEMB00000777");
}

} // namespace
