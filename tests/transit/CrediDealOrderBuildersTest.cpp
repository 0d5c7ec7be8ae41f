// The orders a credit deal writes itself: each order's batch conforms to the
// depository orders' schema and loads as a new order of its type; values
// reach the file as text whatever they hold; the numbers of generated orders
// and the deal's codes.

#include "CrediDealTestSupport.h"

#include "ErrorOf.h"
#include "core/data/DBLib.h"
#include "core/locks/CounterList.h"
#include "transit/creditdeals/CrediDealCodes.h"
#include "transit/creditdeals/OrderBuilders.h"
#include "xml/docs/OrderLoader.h"

#include <functional>
#include <memory>

namespace {

// Carries an order through the whole path: the builder's XML is written to a file, judged by the
// schema, loaded into the database and read back from the rows. The tests compare what comes out
// at the far end with what the builder was given, and the remaining helpers prepare or read the
// rows this needs.
class CrediDealOrderBuildersTest : public CrediDealDatabaseTest
{
protected:
    // The order written, checked against key 1's schema and loaded as the
    // deal loads its orders; its doc_id.
    int Loaded(const TOrderBase& order, const QString& name)
    {
        // The builder declares Windows-1251 in its first line, so the file has to be written in
        // that encoding for the Cyrillic values to survive.
        const QString file = WriteAnsi(name, order.CreateXML());
        // A failed verdict is reported without ending the helper, so the load is still tried and
        // the caller gets its doc_id.
        EXPECT_EQ(SchemaVerdict(file, 1), QStringLiteral("(valid)")) << name.toStdString();
        return LoadOwnOrderFromXMLFile(file);
    }
    // Answers type and number as one string, such as "16:5001". The type comes through the
    // descriptor because the order row refers to it by order_desc_id.
    QString TypeAndNumber(int doc)
    {
        return Column(QStringLiteral("select od.order_type_id || ':' || o.contr_d_id from orders o "
                                     "join order_descriptors od on od.order_desc_id = o.order_desc_id "
                                     "where o.doc_id = %1")
                          .arg(doc));
    }
    // A today's order holding the number.
    void PlantNumber(const QString& number)
    {
        // The date is the one the orders' headers carry in these tests, which makes the planted
        // order one of today. The order's type, 10, plays no part in the search for a number.
        Bound(QStringLiteral("update orders set contr_d_id = ?, createdate = ? where doc_id = ?"),
              {number, QDateTime(QDate(2026, 12, 16), QTime(0, 0)), AddOrder(OrderDesc(QStringLiteral("10")))});
    }
    int OrderDesc(const QString& type)
    {
        // A type may have several active descriptors, and min settles on one of them. With none
        // active the aggregate still returns a row, holding null, which becomes 0.
        return Scalar(QStringLiteral("select min(order_desc_id) from order_descriptors where order_type_id = '%1' "
                                     "and isactive = 'Y'")
                          .arg(type))
            .toInt();
    }
};

// A complete transfer order in which the caller varies the number, the security code and the deal
// reference, the values the tests need to change. The rest is fixed, so the expected strings below
// can be written out in full.
std::unique_ptr<TOrderBase> Transfer(const QString& number, const QString& code, const QString& reference)
{
    auto o = std::make_unique<TOrderMF010>();
    o->FContrDId = number;
    o->FOrderTypeId = QStringLiteral("16");
    o->FExecuteDate = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    // The order expires in the last millisecond of the day it is executed, so its term covers that
    // single day.
    o->FExpiratDate = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999));
    o->FDepAccC = QStringLiteral("ACC000000001");
    o->FSecC = QStringLiteral("00000000000000001");
    o->FDeponentC = QStringLiteral("OWN000000001");
    o->FCorrAccC = QStringLiteral("ACC000000002");
    o->FCorrSecC = QStringLiteral("00000000000000002");
    o->FCorrCode = QStringLiteral("CRD000000001");
    o->FBaseOn = QStringLiteral("Договор сделки РЕПО");
    o->FBasedNumb = QStringLiteral("Д-1");
    o->FBasedDate = QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    o->FDealReference = reference;
    o->FDateDeal = QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    // The transfer is order 1 of 2 in pack F123, and the payment below is order 2 of 2 in the same
    // pack.
    o->FPackReference = QStringLiteral("F123");
    o->FPackOrderNum = QStringLiteral("1");
    o->FPackOrderCount = QStringLiteral("2");
    o->FAutoBorr = QStringLiteral("Y");
    o->SecurityList().emplace_back(code, QStringLiteral("10"));
    return o;
}

