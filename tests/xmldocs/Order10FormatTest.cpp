// The exchange file of the transfer order 10 in format 6 on the chain's
// database: written by the catalog's statement and templates, checked against
// the depository orders' schema that the closing step loads, and read back
// into the same body and securities lines; the schema refuses what the
// format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/LoadExceptions.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QDir>

namespace {

// The descriptor of order 10 in format 6.
constexpr int kOrder10 = 179;

// Nulls are left out by concat_ws but empty strings are not: a, null, b gives "a|b" and a, '', b
// gives "a||b". A null that comes back from the file as an empty string therefore shows up as a
// difference.
const QString kBodyColumns = QStringLiteral(
    "select concat_ws('|', section_id, dep_acc_c, sec_c, deponent_c, sell_name, sell_bic, sell_acc, decu_name, decu_bic, "
    "decu_acc, corr_sec_id, cor_acc_c, cor_sec_c, corr_code, loro_acc_c, buyr_name, buyr_bic, buyr_acc, recu_name, "
    "recu_bic, recu_acc, base_on, based_numb, to_char(based_date, 'YYYY-MM-DD'), pack_num, order_num_pack, "
    "order_count_pack, deal_reference, to_char(date_deal, 'YYYY-MM-DD'), auto_borr, promise_ch, add_info) "
    "from order10 where doc_id = %1");
// One row for each securities line, such as "RU000A0JX0J2:1500". The sort makes the order of the
// lines part of the comparison.
const QString kLines = QStringLiteral("select sec_code || ':' || quantity from order_sec where doc_id = %1 "
                                      "order by order_sec_id");

// The left joins keep an encumbrance that has no basis or no registration document. With inner
// joins it would vanish from both sides of the comparison and its loss would go unnoticed.
const QString kEncumbrances = QStringLiteral(
    "select concat_ws('|', e.encum_code, e.encum_narr, e.encum_restr, e.encum_pled_code, e.encum_pled_ind_ent, "
    "e.encum_pled_name, b.eb_kvb_code, b.eb_partad_code, b.eb_doc_name, b.eb_ddoc_num, to_char(b.eb_ddoc_date, "
    "'YYYY-MM-DD'), r.erd_doc_type, r.erd_doc_ser, r.erd_doc_num, to_char(r.erd_doc_date, 'YYYY-MM-DD'), r.erd_org, "
    "r.erd_doc_place, r.erd_doc_type_name) from encumbrances e "
    "left join encumbrances_bases b on b.encum_id = e.encum_id "
    "left join encumbrances_reg_docs r on r.encum_id = e.encum_id where e.doc_id = %1 order by e.encum_id");

// Ties the shared order fixture to descriptor 179 and names the data set its tests start from.
class Order10FormatTest : public OrderFormatTest
{
protected:
    Order10FormatTest() : OrderFormatTest(kOrder10) {}

