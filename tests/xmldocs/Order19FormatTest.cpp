// The exchange files of the deals against payment (orders 19/0 and 19/4)
// and of the money withdrawal (19/9) on the chain's database: written by the
// catalog's statements and templates, checked against the depository
// orders' schema that the closing step gives their descriptors, and read
// back into the same body, base documents and securities lines; the schema
// refuses what the format does not allow.

#include "XmlDocsTestSupport.h"

#include "core/settings/ParamStores.h"
#include "xml/docs/DocToXML.h"
#include "xml/docs/OrderLoader.h"
#include "xml/docs/XmlSchemaChecks.h"

#include <QRegularExpression>

namespace {

// The selection covers the deal, the payment, the repo terms, the pack and pool and the UTI, but
// not the document id, so a copy can equal its original. Nulls drop out with their separators,
// which lets one query serve the 19/0, 19/1 and 19/4 orders although they fill different columns.
const QString kBody_Order19FormatTest = QStringLiteral(
    "select concat_ws('|', section_id, dep_acc_c, sec_c, corr_sec_id, corr_acc_c, corr_sec_c, deal_num, "
    "to_char(deal_date, 'YYYY-MM-DD'), place_of_trade, con_code, deal_type, clr_client_code, sen_acc, sen_bic, "
    "rec_acc, rec_bic, pay_sum, pay_curr, add_info, obligation_type, exposure_num, to_char(termntn_dt, 'YYYY-MM-DD'), "
    "annu_rate, base_rate, spread_rate, int_meth, threshold, without_suo, shift_term_dt, keep_bad_sec, "
    "income_refund_code, reuse, economic_activity_code, pack_reference, pack_order_num, pack_order_count, "
    "pool_reference, pool_type, pool_order_num, pool_order_count, priority, parties_are_affiliated, uti, uti_gen_code, "
    "uti_gen_lei, uti_gen_name) from order19 where doc_id = %1");
// The base documents are sorted by their number, so the comparison does not depend on the order in
// which the loader inserts them.
const QString kBases_Order19FormatTest =
    QStringLiteral("select string_agg(concat_ws(':', kvb_code, partad_code, doc_name, ddoc_num, "
                   "to_char(ddoc_date, 'YYYY-MM-DD')), ',' order by ddoc_num) from order_doc_bases where doc_id = %1");
// Unlike the query for the family 18 this one has no value of the security's direction in the
// obligation, only code, quantity and discount after sec_dir.
const QString kLines_Order19FormatTest =
    QStringLiteral("select string_agg(concat_ws(':', sec_dir, sec_code, quantity, discount), ',' order by sec_code) "
                   "from order_sec where doc_id = %1");

// The fixtures below derive from this one and differ only in the descriptor they pass up, so the
// parameter and LoadedBack are shared by the deals and the withdrawals.
class Order19FormatTest : public OrderFormatTest
{
protected:
    explicit Order19FormatTest(int descriptor = 275) : OrderFormatTest(descriptor) {}

    void SetUp() override
    {
        OrderFormatTest::SetUp();
        // Returning from the base set-up does not end this one, so the skip or failure is checked
        // before the parameter store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settlement orders 19/4 and 19/5 are taken only with the collateral service on.
        ParamStore()->SetPBNB(QStringLiteral("ENABLE_SUO"), true);
    }

    // The file written, loaded back as a new document: its id.
    int LoadedBack(const QString& file) { return LoadDocFromXMLFile(file, false, TDocStatus::dsUnknown, QString()); }
};

// Descriptor 273 is the sending side's order, 19/0.
class Order190FormatTest : public Order19FormatTest
{
protected:
    Order190FormatTest() : Order19FormatTest(273) {}
};

// Descriptor 274 is the receiving side's order; its test reuses the fixture rows of the sending
// side.
class Order191FormatTest : public Order19FormatTest
{
protected:
    Order191FormatTest() : Order19FormatTest(274) {}
};

// The descriptor stays a parameter so that the first format's fixture can replace 211 with its
// own.
class Order199FormatTest : public Order19FormatTest
{
protected:
    explicit Order199FormatTest(int descriptor = 211) : Order19FormatTest(descriptor) {}
};

// The withdrawal's first format (page 199_1).
class Order199FirstFormatTest : public Order199FormatTest
{
protected:
    Order199FirstFormatTest() : Order199FormatTest(353) {}
};

TEST_F(Order19FormatTest, TheDescriptorsTakeTheOrdersSchema)
{
    // Sorting by the first output column sorts the joined text, and Column returns the rows as one
    // string with commas between them. The coalesce keeps a descriptor without a schema visible as
    // a dash.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') from "
                                    "order_descriptors where order_desc_id in (211, 273, 274, 275, 276) order by 1")),
              QStringLiteral("211:1,273:1,274:1,275:1,276:1"));
    // The first format of the withdrawal is asked for alone, so a failure tells at once which
    // group lacks its schema.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(xml_schema_id::text, '-') from order_descriptors where "
                                    "order_desc_id = 353")),
              QStringLiteral("1"));
}