// A payment order with only its number left to the caller. It uses other accounts and sections
// than the transfer, so values mixed up between the two would show in the expected strings.
std::unique_ptr<TOrderBase> Payment(const QString& number)
{
    auto o = std::make_unique<TOrderMF170>();
    o->FContrDId = number;
    o->FOrderTypeId = QStringLiteral("16/3");
    o->FExecuteDate = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    o->FExpiratDate = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999));
    o->FDepAccC = QStringLiteral("ACC000000003");
    o->FSecC = QStringLiteral("00000000000000003");
    o->FCorrAccC = QStringLiteral("ACC000000004");
    o->FCorrSecC = QStringLiteral("00000000000000004");
    o->FDealNum = QStringLiteral("REF0001");
    o->FDealDate = QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    o->FConCode = QStringLiteral("CRD000000001");
    o->FSenAcc = QStringLiteral("40701810000000000001");
    o->FSenBic = QStringLiteral("044525505");
    o->FRecAcc = QStringLiteral("40701810000000000002");
    o->FRecBic = QStringLiteral("044525505");
    // The sum is handed over as text and is expected back from the database as the same
    // characters, 1500.25.
    o->FPaySum = QStringLiteral("1500.25");
    o->FPayCurr = QStringLiteral("RUB");
    o->FAddInfo = QStringLiteral("/NZP Выполнение 1 части расчетного РЕПО");
    // This flag reaches the table as union_direction and returns to the file as f_instruction.
    o->FFInstruction = QStringLiteral("Y");
    o->FPackReference = QStringLiteral("F123");
    o->FPackOrderNum = QStringLiteral("2");
    o->FPackOrderCount = QStringLiteral("2");
    o->SecurityList().emplace_back(QStringLiteral("RU000A0JX0J2"), QStringLiteral("5"));
    return o;
}

// An order that cancels another one, named by its registration number, date and type. It has no
// securities and no pack. An empty number is allowed here and makes the builder take one from the
// counter.
std::unique_ptr<TOrderBase> Cancelling(const QString& number)
{
    auto o = std::make_unique<TOrderGF070>();
    o->FContrDId = number;
    o->FOrderTypeId = QStringLiteral("70");
    o->FExecuteDate = QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    o->FExpiratDate = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59, 999));
    o->undo_reg_n = QStringLiteral("R-77");
    o->undo_date = QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    o->undo_type = QStringLiteral("16");
    return o;
}

