// The exchange file of the change of depo account parameters (order 93, its
// third format) on the chain's database: written by the catalog's statement
// and templates, checked against the depository orders' schema that the
// closing step gives its descriptor, its values read back equal to the rows
// (the document loader does not take this order back), its print data, and
// the schema refusing what the format does not allow.

#include "XmlDocsTestSupport.h"

#include "xml/XMLDocHelper.h"

#include <QRegularExpression>

namespace {

// The descriptor of order 93's third format.
constexpr int kOrder93 = 199;

// Hands the descriptor to the base fixture, so the tests name only a document or a file when they
// write and check.
class Order93FormatTest : public OrderFormatTest
{
protected:
    Order93FormatTest() : OrderFormatTest(kOrder93) {}

    // The fixture order (tests/fixtures/order93); its document id.
    int AddOrder93() { return AddFixtureOrder(QStringLiteral("order93")); }
};

TEST_F(Order93FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndReadsBackAsItsRows)
{
    // The coalesce turns a missing schema into "-", so a failure shows that the column was null
    // and not that the row was absent.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors "
                                    "where order_desc_id = 199")),
              QStringLiteral("1"));
    const int doc = AddOrder93();
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The first parameter belongs to the account as a whole and has no section_co element; the
    // second carries its section. An empty section is thus left out of the file and not written as
    // an empty element.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<AF093><deponent_c>DEPN00000001</deponent_c><fields><field><depo_acc_c>ACC000000001</depo_acc_c>"
        "<field_code>T93_ADDRESS</field_code><field_value>Москва, Спартаковская, 12</field_value></field>"
        "<field><depo_acc_c>ACC000000001</depo_acc_c><section_co>00000000000000001</section_co>"
        "<field_code>T93_DATE</field_code><field_value>2024-03-01</field_value></field></fields></AF093>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    TXMLDocHelper read;
    read.LoadFromFile(file, true);
    xmlNodePtr order = read.NodeByName(read.Root(), QStringLiteral("AF093"));
    // The search for the parameters and the reading of the depositor below start from this node,
    // so the test cannot go on without it.
    ASSERT_NE(order, nullptr);
    QStringList lines;
    // Starts at the first parameter and follows the sibling links, which keeps the order of the
    // file; the comparison below depends on that order.
    for (xmlNodePtr field = read.NodeByName(order, QStringLiteral("field")); field; field = field->next) {
        // Sibling links also lead through text nodes, such as line breaks between elements, which
        // hold no parameter.
        if (field->type != XML_ELEMENT_NODE)
            continue;
        QStringList values;
        for (const char* name : {"depo_acc_c", "section_co", "field_code", "field_value"})
            values << read.GetText(field, QString::fromLatin1(name));
        // An absent section leaves an empty place between the colons, so the first parameter gives
        // "ACC000000001::T93_ADDRESS:Москва, Спартаковская, 12".
        lines << values.join(QLatin1Char(':'));
    }
    EXPECT_EQ(read.GetText(order, QStringLiteral("deponent_c")),
              Column(QStringLiteral("select deponent_c from order93 where doc_id = %1").arg(doc)));
    // concat_ws skips nulls but keeps empty strings; without the coalesce a row with no section
    // would lose one colon and differ from the line read from the file. Sorting by order_sec_id
    // matches the order in which the parameters were written.
    EXPECT_EQ(lines.join(QLatin1Char(',')),
              Column(QStringLiteral("select string_agg(concat_ws(':', depo_acc_c, coalesce(section_code, ''), "
                                    "field_code, field_value), ',' order by order_sec_id) from order_sec where "
                                    "doc_id = %1")
                         .arg(doc)));
}

TEST_F(Order93FormatTest, ThePrintDataHoldTheDepositorAndTheParameters)
{
    // The order holds just the depositor's code; the name expected in the print data is the one
    // stored here, so the person must exist before the file is written.
    Exec(QStringLiteral("insert into persons (person_code, short_name) values ('DEPN00000001', 'АО «Депонент»') "
                        "on conflict do nothing"));
    const int doc = AddOrder93();
    const QString body = Body(WrittenAs(doc, QStringLiteral("X_P")));
    // The parts are looked for one by one, so their order and what stands between them are left
    // open.
    for (const char* part : {"<contr_d_id>PC-93-1</contr_d_id>", "<deponent_name>АО «Депонент»</deponent_name>",
                             "<field_code>T93_DATE</field_code>", "<ORDER_BOTTOM_XSLT>"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << part << "\n" << body.toStdString();
}

TEST_F(Order93FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddOrder93())));
    // The text was decoded from Windows-1251 and is saved again for each case, so the declaration
    // must name the new encoding.
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // A pattern replaces each match it finds: the account case lengthens the code in both
    // parameters, while the section and date cases touch the second parameter alone. The list case
    // carries (?s) in its pattern, since no option is passed for the dot to cross line breaks.
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a 13-character account", "<depo_acc_c>ACC000000001</depo_acc_c>", "<depo_acc_c>ACC0000000001</depo_acc_c>",
         "depo_acc_c"},
        {"an 18-character section", "<section_co>00000000000000001</section_co>",
         "<section_co>000000000000000001</section_co>", "section_co"},
        {"a 121-character value", "<field_value>2024-03-01</field_value>",
         "<field_value>" "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
         "567890123456789012345678901</field_value>",
         "field_value"},
        {"a parameter without its code", "<field_code>T93_DATE</field_code>", "", "field_code"},
        {"no depositor", "<deponent_c>DEPN00000001</deponent_c>", "", "deponent_c"},
        {"a list without a parameter", "(?s)<fields>.*</fields>", "<fields/>", "fields"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy of the written text, so the changes do not add up.
        QString text = written;
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        // The counter gives each case a file of its own, case1.xml onwards.
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        // A refusal has to name the element concerned; a fault raised for some other reason does
        // not count as a pass.
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

} // namespace
