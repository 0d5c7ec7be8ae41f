// The exchange file of the account opening (order 01, third format) on the
// chain's database: written by the catalog's statement and templates with
// its sections and the depositor's new questionnaire, checked against the
// depository orders' schema that the closing step gives its descriptor, and
// read back into the same body, sections and questionnaire; the schema
// refuses what the format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

#include <QRegularExpression>

namespace {

// The descriptor of order 01 of the third format.
constexpr int kOrder01 = 118;

const QString kBody_Order01FormatTest =
    QStringLiteral("select concat_ws('|', account_t, person_c, contr_num, to_char(contr_date, 'YYYY-MM-DD'), "
                   "trans_not) from order01 where doc_id = %1");
const QString kSections_Order01FormatTest = QStringLiteral(
    "select string_agg(section_code, ',' order by section_code) from order_sec where doc_id = %1");
const QString kAnket_Order01FormatTest =
    QStringLiteral("select concat_ws('|', person_c, short_name, name, inn, kpp, jury_addr, post_addr, "
                   "to_char(regist_dat, 'YYYY-MM-DD')) from ankets where doc_id = %1");

class Order01FormatTest : public OrderFormatTest
{
protected:
    Order01FormatTest() : OrderFormatTest(kOrder01) {}
    int AddOrder01() { return AddFixtureOrder(QStringLiteral("order01")); }
};

TEST_F(Order01FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors "
                                    "where order_desc_id = %1")
                         .arg(kOrder01)),
              QStringLiteral("1"));
    const int doc = AddOrder01();
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<AF001><account_t>S</account_t><deponent_c>MC0001200009</deponent_c>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<AA001><person_c>MC0001200009</person_c>"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)")) << body.toStdString();

    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(kBody_Order01FormatTest.arg(copy)), Column(kBody_Order01FormatTest.arg(doc)));
    EXPECT_EQ(Column(kSections_Order01FormatTest.arg(copy)), QStringLiteral("MS0000000011A0001,MS0000000011A0002"));
    EXPECT_EQ(Column(kAnket_Order01FormatTest.arg(copy)), Column(kAnket_Order01FormatTest.arg(doc)));
}

TEST_F(Order01FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddOrder01())));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a 16-character section", "MS0000000011A0002", "MS0000000011A002", "sec_c"},
        {"a KPP with a letter", "<kpp>770101001</kpp>", "<kpp>77010100A</kpp>", "kpp"},
        {"an INN of 9 digits", "<inn>7701234567</inn>", "<inn>770123456</inn>", "inn"},
        {"another transfer mark", "<trans_not>N</trans_not>", "<trans_not>X</trans_not>", "trans_not"},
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