// Takes three kinds of order there and back: builder to file, file to rows, rows to a second file.
// A value lost on loading shows in the row query, and one lost on writing shows in the fragment of
// the second file.
TEST_F(CrediDealOrderBuildersTest, EachOrderConformsToTheSchemaAndLoadsAsAnOrderOfItsType)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<TOrderBase>()> make;
        const char* expected;
        // concat_ws leaves nulls out, so a value that was not loaded shortens the string and the
        // comparison fails. The values therefore have to be listed in the order of the columns.
        const char* body; // a statement over the loaded order's rows ("%1": its doc_id)
        const char* bodyExpected;
        const char* written; // a part of the body as the program writes the loaded order again
    } cases[] = {
        {"transfer", [] { return Transfer(QStringLiteral("5001"), QStringLiteral("RU000A0JX0J2"), QStringLiteral("REF0001")); },
         "16:5001",
         "select concat_ws('|', dep_acc_c, cor_acc_c, corr_code, based_numb, deal_reference, pack_num, order_num_pack, "
         "order_count_pack, auto_borr) from order10 where doc_id = %1",
         "ACC000000001|ACC000000002|CRD000000001|Д-1|REF0001|F123|1|2|Y",
         "<pack_reference>F123</pack_reference><pack_order_num>1</pack_order_num><pack_order_count>2</pack_order_count>"
         "<deal_reference>REF0001</deal_reference><date_deal>2026-12-15</date_deal><auto_borr>Y</auto_borr>"},
        {"payment", [] { return Payment(QStringLiteral("1001")); }, "16/3:1001",
         "select concat_ws('|', dep_acc_c, cor_acc_c, con_code, deal_num, pay_sum, pay_curr, add_info, union_direction, "
         "pack_num, order_num_pack, order_count_pack) from order170 where doc_id = %1",
         "ACC000000003|ACC000000004|CRD000000001|REF0001|1500.25|RUB|/NZP Выполнение 1 части расчетного РЕПО|Y|F123|2|2",
         "<f_instruction>Y</f_instruction><securities><security><security_c>RU000A0JX0J2</security_c>"
         "<security_q>5</security_q></security></securities><pack_reference>F123</pack_reference>"
         "<pack_order_num>2</pack_order_num><pack_order_count>2</pack_order_count></MF170>"},
        {"cancelling", [] { return Cancelling(QStringLiteral("5002")); }, "70:5002",
         "select concat_ws('|', undo_reg_n, to_char(undo_date, 'YYYY-MM-DD'), undo_type) from order70 where doc_id = %1",
         "R-77|2026-12-15|16",
         "<GF070><undo_reg_n>R-77</undo_reg_n><undo_date>2026-12-15</undo_date><undo_type>16</undo_type></GF070>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TOrderBase> order = c.make();
        const QString text = order->CreateXML();
        // The declaration is checked on the text itself. Loaded then builds the XML a second time,
        // which gives the same number because these orders bring their own.
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>"))) << text.toStdString();
        const int doc = Loaded(*order, QString::fromLatin1(c.name) + QStringLiteral(".xml"));
        // Without a document the queries below would have nothing to read, so a failed load ends
        // the test here.
        ASSERT_GT(doc, 0);
        EXPECT_EQ(TypeAndNumber(doc), QString::fromUtf8(c.expected));
        // The owner and the depository are the same for the three orders, although the payment and
        // the cancelling order set neither: the header gets them from elsewhere. The time of day
        // in execute_dt must stay midnight.
        EXPECT_EQ(Column(QStringLiteral("select contrag_c || ':' || deposit_c || ':' || to_char(execute_dt, "
                                        "'YYYY-MM-DD HH24:MI:SS') from orders where doc_id = %1")
                             .arg(doc)),
                  QStringLiteral("OWN000000001:KVB000000000:2026-12-16 00:00:00"));
        EXPECT_EQ(Column(QString::fromUtf8(c.body).arg(doc)), QString::fromUtf8(c.bodyExpected));
        // Written again by the program through the format of its type: the
        // same values, in a file key 1's schema takes.
        const QString written = Written(doc, QString::fromLatin1(c.name) + QStringLiteral("-written.xml"));
        EXPECT_EQ(SchemaVerdict(written, 1), QStringLiteral("(valid)"));
        // Looks for a fragment, not the whole body, so the remaining elements are free to differ.
        // On failure the full body is printed.
        EXPECT_TRUE(Body(written).contains(QString::fromUtf8(c.written))) << Body(written).toStdString();
    }
}

// Markup characters in a value must be escaped in the file and come back unchanged after loading.
// Only the security code is also cleaned.
TEST_F(CrediDealOrderBuildersTest, ValuesReachTheFileAsTextAndSecurityCodesLoseControlCharacters)
{
    // The tab in the code must disappear while the ampersand stays, so RU&0, tab, A0JX is stored
    // as RU&0A0JX. The reference contains the closing tag of the order's own element, which would
    // end the body early if it were written as markup.
    const std::unique_ptr<TOrderBase> order =
        Transfer(QStringLiteral("5003"), QStringLiteral("RU&0\tA0JX"), QStringLiteral("R<1>&</MF010>"));
    const int doc = Loaded(*order, QStringLiteral("escaped.xml"));
    ASSERT_GT(doc, 0);
    EXPECT_EQ(Column(QStringLiteral("select sec_code from order_sec where doc_id = %1").arg(doc)), QStringLiteral("RU&0A0JX"));
    EXPECT_EQ(Column(QStringLiteral("select deal_reference from order10 where doc_id = %1").arg(doc)),
              QStringLiteral("R<1>&</MF010>"));
}

