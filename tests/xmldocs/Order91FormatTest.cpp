// The exchange file of the trustee's order 91 (descriptor 56) on the chain's
// database: the written order keeps to the depository orders' schema, which
// the closing step gives the descriptor, and carries the rows' values; the
// loader takes no order 91. The schema also holds the bodies of the plain
// account orders that share its elements (02's AF001, 04's AF005, 70's
// GF070) and refuses what their columns could not hold.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QRegularExpression>

namespace {

// Each test here stores an order's header and body rows, has them written to an exchange file, and
// compares the file's text and the schema check's verdict with literals. The first test goes on to
// feed the file to the loader and counts rows to show that nothing was taken. The second writes
// one order and checks altered copies of its text, and the third builds two further descriptors by
// copying the row of this number, 56. The rows must be in place before the writing, since the file
// is made from the document id alone.
constexpr int kOrder91 = 56;

class Order91FormatTest : public OrderFormatTest
{
protected:
    Order91FormatTest() : OrderFormatTest(kOrder91) {}

    // The header row comes first because the body row needs its document id, which is also what
    // the callers pass on to the writing. The codes are as long as the schema allows: 12
    // characters for account and trustee and 17 for the section, so one more character in the
    // cases below is a fault.
    int AddTrusteeOrder()
    {
        const int doc = AddOrder(kOrder91);
        Exec(QStringLiteral("insert into order91 (doc_id, deponent_c, depo_acc_c, section_co, base_on) values "
                            "(%1, 'DEPN00000791', 'ACC000000791', '00000000000000001', 'Договор управления')")
                 .arg(doc));
        return doc;
    }

    // Gives the written file as text that can be altered and checked again. The bytes are decoded
    // from Windows-1251, so the encoding in the XML declaration is changed along with them; left
    // as it was, it would no longer describe the text once that is saved as UTF-8.
    QString WrittenText(int doc)
    {
        QString text = AnsiToUnicode(ReadFile(WrittenAs(doc)));
        return text.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    }
};

TEST_F(Order91FormatTest, TheWrittenOrderConformsToTheSchemaAndTheLoaderRefusesIt)
{
    // An expectation and not an assertion: a descriptor with another schema number is reported,
    // and the writing and loading below still run.
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1").arg(kOrder91))
                  .toInt(),
              1);
    const int doc = AddTrusteeOrder();
    const QString file = WrittenAs(doc);
    // The body is compared as one unbroken string, so an extra element, another order of elements
    // or white space between them fails the test. The single section_co column comes out as a list
    // holding one section.
    EXPECT_TRUE(Body(file).contains(QStringLiteral(
        "<AF090><depo_acc_c>ACC000000791</depo_acc_c><based_on>Договор управления</based_on>"
        "<deponent_c>DEPN00000791</deponent_c><sections><section><sec_c>00000000000000001</sec_c></section>"
        "</sections></AF090>")))
        << Body(file).toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    const QString before = Column(QStringLiteral("select count(*) from orders"));
    // The stored order gets another number after the file was written, so a refusal below cannot
    // be put down to a clash with the number it had then.
    Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(doc));
    int copy = 0;
    try {
        // A refusal may come in two ways, and both are accepted: an exception, turned into -1
        // below, or a returned id that is not positive. A positive id would mean that a document
        // was loaded.
        copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    } catch (const Exception&) {
        copy = -1;
    }
    EXPECT_LE(copy, 0);
    EXPECT_EQ(Column(QStringLiteral("select count(*) from orders")), before);
    // The one row is the body that AddTrusteeOrder inserted; a second would be a body left behind
    // by the refused load.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from order91")), QStringLiteral("1"));
}

TEST_F(Order91FormatTest, TheSchemaHoldsTheSharedBodiesAndRefusesWhatTheColumnsCouldNotHold)
{
    const QString written = WrittenText(AddTrusteeOrder());
    const QRegularExpression body(QStringLiteral("<AF090>.*</AF090>"));
    // Many cases below replace this whole element. Were the pattern to find nothing, they would
    // check the unaltered order, and those that expect a valid file would pass without testing
    // their own body, so the test stops here.
    ASSERT_TRUE(body.match(written).hasMatch()) << written.toStdString();
    // A case holds its name, a pattern, the replacement and the element the fault must name, empty
    // where the altered file has to stay valid. For example, ACC000000791 with one more zero has
    // 13 characters, and the fault must name depo_acc_c. Where order 70 lacks a required part, the
    // fault names the enclosing GF070, as the missing element is not there to be named. The option
    // at the end lets the dot cross line breaks.
    ExpectSchemaCases(written, {
        {"as written", "", "", ""},
        {"a 13-character account", "<depo_acc_c>ACC000000791</depo_acc_c>", "<depo_acc_c>ACC0000000791</depo_acc_c>",
         "depo_acc_c"},
        {"an 18-character section", "<sec_c>00000000000000001</sec_c>", "<sec_c>000000000000000001</sec_c>", "sec_c"},
        {"a 13-character trustee", "<deponent_c>DEPN00000791</deponent_c>", "<deponent_c>DEPN000000791</deponent_c>",
         "deponent_c"},
        {"no sections", "<sections>.*</sections>", "", "sections"},
        {"the basis twice", "</based_on>", "</based_on><based_on>Еще</based_on>", "based_on"},
        {"order 90's order of the depositor and the basis",
         "<based_on>Договор управления</based_on><deponent_c>DEPN00000791</deponent_c>",
         "<deponent_c>DEPN00000791</deponent_c><based_on>Договор управления</based_on><action>1</action>", ""},
        {"order 02's account order", "<AF090>.*</AF090>",
         "<AF001><depo_acc_c>ACC000000791</depo_acc_c><deponent_c>DEPN00000791</deponent_c>"
         "<based_on>Договор</based_on><contract_n>Д-02</contract_n><contract_d>2026-12-01</contract_d></AF001>",
         ""},
        {"order 02 with a 13-character account", "<AF090>.*</AF090>",
         "<AF001><depo_acc_c>ACC0000000791</depo_acc_c></AF001>", "depo_acc_c"},
        {"order 04's questionnaire", "<AF090>.*</AF090>", "<AF005><person_c>DEPN00000791</person_c><change>1</change></AF005>",
         ""},
        {"order 70's cancelling", "<AF090>.*</AF090>",
         "<GF070><undo_reg_n>R-1</undo_reg_n><undo_date>2026-12-01</undo_date><undo_type>10</undo_type>"
         "<based_on>Ошибка</based_on></GF070>",
         ""},
        {"order 70 without the cancelled operation", "<AF090>.*</AF090>",
         "<GF070><undo_reg_n>R-1</undo_reg_n></GF070>", "GF070"},
        {"order 70 with a date that is no date", "<AF090>.*</AF090>",
         "<GF070><undo_date>01.12.2026</undo_date><undo_type>10</undo_type></GF070>", "undo_date"},
    }, QRegularExpression::DotMatchesEverythingOption);
}