// The fullest round trip of the family: the body, the base documents and the securities lines are
// each compared after loading, along with the header of the order.
TEST_F(Order19FormatTest, TheSecondPartsOrderIsWrittenValidAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order19_4"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The account follows the opening of the body directly, so an unset section identifier must
    // leave no empty element behind.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<MF190><dep_acc_c>ACC000000001</dep_acc_c><sec_c>00000000000000001</sec_c><corr_sec_id>12345678</corr_sec_id>"
        "<deal_num>DEAL19</deal_num><deal_date>2024-02-28</deal_date>")))
        << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("<threshold>10</threshold>"))) << body.toStdString();
    // The names return_var and ved do not appear among the columns that the body query reads.
    // Comparing rows after loading would not show a changed element name, so the file's text is
    // checked here.
    EXPECT_TRUE(body.contains(QStringLiteral("<return_var>1</return_var><reuse>N</reuse><ved>A1</ved>")))
        << body.toStdString();
    // The pool, the priority and the UTI have to follow the pack in exactly this order. The
    // Cyrillic name of the generating party also shows that the text survives the file's code
    // page.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<pack_order_count>1</pack_order_count><pool_reference>POOL19A</pool_reference><pool_type>DCR</pool_type>"
        "<pool_order_num>1</pool_order_num><pool_order_count>2</pool_order_count><priority>2</priority>"
        "<parties_are_affiliated>Y</parties_are_affiliated><uti>UTI19DEAL0001</uti><uti_gen_code>REPO00000019"
        "</uti_gen_code><uti_gen_lei>5493001KJTIIGC8Y1R12</uti_gen_lei><uti_gen_name>ООО Репозитарный агент"
        "</uti_gen_name>")))
        << body.toStdString();
    // A line of this family goes from the security's code straight to its quantity, without the
    // in_out element of the orders 18.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<security><security_c>SEC19A</security_c><security_q>1500</security_q><discount>12.5</discount></security>")))
        << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));

    // The original gives up its number after the file has been written. The copy is expected to
    // carry TR-19-4 below, which can then come only from the file and not from the original's row.
    Exec(QStringLiteral("update orders set contr_d_id = 'TR-19-4-old' where doc_id = %1").arg(doc));
    const int copy = LoadedBack(file);
    // Equal ids would make the comparisons below pass without showing anything about loading.
    ASSERT_NE(copy, doc);
    // The descriptor in the first place shows that the loader has recognised the format from the
    // file, and the rest covers the parties and the number in the header.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, deposit_c, contrag_c, contr_d_id) "
                                    "from orders where doc_id = %1")
                         .arg(copy)),
              QStringLiteral("275|DEPO00000719|MEMB00000719|TR-19-4"));
    EXPECT_EQ(Column(kBody_Order19FormatTest.arg(copy)), Column(kBody_Order19FormatTest.arg(doc)));
    EXPECT_EQ(Column(kBases_Order19FormatTest.arg(copy)), Column(kBases_Order19FormatTest.arg(doc)));
    // The second line has a negative quantity and no discount: -20 must come back with its sign,
    // and the entry ends there.
    EXPECT_EQ(Column(kLines_Order19FormatTest.arg(copy)), QStringLiteral("N:SEC19A:1500:12.5,N:SEC19B:-20"));
}