// A builder without a number draws one from the ORDER_NUM counter while it makes the XML.
TEST_F(CrediDealOrderBuildersTest, AnEmptyNumberTakesTheNextCounterValue)
{
    // Has to be read before the order is built. If the counter stands at 41, the order must load
    // as 70:42.
    const int before = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM")).toInt();
    const int doc = Loaded(*Cancelling(QString()), QStringLiteral("counted.xml"));
    ASSERT_GT(doc, 0);
    EXPECT_EQ(TypeAndNumber(doc), QStringLiteral("70:%1").arg(before + 1));
    // With a number given, the header carries it as it is. The comparison covers the start of the
    // header and leaves open what follows order_t_id.
    const QString header = Cancelling(QStringLiteral("7"))->CreateHeader();
    EXPECT_TRUE(header.startsWith(QStringLiteral("<ORDER_HEADER><deposit_c>KVB000000000</deposit_c>"
                                                 "<contrag_c>OWN000000001</contrag_c><contr_d_id>7</contr_d_id>"
                                                 "<createdate>2026-12-16</createdate><order_t_id>70</order_t_id>")))
        << header.toStdString();
}

// The argument is where the search begins, and a negative one means the counter. A number is
// passed over when an order of today holds it or when it is a multiple of a thousand.
TEST_F(CrediDealOrderBuildersTest, NewNumbersStepOverTodaysOrdersAndTheThousands)
{
    for (const char* taken : {"1001", "1002", "1999", "1005"})
        PlantNumber(QLatin1String(taken));
    // An order of another day holds no number of today.
    Exec(QStringLiteral("update orders set createdate = createdate - interval '1 day' where contr_d_id = '1005'"));
    // 1000 is a round thousand, and 1001 and 1002 are taken, which leaves 1003.
    EXPECT_EQ(GetNewOrderNumber(1000), QStringLiteral("1003"));
    // 1999 is taken and 2000 is a round thousand, so the search crosses into the next thousand and
    // gives 2001.
    EXPECT_EQ(GetNewOrderNumber(1999), QStringLiteral("2001"));
    // The starting number itself can be the answer. 1005 is free again because its order now
    // belongs to the day before.
    EXPECT_EQ(GetNewOrderNumber(1005), QStringLiteral("1005"));

    // The value the counter would give next is occupied beforehand. If the counter stands at 41,
    // 42 is planted and the answer must be 43.
    const int next = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM")).toInt() + 1;
    PlantNumber(QString::number(next));
    EXPECT_EQ(GetNewOrderNumber(-1), QString::number(next + 1));
}

// The two lookups treat a code they don't know differently: a status becomes cdsUnknown, while a
// type raises an error that quotes the code.
TEST_F(CrediDealOrderBuildersTest, StatusAndTypeCodes)
{
    const struct
    {
        // Both lookups compare by case, so "dly" is unknown although "DLY" is a delay, just as
        // "rated" is refused below.
        const char* code;
        TCrediDealStatus status;
    } statuses[] = {{"NEW", cdsNew}, {"DLY", cdsDelay}, {"dly", cdsUnknown}, {"", cdsUnknown}, {"PLG", cdsProlong}};
    for (const auto& s : statuses)
        EXPECT_EQ(CrediDealStatusFromCode(QLatin1String(s.code)), s.status) << s.code;
    EXPECT_EQ(CrediDealStatusToCode(cdsCompletePartOne), QStringLiteral("CT1"));
    EXPECT_EQ(CrediDealTypeFromCode(QStringLiteral("RATED")), cdtRated);
    EXPECT_EQ(CrediDealTypeToCode(cdtBesp), QStringLiteral("BESP"));
    EXPECT_EQ(ErrorOf([] { CrediDealTypeFromCode(QStringLiteral("rated")); }), QStringLiteral("Тип сделки не найден \"rated\""));
    // No deal has this id, so there is no type code to find, and the error quotes an empty one.
    EXPECT_EQ(ErrorOf([] { GetCrediDealType(999999); }), QStringLiteral("Тип сделки не найден \"\""));
}

} // namespace