// Orders 02 and 70 have no descriptor in any update: over the descriptor an
// installation holds (its body table, the format's template of the first
// version, the installation's statement, the orders' schema) each is written
// through its template into a file the schema takes, carrying its rows.
TEST_F(Order91FormatTest, TheAccountOrdersOfAnInstallationAreWrittenThroughTheirTemplates)
{
    // The descriptor numbers must be free in order_descriptors, because a row is inserted under
    // each. In the body text "%1" stands for the document id, known only once the order has been
    // added.
    const struct
    {
        int descriptor;
        const char* type;
        const char* table;
        const char* templateName;
        const char* body; // the body row's columns and values
        // The whole body element expected in the file; the column base_on appears there as
        // based_on.
        const char* written;
    } cases[] = {
        {9002, "02", "order02", "AF001_2",
         "(doc_id, depo_acc_c, deponent_c, base_on, contract_n, contract_d) values "
         "(%1, 'ACC000000702', 'DEPN00000702', 'Договор', 'Д-02', date '2026-12-01')",
         "<AF001><depo_acc_c>ACC000000702</depo_acc_c><deponent_c>DEPN00000702</deponent_c>"
         "<based_on>Договор</based_on><contract_n>Д-02</contract_n><contract_d>2026-12-01</contract_d></AF001>"},
        {9070, "70", "order70", "GF070",
         "(doc_id, undo_reg_n, undo_date, undo_type, base_on) values "
         "(%1, 'R-77', date '2026-12-01', '10', 'Ошибка в поручении')",
         "<GF070><undo_reg_n>R-77</undo_reg_n><undo_date>2026-12-01</undo_date><undo_type>10</undo_type>"
         "<based_on>Ошибка в поручении</based_on></GF070>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Copying row 56 through a temporary table keeps the columns that are not named here; the
        // table is dropped so that the next case can create it again. The first arg fills "%1"
        // with the number, the second fills "%2" to "%4" in one pass. The "%d" is no place marker
        // for arg and stays in the stored statement, where the document id belongs. For 9002 the
        // statement is stored as inst_xml9002 and joins order02.
        Exec(QStringLiteral(
                 "insert into order_codes (order_type_id, order_name) values ('%2', 'Поручение %2') on conflict do nothing;"
                 "create temporary table t_descriptor as select * from order_descriptors where order_desc_id = 56;"
                 "update t_descriptor set order_desc_id = %1, order_type_id = '%2', body_table = '%3', xml_schema_id = 1, "
                 "xml_template_id = (select xml_template_id from xml_templates where xml_template_name = '%4' and "
                 "xml_version = '1'), xml_print_template_id = null;"
                 "insert into order_descriptors select * from t_descriptor;"
                 "drop table t_descriptor;"
                 "insert into sqls (sql_id, sql_str) values ('inst_xml%1', 'select o.doc_id, o.deposit_c, o.contrag_c, "
                 "o.contr_d_id, o.createdate, od.order_type_id as order_t_id, o.execute_dt, o.expirat_dt, o.reg_n, "
                 "o.reg_dt, o.rejected, b.* from orders o join order_descriptors od on od.order_desc_id = "
                 "o.order_desc_id join %3 b on b.doc_id = o.doc_id where o.doc_id = %d');"
                 "insert into sql_descriptors (order_desc_id, sql_id, sql_type, num) values (%1, 'inst_xml%1', 'XML', 0)")
                 .arg(c.descriptor)
                 .arg(QLatin1String(c.type), QLatin1String(c.table), QLatin1String(c.templateName)));
        // The order can be added only now, as it is made for the descriptor inserted just above.
        const int doc = AddOrder(c.descriptor);
        // The two halves are filled separately, since both use "%1": the table name in the first,
        // the document id in the second. The body is read as UTF-8 because its values hold
        // Cyrillic text.
        Exec(QStringLiteral("insert into %1 ").arg(QLatin1String(c.table)) + QString::fromUtf8(c.body).arg(doc));
        const QString file = WrittenAs(doc);
        EXPECT_TRUE(Body(file).contains(QString::fromUtf8(c.written))) << Body(file).toStdString();
        EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    }
}

} // namespace
