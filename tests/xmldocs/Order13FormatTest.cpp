// The compensation orders 13/0 and 13/1 on the chain's database: the closing
// steps give their descriptors the transfers' first format (their step gave
// them the payment requisites' template), their pages and the transfers'
// print form; an order 13/0 is written in that format, keeps to the orders'
// schema and loads back into the same rows.

#include "XmlDocsTestSupport.h"

#include "core/data/DBLib.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"

namespace {

// Reads the template, page and statement rows of descriptors 123 and 124, then writes a 13/0 order
// from a fixture to an exchange file. The file's body is compared as text, the file is checked
// against the schema and loaded as a second document, and one query run for both document numbers
// shows whether they agree. The last test edits the written text and expects a refusal that names
// the element concerned. The writing and loading run under 123, the number given to the base
// class.
constexpr int kOrder130 = 123;

// Folds the order's row and its securities into one text, so a single comparison covers both
// tables. The securities are sorted by order_sec_id and not by code, so their sequence counts too.
// The date is formatted explicitly to keep the text independent of the server's date style.
const QString kCompensationBody = QStringLiteral(
    "select concat_ws('|', dep_acc_c, sec_c, deponent_c, loro_acc_c, loro_sec_c, loro_depon, cor_acc_c, cor_sec_c, "
    "corr_code, ben_acc_c, ben_sec_c, ben_code, base_on, based_numb, to_char(based_date, 'YYYY-MM-DD'), (select "
    "string_agg(sec_code || ':' || quantity, ',' order by order_sec_id) from order_sec s where s.doc_id = b.doc_id)) "
    "from order10 b where doc_id = %1");

class Order13FormatTest : public OrderFormatTest
{
protected:
    Order13FormatTest() : OrderFormatTest(kOrder130) {}
};

TEST_F(Order13FormatTest, BothDescriptorsTakeTheTransfersFirstFormatTheirPagesAndTheTransfersForm)
{
    for (const int descriptor : {123, 124}) {
        SCOPED_TRACE(descriptor);
        // The left join keeps a descriptor without a print template in the result: concat_ws skips
        // nulls, so it would read MF010|1|1 and the failure would show which part is absent.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', t.xml_template_name, t.xml_template_version, "
                                        "p.xml_template_name, p.xml_template_version, d.xml_schema_id) from "
                                        "order_descriptors d join xml_templates t on t.xml_template_id = "
                                        "d.xml_template_id left join xml_templates p on p.xml_template_id = "
                                        "d.xml_print_template_id where d.order_desc_id = %1")
                             .arg(descriptor)),
                  QStringLiteral("MF010|1|MF010_print_1|1|1"));
        // Page order matters here, and just the second page differs: 123 gives
        // regform,130_1,reports,history,files and 124 has 131_1 in that place.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(editor_uid, ',' order by page_number) from order_views "
                                        "where order_desc_id = %1")
                             .arg(descriptor)),
                  QStringLiteral("regform,%1,reports,history,files").arg(descriptor == 123 ? "130_1" : "131_1"));
        // X_P before XML follows the database's collation; in plain byte order M sorts before the
        // underscore and the two would change places.
        EXPECT_EQ(Column(QStringLiteral("select string_agg(sql_type || ':' || sql_id, ',' order by sql_type) from "
                                        "sql_descriptors where order_desc_id = %1")
                             .arg(descriptor)),
                  QStringLiteral("X_P:report10_5,XML:xml10"));
    }
}

TEST_F(Order13FormatTest, TheWrittenOrderConformsToTheOrdersSchemaAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order13"));
    const QString file = WrittenAs(doc);
    EXPECT_TRUE(Body(file).contains(QStringLiteral(
        "<MF010><dep_acc_c>L00000000713</dep_acc_c><sec_c>00000000000000713</sec_c><deponent_c>MEMB00000713</deponent_c>"
        "<depon_acc_c>S00000000713</depon_acc_c><depon_sec_c>10000000000000713</depon_sec_c>"
        "<depon_code>CLNT00000713</depon_code><corr_acc_c>MZ9403170585</corr_acc_c>"
        "<corr_sec_c>22000000000000000</corr_sec_c><corr_code>MS0003000000</corr_code>"
        "<corr_depon_acc_c>S00000000714</corr_depon_acc_c><corr_depon_sec_c>10000000000000714</corr_depon_sec_c>"
        "<corr_depon_code>CLNT00000714</corr_depon_code><securities><security><security_c>SU46001RMFS2</security_c>"
        "<security_q>250</security_q></security><security><security_c>SU27001RMFS8</security_c>"
        "<security_q>1000</security_q></security></securities><based_on>Договор об отступном</based_on>"
        "<based_numb>О-13/04</based_numb><based_date>2004-05-20</based_date></MF010>")))
        << Body(file).toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    // The file already holds TR-13-0, so renaming the original leaves that number to the copy and
    // proves below that it was read from the file.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-13-0-old' where doc_id = %1").arg(doc));
    const int copy = LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString());
    // Stops unless a newer document came back, since comparing the order with itself would pass.
    ASSERT_GT(copy, doc);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, contr_d_id) from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("123|TR-13-0"));
    EXPECT_EQ(Column(kCompensationBody.arg(copy)), Column(kCompensationBody.arg(doc)));
}

TEST_F(Order13FormatTest, TheSchemaRefusesWhatTheFirstFormatCannotHold)
{
    // Replace matches the declaration literally, capital W included. A parser decodes by this
    // declaration, so it has to agree with the encoding in which the edited text is stored.
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order13")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // The unchanged row shows that the re-encoded text is still valid, so the later refusals come
    // from their edits. The swapped client and account expect just "depon", a part common to both
    // element names.
    ExpectSchemaCases(written, {
        {"as written", "", "", ""},
        {"a 13-character client's account", "<depon_acc_c>S00000000713</depon_acc_c>",
         "<depon_acc_c>S000000000713</depon_acc_c>", "depon_acc_c"},
        {"an 18-character client's section", "<corr_depon_sec_c>10000000000000714</corr_depon_sec_c>",
         "<corr_depon_sec_c>100000000000000714</corr_depon_sec_c>", "corr_depon_sec_c"},
        {"the client before the account", "<depon_acc_c>S00000000713</depon_acc_c>",
         "<depon_code>X</depon_code><depon_acc_c>S00000000713</depon_acc_c>", "depon"},
        {"no securities", "<securities>.*</securities>", "", "securities"},
    });
}

} // namespace