TEST_F(Order19FormatTest, TheSchemaRefusesWhatTheFormatDoesNotAllow)
{
    // The file is decoded from the Windows code page once, and the cases edit the resulting text.
    QString written = AnsiToUnicode(ReadFile(WrittenAs(AddFixtureOrder(QStringLiteral("order19_4")))));
    written.replace(QStringLiteral("encoding=\"Windows-1251\""), QStringLiteral("encoding=\"UTF-8\""));
    // Most refusals go just past a limit. The account grows from 12 characters to 13, the LEI from
    // 20 to 21, and the UTI is its 13 characters four times plus one more, 53 in all. A threshold
    // of 100 is still valid while 100.01 is not, and both pool types, DCR and RCD, are accepted
    // where DVP is refused.
    const struct
    {
        const char* name;
        const char* from; // a pattern
        const char* to;
        // The reason given by the schema check must contain this name, which ties the refusal to
        // the edited element.
        const char* element; // named by the fault, empty: valid
    } cases[] = {
        {"as written", "", "", ""},
        {"a 13-character account", "<dep_acc_c>ACC000000001</dep_acc_c>", "<dep_acc_c>ACC0000000011</dep_acc_c>",
         "dep_acc_c"},
        {"a threshold above 100", "<threshold>10</threshold>", "<threshold>100.01</threshold>", "threshold"},
        {"a threshold of 100", "<threshold>10</threshold>", "<threshold>100</threshold>", ""},
        {"a 9-digit identifier", "<corr_sec_id>12345678</corr_sec_id>", "<corr_sec_id>123456789</corr_sec_id>",
         "corr_sec_id"},
        {"another settlement type", "<deal_type>DVP1</deal_type>", "<deal_type>DVP4</deal_type>", "deal_type"},
        {"a shift right beyond the list", "<shift_term_dt>4</shift_term_dt>", "<shift_term_dt>5</shift_term_dt>",
         "shift_term_dt"},
        {"a date with its time", "<deal_date>2024-02-28</deal_date>", "<deal_date>2024-02-28 00:00:00</deal_date>",
         "deal_date"},
        {"a securities list without a security", "<securities>.*</securities>", "<securities/>", "securities"},
        {"a pool type the format does not know", "<pool_type>DCR</pool_type>", "<pool_type>DVP</pool_type>",
         "pool_type"},
        {"the other pool type", "<pool_type>DCR</pool_type>", "<pool_type>RCD</pool_type>", ""},
        {"a pool number with a hyphen", "<pool_reference>POOL19A</pool_reference>",
         "<pool_reference>POOL-19</pool_reference>", "pool_reference"},
        {"a priority beyond the list", "<priority>2</priority>", "<priority>4</priority>", "priority"},
        {"a 21-character LEI", "<uti_gen_lei>5493001KJTIIGC8Y1R12</uti_gen_lei>",
         "<uti_gen_lei>5493001KJTIIGC8Y1R12X</uti_gen_lei>", "uti_gen_lei"},
        {"a 53-character UTI", "<uti>UTI19DEAL0001</uti>",
         "<uti>UTI19DEAL0001UTI19DEAL0001UTI19DEAL0001UTI19DEAL00012</uti>", "uti"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Working on a copy keeps the written text intact for the cases that follow.
        QString text = written;
        // Only the unedited case has an empty pattern; it checks that the text is still valid
        // after the change of encoding alone.
        if (*c.from)
            text.replace(QRegularExpression(QLatin1String(c.from)), QString::fromUtf8(c.to));
        // The counter is raised before use, so the files run from case1.xml and no case overwrites
        // another.
        const QString reason = Checked(WriteText(QStringLiteral("case%1.xml").arg(++n), text));
        if (*c.element)
            EXPECT_TRUE(reason.contains(QLatin1String(c.element))) << reason.toStdString();
        else
            EXPECT_EQ(reason, QStringLiteral("(valid)"));
    }
}

TEST_F(Order190FormatTest, TheSendingSidesOrderIsWrittenValidAndLoadsBackIntoTheSameRows)
{
    // The rows come from the order19_0 fixture, and the descriptor 273 of this test's class
    // decides the format in which they are written.
    const int doc = AddFixtureOrder(QStringLiteral("order19_0"));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The terms of the obligation belong to the settlement orders, so this order must not carry
    // the element even as an empty one.
    EXPECT_FALSE(body.contains(QStringLiteral("<obligation_type>"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    const int copy = LoadedBack(file);
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(kBody_Order19FormatTest.arg(copy)), Column(kBody_Order19FormatTest.arg(doc)));
    // The base documents are kept in a table of their own and would not be missed by the body
    // query if the loader lost them.
    EXPECT_EQ(Column(kBases_Order19FormatTest.arg(copy)), Column(kBases_Order19FormatTest.arg(doc)));
    EXPECT_EQ(Column(kLines_Order19FormatTest.arg(copy)), QStringLiteral("N:SEC190:300"));
}

// The receiving side's order of the newest format in a pool of orders.
TEST_F(Order191FormatTest, TheReceivingSidesOrderInAPoolIsWrittenValidAndLoadsBackIntoTheSameRows)
{
    const int doc = AddFixtureOrder(QStringLiteral("order19_0"));
    // The fixture order is not in a pool, so the second of three orders of the pool P19R2 is made
    // from it here. This has to happen before the file is written.
    Exec(QStringLiteral("update order19 set pool_reference = 'P19R2', pool_type = 'RCD', pool_order_num = '2', "
                        "pool_order_count = '3', priority = '1' where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The type RCD is the counterpart of the DCR that the 19/4 test writes, so the two tests
    // together take both values through the file.
    EXPECT_TRUE(body.contains(QStringLiteral(
        "<pool_reference>P19R2</pool_reference><pool_type>RCD</pool_type><pool_order_num>2</pool_order_num>"
        "<pool_order_count>3</pool_order_count><priority>1</priority>")))
        << body.toStdString();
    // The tag is left open on purpose of the match: it finds uti as well as uti_gen_code,
    // uti_gen_lei and uti_gen_name, none of which may appear for an order without a UTI.
    EXPECT_FALSE(body.contains(QStringLiteral("<uti"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)"));
    const int copy = LoadedBack(file);
    ASSERT_NE(copy, doc);
    // The pool columns are part of the body query, so the values set by the update are compared
    // here as well.
    EXPECT_EQ(Column(kBody_Order19FormatTest.arg(copy)), Column(kBody_Order19FormatTest.arg(doc)));
    EXPECT_EQ(Column(kLines_Order19FormatTest.arg(copy)), QStringLiteral("N:SEC190:300"));
}

TEST_F(Order199FormatTest, TheWithdrawalIsWrittenValidAndLoadsBackIntoTheSameRow)
{
    // The withdrawal keeps its body in order199, so the queries of the deals do not apply. The
    // text keeps its %1 and is filled once for the copy and once for the original.
    const QString columns = QStringLiteral(
        "select concat_ws('|', on_finish, period, sen_bic, sen_acc, pay_sum, pay_curr, ow_acc, ow_swift, ow_acc_n1, "
        "ow_inn, purp_of_pay, payment_code) from order199 where doc_id = %1");
    const int doc = AddFixtureOrder(QStringLiteral("order19_9"));
    const QString file = WrittenAs(doc);
    // The body is printed with a failure, since the reason alone does not show the value that was
    // refused.
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)")) << Body(file).toStdString();
    const int copy = LoadedBack(file);
    ASSERT_NE(copy, doc);
    EXPECT_EQ(Column(columns.arg(copy)), Column(columns.arg(doc)));
    // The comparison above only shows that both rows agree. Fixing the original's values rules out
    // that they agree because the columns are empty.
    EXPECT_EQ(Column(columns.arg(doc)), QStringLiteral("N|0|044525225|40702840000000000001|5000.25|USD|US0012345678|"
                                                       "CHASUS33|ООО Получатель|7701234567|Возврат средств|PC-19"));
}

TEST_F(Order199FirstFormatTest, TheWithdrawalOfTheFirstFormatIsWrittenValidAndLoadsBackIntoTheSameRow)
{
    // The list leaves out the taxpayer number, purpose and payment code that this format lacks,
    // and adds the address, the bank account, the further SWIFT codes and the additional
    // information.
    const QString columns = QStringLiteral(
        "select concat_ws('|', on_finish, period, sen_bic, sen_acc, pay_sum, pay_curr, ow_acc, ow_swift, ow_acc_n1, "
        "ow_acc_n2, ow_addr1, bank_acc_c, ow_b_swift, md_b_swift, add_info) from order199 where doc_id = %1");
    // The same fixture as for the newer format is used and then reshaped by the update, which must
    // come before the writing.
    const int doc = AddFixtureOrder(QStringLiteral("order19_9"));
    // The first format has no taxpayer number, purpose or codes of the payment.
    Exec(QStringLiteral("update order199 set ow_inn = null, purp_of_pay = null, payment_code = null, period = '1', "
                        "on_finish = 'Y', ow_addr1 = 'New York', bank_acc_c = '0000123', ow_b_swift = 'IRVTUS3N', "
                        "md_b_swift = 'SABRRUMM', add_info = 'Ежедневный вывод' where doc_id = %1")
             .arg(doc));
    const QString file = WrittenAs(doc);
    const QString body = Body(file);
    // The changed values Y and 1 in the file show that it was written from the updated row.
    EXPECT_TRUE(body.contains(QStringLiteral("<MF199><on_finish>Y</on_finish><period>1</period><sen_bic>044525225"
                                             "</sen_bic>")))
        << body.toStdString();
    // The number was set to null above, and the format must leave the element out altogether.
    EXPECT_FALSE(body.contains(QStringLiteral("<ow_inn>"))) << body.toStdString();
    EXPECT_EQ(Checked(file), QStringLiteral("(valid)")) << body.toStdString();
    const int copy = LoadedBack(file);
    ASSERT_NE(copy, doc);
    // Both withdrawal formats share the table order199, so only the descriptor shows that the
    // loader took the file as the first format, 353, and not as 211.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(copy)),
              QStringLiteral("353"));
    EXPECT_EQ(Column(columns.arg(copy)), Column(columns.arg(doc)));
    // New York follows the recipient's name directly: ow_acc_n2 is null in the fixture order, and
    // concat_ws drops it with its separator.
    EXPECT_EQ(Column(columns.arg(doc)),
              QStringLiteral("Y|1|044525225|40702840000000000001|5000.25|USD|US0012345678|CHASUS33|ООО Получатель|"
                             "New York|0000123|IRVTUS3N|SABRRUMM|Ежедневный вывод"));
}

} // namespace
