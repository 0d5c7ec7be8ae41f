// The exchange file of the transfer between depositors' sections (order 26)
// on the chain's database: written by the catalog's statement and templates,
// checked against the depository orders' schema that the closing step gives
// its descriptors, and read back into the same body and securities lines;
// the schema refuses what the format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// The descriptor of order 26.
constexpr int kOrder26 = 217;

const QString kBodyColumns_Order26FormatTest = QStringLiteral(
    "select concat_ws('|', section_id, dep_acc_c, sec_c, deponent_c, corr_sec_id, corr_acc_c, corr_sec_c, corr_code, "
    "based_on, based_numb, to_char(based_date, 'YYYY-MM-DD'), deal_reference, to_char(date_deal, 'YYYY-MM-DD'), "
    "add_info) from order26 where doc_id = %1");
const QString kLines_Order26FormatTest = QStringLiteral("select concat_ws(':', security_c, security_q, security_isin) from order26_sec "
                                      "where doc_id = %1 order by order26_sec_id");

class Order26FormatTest : public OrderFormatTest
{
protected:
    Order26FormatTest() : OrderFormatTest(kOrder26) {}

    // The fixture order (tests/fixtures/order26); its document id.
    int AddOrder26() { return AddFixtureOrder(QStringLiteral("order26")); }
};

TEST_F(Order26FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                    "order_descriptors where order_desc_id in (217, 218) order by 1")),
              QStringLiteral("217:1,218:1"));
    const int doc = AddOrder26();
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF026><section_id>12345678</section_id><deponent_c>DEPN00000001</deponent_c>"
        "<corr_acc_c>ACC000000002</corr_acc_c><corr_sec_c>00000000000000002</corr_sec_c>"
        "<corr_code>DEPN00000002</corr_code><based_on>Договор купли-продажи</based_on>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<securities><security><security_c>SEC26A</security_c><security_q>1500</security_q>"
        "<security_isin>RU000A0JX0J2</security_isin></security><security><security_c>SEC26B</security_c>"
        "<security_q>0</security_q></security></securities><deal_reference>DEAL26REF</deal_reference>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    Exec(QStringLiteral("update orders set contr_d_id = 'TR-26-1-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id) "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("217|DEPO00000726|MEMB00000726|TR-26-1"));
    EXPECT_EQ(Column(kBodyColumns_Order26FormatTest.arg(copy)), Column(kBodyColumns_Order26FormatTest.arg(doc)));
    EXPECT_EQ(Column(kLines_Order26FormatTest.arg(copy)), QStringLiteral("SEC26A:1500:RU000A0JX0J2,SEC26B:0"));
}

TEST_F(Order26FormatTest, ThePrintDataHoldTheOrderAndItsSecurities)
{
    const int doc = AddOrder26();
    const QString body = Body(WrittenAs(doc, QStringLiteral("X_P")));
    for (const char* part : {"<contr_d_id>TR-26-1</contr_d_id>", "<deal_reference>DEAL26REF</deal_reference>",
                             "<security_c>SEC26A</security_c>"})
        EXPECT_TRUE(body.contains(QLatin1String(part))) << part << "\n" << body.toStdString();
}

TEST_F(Order26FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddOrder26())));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a 9-digit identifier", "<section_id>12345678</section_id>", "<section_id>123456789</section_id>",
         "section_id"},
        {"a 13-character account", "<corr_acc_c>ACC000000002</corr_acc_c>",
         "<corr_acc_c>ACC0000000002</corr_acc_c>", "corr_acc_c"},
        {"an 18-character section", "<corr_sec_c>00000000000000002</corr_sec_c>",
         "<corr_sec_c>000000000000000002</corr_sec_c>", "corr_sec_c"},
        {"a quantity below zero", "<security_q>0</security_q>", "<security_q>-1</security_q>", "security_q"},
        {"a 13-character ISIN", "<security_isin>RU000A0JX0J2</security_isin>",
         "<security_isin>RU000A0JX0J23</security_isin>", "security_isin"},
        {"no deal reference", "<deal_reference>DEAL26REF</deal_reference>", "", "deal_reference"},
        {"a securities list without a security", "<securities>.*</securities>", "<securities/>", "securities"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = written;
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

} // namespace
