// The exchange files of the moves between sections of one account (orders 20
// and 20/2, format 3) and of the intake and withdrawal of securities (orders
// 30 and 31) on the chain's database: each written order is checked against
// the depository orders' schema and read back into the same rows; the schema
// refuses what its columns could not hold.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

// The descriptors of orders 20 and 20/2 in format 3, of orders 30 and 31.
constexpr int kOrder20 = 184;
constexpr int kOrder202 = 185;
constexpr int kOrder30 = 112;
constexpr int kOrder31 = 113;

const QString kMoveColumns_Order20Format = QStringLiteral(
    "select concat_ws('|', section_id, dep_acc_c, deponent_c, sec_c, cor_sec_c, corr_sec_id, base_on, based_numb, "
    "to_char(based_date, 'YYYY-MM-DD'), auto_borr, (select string_agg(s.sec_code || ':' || s.quantity::text::numeric::float8::text, "
    "',' order by s.sec_code) from order_sec s where s.doc_id = b.doc_id)) from order10 b where doc_id = %1");
const QString kIntakeColumns_Order20Format = QStringLiteral(
    "select concat_ws('|', dep_acc_c, deponent_c, sec_c, base_on, based_numb, to_char(based_date, 'YYYY-MM-DD'), "
    "(select string_agg(s.sec_code || ':' || s.quantity::text::numeric::float8::text, ',' order by s.sec_code) from order_sec s "
    "where s.doc_id = b.doc_id)) from order10 b where doc_id = %1");

// One format of the family: its descriptor, its fixture, the body it writes
// and the columns that must come back.
struct TFamilyFormat
{
    int descriptor;
    const char* fixture;
    const char* body;
    const QString* columns;
};

class Order20FormatTest : public OrderFormatTest, public ::testing::WithParamInterface<TFamilyFormat>
{
protected:
    Order20FormatTest() : OrderFormatTest(GetParam().descriptor) {}
};

TEST_P(Order20FormatTest, TheWrittenOrderConformsToTheSchemaAndLoadsBackIntoTheSameRows)
{
    const TFamilyFormat& format = GetParam();
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1")
                         .arg(format.descriptor))
                  .toInt(),
              1);
    const int doc = AddFixtureOrder(QString::fromLatin1(format.fixture));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QString::fromUtf8(format.body))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    Exec(QStringLiteral("update orders set contr_d_id = contr_d_id || '-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QString::number(format.descriptor));
    EXPECT_EQ(Column(format.columns->arg(copy)), Column(format.columns->arg(doc)));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from order_sec where doc_id = %1").arg(copy)), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Order20FormatTest,
    ::testing::Values(
        TFamilyFormat{kOrder20, "order20",
                      "<MF020><section_id>12345678</section_id><dep_acc_c>ACC000000720</dep_acc_c>"
                      "<deponent_c>DEPN00000720</deponent_c><sec_c>00000000000000001</sec_c>"
                      "<corr_sec_c>00000000000000002</corr_sec_c><corr_sec_id>87654321</corr_sec_id><securities>",
                      &kMoveColumns_Order20Format},
        TFamilyFormat{kOrder202, "order20", "<corr_sec_id>87654321</corr_sec_id>", &kMoveColumns_Order20Format},
        TFamilyFormat{kOrder30, "order30",
                      "<MF030><dep_acc_c>ACC000000730</dep_acc_c><deponent_c>DEPN00000730</deponent_c>"
                      "<sec_c>00000000000000001</sec_c><securities>",
                      &kIntakeColumns_Order20Format},
        TFamilyFormat{kOrder31, "order30", "<MF030>", &kIntakeColumns_Order20Format}));

class Order20SchemaTest : public OrderFormatTest
{
protected:
    Order20SchemaTest() : OrderFormatTest(kOrder20) {}
};

TEST_F(Order20SchemaTest, TheSchemaRefusesWhatTheColumnsCouldNotHold)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order20")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    ExpectSchemaCases(written, {
        {"as written", "", "", ""},
        {"a 13-character account", "<dep_acc_c>ACC000000720</dep_acc_c>", "<dep_acc_c>ACC0000000720</dep_acc_c>",
         "dep_acc_c"},
        {"an 18-character section", "<corr_sec_c>00000000000000002</corr_sec_c>",
         "<corr_sec_c>000000000000000002</corr_sec_c>", "corr_sec_c"},
        {"an identifier of nine digits", "<section_id>12345678</section_id>", "<section_id>123456789</section_id>",
         "section_id"},
        {"an identifier with a letter", "<corr_sec_id>87654321</corr_sec_id>", "<corr_sec_id>8765432A</corr_sec_id>",
         "corr_sec_id"},
        {"no securities list", "<securities>.*</securities>", "", "securities"},
        {"no quantity", "<security_q>[^<]*</security_q>", "", "security"},
        {"a repo mark of another letter", "<auto_borr>Y</auto_borr>", "<auto_borr>X</auto_borr>", "auto_borr"},
        {"no identifiers", "<section_id>12345678</section_id>", "", ""},
    });
}

} // namespace