    // The fixture order (tests/fixtures/order10); its document id.
    int AddOrder10() { return AddFixtureOrder(QStringLiteral("order10")); }
};

// The steps depend on their order: the fixture is stored, written and checked, then the stored
// order is renamed, and only then is the file loaded and the copy compared with the original.
TEST_F(Order10FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    // The chain made the descriptor without a schema; the closing step gave it the orders' one.
    EXPECT_EQ(Scalar(QStringLiteral("select xml_schema_id from order_descriptors where order_desc_id = %1").arg(kOrder10))
                  .toInt(),
              1);
    const int doc = AddOrder10();
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // Pins the header and the start of the body as exact text, so a missing, added or reordered
    // element fails here even if the schema would accept it.
    EXPECT_TRUE(body.startsWith(QStringLiteral(
        "<Batch><Documents_amount>1</Documents_amount><Document DOC_ID=\"1\" version=\"6\"><ORDER_HEADER>"
        "<deposit_c>DEPO00000777</deposit_c><contrag_c>MEMB00000777</contrag_c><contr_d_id>TR-10-77</contr_d_id>"
        "<createdate>2024-03-01</createdate><order_t_id>10</order_t_id><execute_dt>2024-03-02 10:20:30</execute_dt>"
        "<expirat_dt>2024-03-05 18:00:59</expirat_dt></ORDER_HEADER><MF010><section_id>12345678</section_id>")))
        << body.toStdString();
    // Quantities appear without padding zeros, 1500 and 12.5, and the securities stand in the
    // order of their lines.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<securities><security><security_c>RU000A0JX0J2</security_c><security_q>1500</security_q></security>"
        "<security><security_c>RU000A0ZZZZ1</security_c><security_q>12.5</security_q></security></securities>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<promise_ch>Y</promise_ch><ord_stat>NEWM</ord_stat>"))) << body.toStdString();
    // Pins the end of the file: the encumbrance section follows the body and closes the document.
    // One encum_type element holds what kEncumbrances gathers from three tables, and its Cyrillic
    // values also exercise the file's encoding.
    EXPECT_TRUE(body.endsWith(QStringLiteral(
        "</MF010><GF034><encum_types><encum_type><encum_code>OTHR</encum_code><encum_narr>Арест</encum_narr>"
        "<kvb_code>DC01</kvb_code><partad_code>PA01</partad_code><doc_name>Определение суда</doc_name>"
        "<doc_num>A40-1/24</doc_num><doc_date>2024-01-15</doc_date><encum_restr>До решения суда</encum_restr>"
        "<pled_code>PLDG00000001</pled_code><pled_name>Банк-залогодержатель</pled_name><pled_ind_ent>J</pled_ind_ent>"
        "<kvb_code_cert>21</kvb_code_cert><doc_name_cert>Свидетельство о регистрации</doc_name_cert>"
        "<doc_num_cert>123456</doc_num_cert><doc_ser>45 01</doc_ser><doc_date_cert>2010-05-06</doc_date_cert>"
        "<register_organ>ОВД района</register_organ><doc_place>Москва</doc_place></encum_type></encum_types>"
        "</GF034></Document></Batch>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    // Changes the stored order only after the file exists, so the file still says TR-10-77. This
    // also lets the check on the copy tell the two numbers apart.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-10-77-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    // Ends the test if the load returned the original document, since the comparisons below would
    // then match a row with itself.
    ASSERT_NE(copy, doc);
    // The load call names neither descriptor nor number, so 179 and TR-10-77 show what the loader
    // took from the file. The status is NEWM although the call passed dsUnknown.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id, ord_stat) "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("179|DEPO00000777|MEMB00000777|TR-10-77|NEWM"));
    EXPECT_EQ(Column(kBodyColumns.arg(copy)), Column(kBodyColumns.arg(doc)));
    // Compared with literal values rather than the original's rows, so the lines are known to be
    // present and in order.
    EXPECT_EQ(Column(kLines.arg(copy)), QStringLiteral("RU000A0JX0J2:1500,RU000A0ZZZZ1:12.5"));
    // Covers the bases and registration documents too, as the query joins them to each
    // encumbrance.
    EXPECT_EQ(Column(kEncumbrances.arg(copy)), Column(kEncumbrances.arg(doc)));
}

TEST_F(Order10FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    // The written file (Windows-1251) as UTF-8 text, changed by each case.
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddOrder10())));
    // The declaration must match the encoding the changed text is saved in, otherwise the Cyrillic
    // values would be misread.
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // The unchanged text comes first as the control. The two securities cases differ: one removes
    // the list, the other leaves it empty, and both must be refused. The account grows from 12 to
    // 13 characters, while the section identifier keeps its eight, so only the letter can be at
    // fault there.
    ExpectSchemaCases(written, {
        {"as written", "", "", ""},
        {"no securities list", "<securities>.*</securities>", "", "securities"},
        {"a securities list without a security", "<securities>.*</securities>", "<securities/>", "securities"},
        {"a 13-character account", "<dep_acc_c>ACC000000001</dep_acc_c>", "<dep_acc_c>ACC0000000001</dep_acc_c>",
         "dep_acc_c"},
        {"a status of another order", "<ord_stat>NEWM</ord_stat>", "<ord_stat>CANC</ord_stat>", "ord_stat"},
        {"a section identifier with a letter", "<section_id>12345678</section_id>", "<section_id>1234567A</section_id>",
         "section_id"},
    });
}

} // namespace
