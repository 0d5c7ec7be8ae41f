// The exchange file of the transfer orders 16 and 16/1 in format 7 on the
// chain's database: the format 6 body with the pool of orders, checked
// against the depository orders' schema and read back into the same rows;
// the schema refuses a wrong pool.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

namespace {

// The descriptors of orders 16 and 16/1 in format 7.
constexpr int kOrder16 = 277;
constexpr int kOrder161 = 278;

// Covers the order10 row alone; securities and encumbrances lie in tables of their own and are
// counted separately after loading. The pool's columns stand at the end, from pool_reference to
// priority.
const QString kBodyColumns_Order16Format = QStringLiteral(
    "select concat_ws('|', section_id, dep_acc_c, sec_c, deponent_c, sell_name, sell_bic, sell_acc, decu_name, decu_bic, "
    "decu_acc, corr_sec_id, cor_acc_c, cor_sec_c, corr_code, loro_acc_c, buyr_name, buyr_bic, buyr_acc, recu_name, "
    "recu_bic, recu_acc, base_on, based_numb, to_char(based_date, 'YYYY-MM-DD'), pack_num, order_num_pack, "
    "order_count_pack, deal_reference, to_char(date_deal, 'YYYY-MM-DD'), auto_borr, promise_ch, add_info, "
    "pool_reference, pool_type, pool_order_num, pool_order_count, priority) from order10 where doc_id = %1");

class Order16FormatTest : public OrderFormatTest
{
protected:
    // The default lets the test framework construct the fixture without arguments, while the
    // derived class passes 278 through the same constructor.
    explicit Order16FormatTest(int descriptor = kOrder16) : OrderFormatTest(descriptor) {}

    void SetUp() override
    {
        OrderFormatTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this one
        // has to look for itself before it writes a setting to a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader takes transfers of these types in the automatic exchange mode only.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OPERMODE"), QStringLiteral("AUTOIE"));
    }
};

// Inherits the switch to the AUTOIE mode along with the base fixture; only the descriptor changes.
class Order161FormatTest : public Order16FormatTest
{
protected:
    Order161FormatTest() : Order16FormatTest(kOrder161) {}
};

TEST_F(Order16FormatTest, TheWrittenOrderCarriesItsPoolConformsToTheSchemaAndLoadsBackIntoTheSameRows)
{
    // A null schema would become 0 through toInt and fail the comparison just as a wrong number
    // does.
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1").arg(kOrder16))
                  .toInt(),
              1);
    const int doc = AddFixtureOrder(QStringLiteral("order16"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<Document DOC_ID=\"1\" version=\"7\">"))) << body.toStdString();
    // One unbroken fragment pins the order of the elements: the pool follows ord_stat and ends
    // with priority, directly before add_info. It stops at the opening add_info tag, so the text
    // inside is left to the column comparison below.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<promise_ch>Y</promise_ch><ord_stat>NEWM</ord_stat><pool_reference>POOL16A7</pool_reference>"
        "<pool_type>DCR</pool_type><pool_order_num>2</pool_order_num><pool_order_count>3</pool_order_count>"
        "<priority>1</priority><add_info>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    // Done after the file is written, so the file keeps the former number and the copy does not
    // share it with the original.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-16-77-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    // Without a second document the comparisons below would set the order against itself and pass.
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QString::number(kOrder16));
    EXPECT_EQ(Column(kBodyColumns_Order16Format.arg(copy)), Column(kBodyColumns_Order16Format.arg(doc)));
    // The body query does not reach these tables, so the counts show that both securities and the
    // encumbrance arrived with the copy.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from order_sec where doc_id = %1").arg(copy)), QStringLiteral("2"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from encumbrances where doc_id = %1").arg(copy)),
              QStringLiteral("1"));
}

TEST_F(Order161FormatTest, TheCounterOrderIsWrittenInTheSameFormat)
{
    // The fixture of order 16 serves here as well; the order is created under 278 because the
    // class passed that number to the base.
    const int doc = AddFixtureOrder(QStringLiteral("order16"));
    const QString file = WrittenAs(doc);
    EXPECT_TRUE(Body(file).contains(QStringLiteral("<pool_type>DCR</pool_type>")));
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
}

TEST_F(Order16FormatTest, TheSchemaRefusesAWrongPool)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order16")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // The last row removes everything from pool_reference through priority and still expects a
    // valid file: the pool may be absent as a whole, while a pool that is present must keep to its
    // values. For instance priority 1 passes and 4 is refused, and order number 2 passes where 0
    // does not.
    ExpectSchemaCases(written, {
        {"as written", "", "", ""},
        {"another kind of pool", "<pool_type>DCR</pool_type>", "<pool_type>XYZ</pool_type>", "pool_type"},
        {"a priority of 4", "<priority>1</priority>", "<priority>4</priority>", "priority"},
        {"order number 0", "<pool_order_num>2</pool_order_num>", "<pool_order_num>0</pool_order_num>",
         "pool_order_num"},
        {"a pool number with a hyphen", "<pool_reference>POOL16A7</pool_reference>",
         "<pool_reference>POOL-16</pool_reference>", "pool_reference"},
        {"a 13-character account", "<dep_acc_c>ACC000000001</dep_acc_c>", "<dep_acc_c>ACC0000000001</dep_acc_c>",
         "dep_acc_c"},
        {"no securities list", "<securities>.*</securities>", "", "securities"},
        {"no pool at all", "<pool_reference>.*</priority>", "", ""},
    });
}

} // namespace
