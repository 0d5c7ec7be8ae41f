// The exchange file of the order change (order 530) on the chain's database,
// in both formats: written by the catalog's statements and templates (the
// second format's parameters, basis documents and additional information
// from statements of their own), checked against the depository orders'
// schema that the closing step gives the descriptors, and read back into the
// same body, parameters and basis documents; the schema refuses what the
// format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// The descriptors of the first and second format.
constexpr int kOrder530v1 = 158;
constexpr int kOrder530v2 = 261;

const QString kBody_Order530FormatTest =
    QStringLiteral("select concat_ws('|', num_ord_mod, to_char(dat_ord_mod, 'YYYY-MM-DD'), oper_cod, prior_new, "
                   "ord_stat_new, add_info) from order530 where doc_id = %1");
const QString kParams_Order530FormatTest = QStringLiteral(
    "select string_agg(param_code || '=' || param_value, ',' order by param_num) from order530_param_value_rel "
    "where doc_id = %1");
const QString kBases_Order530FormatTest =
    QStringLiteral("select concat_ws(':', kvb_code, partad_code, doc_name, ddoc_num, to_char(ddoc_date, 'YYYY-MM-DD')) "
                   "from order_doc_bases where doc_id = %1 order by order_doc_base_id");

class Order530FormatTest : public OrderFormatTest
{
protected:
    Order530FormatTest() : OrderFormatTest(kOrder530v2) {}

    // The fixture order (tests/fixtures/order530); its document id.
    int AddOrder530() { return AddFixtureOrder(QStringLiteral("order530")); }
};

class Order530FirstFormatTest : public OrderFormatTest
{
protected:
    Order530FirstFormatTest() : OrderFormatTest(kOrder530v1) {}
};

TEST_F(Order530FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                    "order_descriptors where order_desc_id in (158, 261) order by 1")),
              QStringLiteral("158:1,261:1"));
    // Each format opens on the registration page, its own page, the reports, the history and the files.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || string_agg(editor_uid::text, ',' order by page_number) "
                                    "from order_views where order_desc_id in (158, 261) group by order_desc_id "
                                    "order by order_desc_id")),
              QStringLiteral("158:regform,530_1,reports,history,files,261:regform,530_2,reports,history,files"));
    const int doc = AddOrder530();
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF530><num_ord_mod>R-36-0001</num_ord_mod><dat_ord_mod>2024-02-28</dat_ord_mod><undo_type>36</undo_type>"
        "<parameters><parameter><param_code>PRIOR_IND</param_code><param_value>0002</param_value></parameter>"
        "<parameter><param_code>ORD_STAT</param_code><param_value>PREA</param_value></parameter></parameters>"
        "<documents><document><kvb_code>DOG</kvb_code><partad_code>D1</partad_code>"
        "<doc_name>Договор поручения</doc_name><doc_num>Д-530</doc_num><doc_date>2024-02-20</doc_date></document>"
        "</documents><add_info>Изменение приоритета</add_info></MF530>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    Exec(QStringLiteral("update orders set contr_d_id = 'CH-530-1-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id) "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("261|KVB000000000|MEMB00000530|CH-530-1"));
    EXPECT_EQ(Column(kBody_Order530FormatTest.arg(copy)), Column(kBody_Order530FormatTest.arg(doc)));
    EXPECT_EQ(Column(kParams_Order530FormatTest.arg(copy)), QStringLiteral("PRIOR_IND=0002,ORD_STAT=PREA"));
    EXPECT_EQ(Column(kBases_Order530FormatTest.arg(copy)), Column(kBases_Order530FormatTest.arg(doc)));
}

TEST_F(Order530FormatTest, AnOrderWithoutParametersOrBasesIsWrittenWithoutTheirLists)
{
    const int doc = AddOrder530();
    Exec(QStringLiteral("delete from order530_param_value_rel where doc_id = %1; delete from order_doc_bases where "
                        "doc_id = %1; update order530 set add_info = null where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    EXPECT_TRUE(Body(file).contains(QStringLiteral("<undo_type>36</undo_type></MF530>"))) << Body(file).toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
}

TEST_F(Order530FormatTest, ThePrintDataHoldTheChangedOrderItsParametersAndTheRegistration)
{
    const int doc = AddOrder530();
    Exec(QStringLiteral("update orders set reg_n = 'REG-530' where doc_id = %1").arg(doc));
    const QString body = Body(WrittenAs(doc, QStringLiteral("X_P")));
    for (const char* part : {"<ORDER_HEADER_XSLT><deposit_c>KVB000000000</deposit_c>", "<num_ord_mod>R-36-0001</num_ord_mod>",
                             "<param_code>PRIOR_IND</param_code><param_value>0002</param_value>",
                             "<doc_name>Договор поручения</doc_name>", "<add_info>Изменение приоритета</add_info></MF530>",
                             "<ORDER_BOTTOM_XSLT><reg_n>REG-530</reg_n>"})
        EXPECT_TRUE(body.contains(QString::fromUtf8(part))) << part << "\n" << body.toStdString();
}

TEST_F(Order530FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddOrder530())));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a 25-character value", "<param_value>0002</param_value>",
         "<param_value>1234567890123456789012345</param_value>", ""},
        {"a 26-character value", "<param_value>0002</param_value>",
         "<param_value>12345678901234567890123456</param_value>", "param_value"},
        {"a parameter without value", "<param_value>0002</param_value>", "", "parameter"},
        {"a 13-character parameter code", "<param_code>PRIOR_IND</param_code>",
         "<param_code>PRIOR_IND_123</param_code>", "param_code"},
        {"no operation code", "<undo_type>36</undo_type>", "", "undo_type"},
        {"a 17-character registration number", "<num_ord_mod>R-36-0001</num_ord_mod>",
         "<num_ord_mod>R-36-0001-0000000</num_ord_mod>", "num_ord_mod"},
        {"a status beside the parameters", "<parameters>", "<ord_stat_new>NEWM</ord_stat_new><parameters>",
         "parameters"},
        {"a parameter list without a parameter", "<parameters>.*</parameters>", "<parameters/>", "parameters"},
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

TEST_F(Order530FirstFormatTest, TheFirstFormatIsWrittenWithItsStatusCheckedAndLoadsBack)
{
    const int doc = AddFixtureOrder(QStringLiteral("order530_1"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    EXPECT_TRUE(body.contains(QStringLiteral("<MF530><num_ord_mod>R-16-0001</num_ord_mod><dat_ord_mod>2024-02-28"
                                             "</dat_ord_mod><undo_type>16</undo_type><ord_stat_new>NEWM</ord_stat_new>"
                                             "<add_info>Исполнить</add_info></MF530>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    QString other = AnsiToUnicode(ReadFile(file));
    other.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    other.replace(QStringLiteral("<ord_stat_new>NEWM</ord_stat_new>"), QStringLiteral("<ord_stat_new>CANC</ord_stat_new>"));
    EXPECT_TRUE(Checked(WriteText(QStringLiteral("status.xml"), other)).contains(QLatin1String("ord_stat_new")));

    Exec(QStringLiteral("update orders set contr_d_id = 'CH-530-0-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)).toInt(), kOrder530v1);
    EXPECT_EQ(Column(kBody_Order530FormatTest.arg(copy)), Column(kBody_Order530FormatTest.arg(doc)));

    const QString printed = Body(WrittenAs(doc, QStringLiteral("X_P")));
    EXPECT_TRUE(printed.contains(QStringLiteral("<ord_stat_new>NEWM</ord_stat_new>"))) << printed.toStdString();
}

} // namespace
