/*
 * Tests how CreateOrderFromAgreement turns an agreed sale agreement into an order: the order type,
 * the copied fields, the conversion of face value into pieces, the numbering and the undoing of a
 * failed creation. AddAgreement inserts an agreement across its tables from a TAgreement, the test
 * runs the creation, and the written rows are read back by SQL. In the failure tests
 * RememberCounts must run after the set-up and before the failing call, since ExpectNothingWritten
 * compares the tables with those counts. One test goes through DocManager and the installed maker
 * instead, and the last one checks RoundHalfEven on its own.
 */
#include "import/AgreementOrders.h"

#include "core/data/DataSet.h"
#include "core/locks/CounterList.h"
#include "documents/manager/DocManager.h"
#include "documents/ports/AgreementOrders.h"

#include "AgreementOrdersTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// Names 16/3 because the tests that expect it use the default seller, who is not the participant.
const QString kNoActiveType =
    QStringLiteral("Тип поручения \"16/3\" в базе данных не зарегистрирован либо не активен.");
const QString kRounded = QStringLiteral("Указанное в номинале количество переведено в штуки с округлением!");
const QString kNoFaceValue = QStringLiteral("Не смог найти указанный выпуск или не указан номинал!");

// What an agreement holds that the tests vary.
struct TAgreement
{
    // Differs from kOwnCode, so an agreement left at its defaults leads to order type 16/3;
    // kOwnCode here leads to 16/2.
    QString seller = QStringLiteral("SELLER000001"); // with_deponent_code
    // Put into the insert without quotes, so it has to be a valid SQL number.
    QString quantity = QStringLiteral("150");
    // UNIT means the quantity is already in pieces; FAMT means an amount of face value that has to
    // be divided by the security's face value.
    QString qtyType = QStringLiteral("UNIT");
    QString security = QStringLiteral("RU000A0JX0J2");
    // Chooses the table of the bank details: R in either case means trzt_agr_r_prop, anything else
    // trzt_agr_c_prop.
    QString propCurr = QStringLiteral("R");
    bool clearingSide = true;
};

// Accepted sale agreements (transit documents in AGREED) with their current
// version, the agreement row and bank details of sides B and S, and of side C
// when asked.
class OrdersFromAgreements : public AgreementOrdersTest
{
protected:
    // Returns the document's id, which CreateOrderFromAgreement takes. The agreement row and the
    // bank details hang on the id of the current version instead, so that version has to be
    // inserted before them.
    int AddAgreement(const TAgreement& a = {})
    {
        const int docId = AddDocument(QStringLiteral("TRANZIT"), QStringLiteral("AGREED"), QStringLiteral("WORK"),
                                      QStringLiteral("AGR-2026/17"));
        // An older version that is not current must not be read.
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, contragent_code, store_in_kvb, encrypted, "
                            "delivery_timed_out) values (%1, 'N', 'OLD', 'N', 'N', 'N')")
                 .arg(docId));
        const int version = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, contragent_code, "
                                                  "store_in_kvb, encrypted, delivery_timed_out) values (%1, 'Y', "
                                                  "'CONTRA000001', 'N', 'N', 'N') returning tranzit_doc_id")
                                       .arg(docId))
                                .toInt();
        // The price of 1234.5 is a tie on purpose of the pay_sum check: rounding half to even
        // gives 1234, rounding half up would give 1235. The value date becomes the order's
        // execution date and, at 23:59:59, its expiry.
        Exec(QStringLiteral("insert into tranzit_doc_agr_sell (tranzit_doc_id, prop_curr, with_deponent_code, "
                            "security_code, quantity, qty_type, deal_price, currency_settle, value_date, "
                            "with_depo_acc_code, dep_depo_acc_code, with_section_code, dep_section_code, "
                            "with_acc_ow_code, dep_acc_ow_code) values (%1, '%2', '%3', '%4', %5, '%6', 1234.5, "
                            "'RUB', timestamp '2026-03-16 00:00:00', 'ACC-S', 'ACC-B', 'SEC-S', 'SEC-B', "
                            "'OW-S', 'OW-B')")
                 .arg(version)
                 .arg(a.propCurr, a.seller, a.security, a.quantity, a.qtyType));
        // The two tables name their account and bank columns differently but get the same values,
        // so a test can expect the same order whichever table was read.
        const bool roubles = a.propCurr.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0;
        const QString insert = roubles ? QStringLiteral("insert into trzt_agr_r_prop (tranzit_doc_id, seller_or_buyer, "
                                                        "pay_accoun, bank_bic) values (%1, '%2', '%3', '%4')")
                                       : QStringLiteral("insert into trzt_agr_c_prop (tranzit_doc_id, seller_or_buyer, "
                                                        "ow_acc, ow_b_swift) values (%1, '%2', '%3', '%4')");
        Exec(insert.arg(version).arg(QStringLiteral("B"), QStringLiteral("40702810000000000002"),
                                      QStringLiteral("044525002")));
        Exec(insert.arg(version).arg(QStringLiteral("S"), QStringLiteral("40702810000000000003"),
                                      QStringLiteral("044525003")));
        // Without this row the order's add_info has no bank code to show and ends up as "/BIC/".
        if (a.clearingSide)
            Exec(insert.arg(version).arg(QStringLiteral("C"), QStringLiteral("30101810000000000001"),
                                          QStringLiteral("044525001")));
        return docId;
    }

    // Nothing of an order was written and the agreement is as it was.
    void ExpectNothingWritten(int agreement)
    {
        // Compared with the remembered counts and not with zero, because a test may create or
        // refuse several orders in a row.
        EXPECT_EQ(Count(QStringLiteral("orders")), m_orders);
        EXPECT_EQ(OrderDocuments(), m_orderDocuments);
        EXPECT_EQ(Count(QStringLiteral("order170")), m_orders170);
        EXPECT_EQ(Count(QStringLiteral("order_sec")), m_orderSecs);
        // An empty text means that no document is linked to the agreement.
        EXPECT_EQ(Column(QStringLiteral("select doc2_id from doc_doc where doc1_id = %1").arg(agreement)), QString());
        EXPECT_EQ(Status(agreement), QStringLiteral("AGREED"));
    }

    // Takes the baseline for ExpectNothingWritten. Rows that a test adds to these tables after
    // this call would be reported as written by the creation.
    void RememberCounts()
    {
        m_orders = Count(QStringLiteral("orders"));
        m_orderDocuments = OrderDocuments();
        m_orders170 = Count(QStringLiteral("order170"));
        m_orderSecs = Count(QStringLiteral("order_sec"));
    }

    QString Status(int docId)
    {
        return Scalar(QStringLiteral("select doc_status from documents where doc_id = %1").arg(docId)).toString();
    }

    int Quantity(int order)
    {
        return Scalar(QStringLiteral("select quantity from order_sec where doc_id = %1").arg(order)).toInt();
    }

    // The number ORDER_NUM gives next, the counter left where it was.
    QString NextNumber()
    {
        TCounterList* counters = GetCounterList();
        const QString number = counters->GetCounter(QStringLiteral("ORDER_NUM"));
        // Giving the number back lets the next creation draw the same one, so a test can know the
        // order's number in advance.
        counters->RollbackCounter(QStringLiteral("ORDER_NUM"), number);
        return number;
    }

    // Another order of today under the number.
    void TakeNumber(const QString& number)
    {
        // The number goes into both documents.doc_num and orders.contr_d_id, the two places where
        // a created order carries its own. The order is of type 16/2 while the default agreement
        // gives 16/3, so a number counts as taken across order types.
        const int docId = AddDocument(QStringLiteral("ORDER"), QStringLiteral("EDIT"), QStringLiteral("WORK"), number);
        Exec(QStringLiteral("insert into orders (doc_id, contr_d_id, createdate, order_desc_id) values (%1, '%2', "
                            "timestamp '2026-03-12 00:00:00', %3)")
                 .arg(docId)
                 .arg(number)
                 .arg(Descriptor(QStringLiteral("16/2"))));
    }

private:
    int OrderDocuments()
    {
        // Limited to ORDER because agreements are stored in the same table.
        return Scalar(QStringLiteral("select count(*) from documents where doc_type = 'ORDER'")).toInt();
    }

    int m_orders = 0;
    int m_orderDocuments = 0;
    int m_orders170 = 0;
    int m_orderSecs = 0;
};

// The type is checked twice, through OrderType and through the descriptor id stored in the order.
TEST_F(OrdersFromAgreements, TheOrderTypeFollowsWhetherTheSellerIsTheParticipant)
{
    struct Case
    {
        const char* seller;
        const char* orderType;
    } const cases[] = {{kOwnCode, "16/2"}, {"SELLER000001", "16/3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seller);
        TAgreement a;
        a.seller = QLatin1String(c.seller);
        const int agreement = AddAgreement(a);
        const int order = CreateOrderFromAgreement(agreement);
        EXPECT_EQ(OrderType(order), QLatin1String(c.orderType));
        EXPECT_EQ(Scalar(QStringLiteral("select order_desc_id from orders where doc_id = %1").arg(order)).toInt(),
                  Descriptor(QLatin1String(c.orderType)));
    }
}

TEST_F(OrdersFromAgreements, WritesTheOrderFromTheAgreementAndItsBankDetails)
{
    const int agreement = AddAgreement();
    // Has to be read before the creation, which draws this number from the counter.
    const QString number = NextNumber();

    const int order = CreateOrderFromAgreement(agreement);

    // Joining the columns lets one comparison cover the row. In SQL a null operand makes the whole
    // text null, so this also shows that none of the columns is null.
    EXPECT_EQ(Scalar(QStringLiteral("select doc_type || ' ' || doc_status || ' ' || doc_num || ' ' || doc_read || ' ' || "
                                    "user_created || ' ' || to_char(doc_date, 'YYYY-MM-DD') from documents "
                                    "where doc_id = %1")
                         .arg(order))
                  .toString(),
              QStringLiteral("ORDER EDIT %1 N N 2026-03-12").arg(number));
    EXPECT_EQ(Scalar(QStringLiteral("select contrag_c || ' ' || deposit_c || ' ' || contr_d_id || ' ' || "
                                    "to_char(createdate, 'YYYY-MM-DD HH24:MI') || ' ' || "
                                    "to_char(execute_dt, 'YYYY-MM-DD HH24:MI') || ' ' || "
                                    "to_char(expirat_dt, 'YYYY-MM-DD HH24:MI:SS') || ' ' || created_by "
                                    "from orders where doc_id = %1")
                         .arg(order))
                  .toString(),
              QStringLiteral("%1 KVB000000000 %2 2026-03-12 00:00 2026-03-16 00:00 2026-03-16 23:59:59 %3")
                  .arg(QLatin1String(kOwnCode), number)
                  .arg(userId));
    // The prefixes cross over between the tables: the agreement's with_ codes, the seller's, land
    // in dep_acc_c, sec_c and deponent1, and its dep_ codes in cor_acc_c, cor_sec_c and deponent2.
    // The sender of the money is side B and the receiver side S, so sen_acc ends in 2 and rec_acc
    // in 3. The bank code in add_info is that of side C.
    const struct
    {
        const char* column;
        const char* value;
    } expected[] = {{"con_code", "CONTRA000001"},       {"pay_sum", "1234"},
                    {"deal_num", "AGR-2026/17"},        {"deal_date", "2024-03-01 00:00:00"},
                    {"pay_curr", "RUB"},                {"dep_acc_c", "ACC-S"},
                    {"cor_acc_c", "ACC-B"},             {"sec_c", "SEC-S"},
                    {"cor_sec_c", "SEC-B"},             {"deponent1", "OW-S"},
                    {"deponent2", "OW-B"},              {"add_info", "/BIC/044525001"},
                    {"base_on", ""},                    {"sen_acc", "40702810000000000002"},
                    {"sen_bic", "044525002"},           {"rec_acc", "40702810000000000003"},
                    {"rec_bic", "044525003"}};
    for (const auto& e : expected)
        EXPECT_EQ(Order170(order, e.column), QString::fromUtf8(e.value)) << e.column;
    EXPECT_EQ(Column(QStringLiteral("select sec_code || ' ' || sec_dir || ' ' || quantity from order_sec "
                                    "where doc_id = %1")
                         .arg(order)),
              QStringLiteral("RU000A0JX0J2 N 150"));
    EXPECT_EQ(Column(QStringLiteral("select event_id from s_change_log where doc_id = %1").arg(order)),
              QStringLiteral("CREATEDOC"));
    // The link runs from the agreement as doc1 to the order as doc2, the same direction that
    // ExpectNothingWritten looks in.
    EXPECT_EQ(Column(QStringLiteral("select doc2_id || ' ' || relation_type from doc_doc where doc1_id = %1")
                         .arg(agreement)),
              QStringLiteral("%1 AGR_ORD").arg(order));
    EXPECT_EQ(Status(agreement), QStringLiteral("TINPROGRESS"));
    // A quantity given in pieces needs no rounding, so the user is shown nothing.
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(OrdersFromAgreements, ReadsTheBankDetailsOfTheCurrencyTableAndLeavesAMissingSideEmpty)
{
    struct Case
    {
        const char* propCurr;
        bool clearingSide;
        // Lower-case kinds are accepted like upper-case ones, and the "/BIC/" prefix is written
        // even when side C has no row.
        const char* addInfo;
    } const cases[] = {{"C", true, "/BIC/044525001"}, {"r", false, "/BIC/"}, {"c", false, "/BIC/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.propCurr);
        TAgreement a;
        a.propCurr = QLatin1String(c.propCurr);
        a.clearingSide = c.clearingSide;
        const int order = CreateOrderFromAgreement(AddAgreement(a));
        EXPECT_EQ(Order170(order, "add_info"), QLatin1String(c.addInfo));
        EXPECT_EQ(Order170(order, "sen_acc"), QStringLiteral("40702810000000000002"));
        EXPECT_EQ(Order170(order, "rec_bic"), QStringLiteral("044525003"));
    }
}

TEST_F(OrdersFromAgreements, AFaceValueAmountBecomesPiecesRoundedHalfToEven)
{
    AddSecurity(QStringLiteral("FV300"), QStringLiteral("300"));
    AddSecurity(QStringLiteral("FV1000"), QStringLiteral("1000"));
    // Worked cases: 1000 / 300 = 3.33 gives 3 and 2500 / 1000 = 2.5 gives 2, while 3500 / 1000 =
    // 3.5 gives 4, all with the warning. 3000 / 1000 is exactly 3, so there is no warning.
    // Lower-case famt is not taken as face value, unlike the kind of bank details, and its 1000
    // stays 1000.
    struct Case
    {
        const char* qtyType;
        const char* security;
        const char* quantity;
        int pieces;
        bool warned;
    } const cases[] = {
        {"FAMT", "FV300", "1000", 3, true},   {"FAMT", "FV1000", "2500", 2, true},
        {"FAMT", "FV1000", "3500", 4, true},  {"FAMT", "FV1000", "3000", 3, false},
        {"famt", "FV1000", "1000", 1000, false}, {"UNIT", "FV300", "1000", 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 of %3").arg(QLatin1String(c.qtyType), QLatin1String(c.quantity),
                                                       QLatin1String(c.security))
                         .toStdString());
        // Messages pile up over the cases, so only those after this position belong to the current
        // one.
        const qsizetype shown = messages.Texts().size();
        TAgreement a;
        a.qtyType = QLatin1String(c.qtyType);
        a.security = QLatin1String(c.security);
        a.quantity = QLatin1String(c.quantity);
        const int order = CreateOrderFromAgreement(AddAgreement(a));
        EXPECT_EQ(Quantity(order), c.pieces);
        EXPECT_EQ(messages.Texts().mid(shown), c.warned ? QStringList{kRounded} : QStringList{});
    }
}

TEST_F(OrdersFromAgreements, AFaceValueAmountWithoutAFaceValueWarnsAndWritesNothing)
{
    AddSecurity(QStringLiteral("NOFACE"), QStringLiteral("null"));
    AddSecurity(QStringLiteral("ZEROFACE"), QStringLiteral("0"));
    // UNKNOWN is not added above: a security that is absent must end the same way as one whose
    // face value is missing or zero.
    for (const char* security : {"NOFACE", "ZEROFACE", "UNKNOWN"}) {
        SCOPED_TRACE(security);
        TAgreement a;
        a.qtyType = QStringLiteral("FAMT");
        a.security = QLatin1String(security);
        const int agreement = AddAgreement(a);
        RememberCounts();
        // Starts each case with an empty recorder, so the warning must be the only message of this
        // attempt.
        messages = RecordingMessageService();
        // The user learns the reason from the message, so the test looks for EAbort itself and not
        // for an error text.
        EXPECT_THROW(CreateOrderFromAgreement(agreement), EAbort);
        EXPECT_EQ(messages.Texts(), QStringList{kNoFaceValue});
        ExpectNothingWritten(agreement);
    }
}

TEST_F(OrdersFromAgreements, ATakenNumberGetsASuffixPerTry)
{
    struct Case
    {
        QStringList taken; // suffixes after the counter's number
        // The second suffix is added to the number already tried, not to the counter's own. With N
        // and N_1 taken, the tries are N, N_1 and N_1_2.
        const char* suffix;
    } const cases[] = {{{""}, "_1"}, {{"", "_1"}, "_1_2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString number = NextNumber();
        // The empty suffix in the list takes the plain number itself.
        for (const QString& suffix : c.taken)
            TakeNumber(number + suffix);
        const int order = CreateOrderFromAgreement(AddAgreement());
        EXPECT_EQ(Scalar(QStringLiteral("select contr_d_id from orders where doc_id = %1").arg(order)).toString(),
                  number + QLatin1String(c.suffix));
        EXPECT_EQ(Scalar(QStringLiteral("select doc_num from documents where doc_id = %1").arg(order)).toString(),
                  number + QLatin1String(c.suffix));
    }
}

// Covers both sides of "exactly one": first no active descriptor of the type, then two. Both give
// the same error.
TEST_F(OrdersFromAgreements, WithoutExactlyOneActiveDescriptorNothingIsWritten)
{
    const int agreement = AddAgreement();
    // The id is kept so that exactly this row can be switched on again after all of the type were
    // switched off.
    const int active = Descriptor(QStringLiteral("16/3"));
    Exec(QStringLiteral("update order_descriptors set isactive = 'N' where order_type_id = '16/3'"));
    RememberCounts();
    EXPECT_EQ(ErrorOf([&] { CreateOrderFromAgreement(agreement); }), kNoActiveType);
    ExpectNothingWritten(agreement);

    // Reactivates the original descriptor and adds a second active one under the next free id,
    // which makes the type ambiguous.
    Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id = %1;"
                        "insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                        "select max(order_desc_id) + 1, '16/3', 'Y' from order_descriptors")
             .arg(active));
    EXPECT_EQ(ErrorOf([&] { CreateOrderFromAgreement(agreement); }), kNoActiveType);
    // The counts taken before the first attempt still hold, since that attempt wrote nothing and
    // descriptors are not among the counted tables.
    ExpectNothingWritten(agreement);
}

TEST_F(OrdersFromAgreements, AFailureOfAnyRowUndoesTheOrderItsLinkAndTheStatus)
{
    // Each table in turn refuses the row the creation writes into it.
    const char* refusals[] = {
        "alter table order_sec add constraint refuses_test check (sec_code <> 'RU000A0JX0J2')",
        "alter table doc_doc add constraint refuses_test check (relation_type <> 'AGR_ORD')",
        "alter table order170 add constraint refuses_test check (deal_num <> 'AGR-2026/17')",
    };
    for (const char* refusal : refusals) {
        SCOPED_TRACE(refusal);
        const int agreement = AddAgreement();
        Exec(QLatin1String(refusal));
        RememberCounts();
        // Any error will do, as the text comes from the refused statement and differs between the
        // tables.
        EXPECT_NE(ErrorOf([&] { CreateOrderFromAgreement(agreement); }), QString());
        ExpectNothingWritten(agreement);
        // Removes the constraint so that the next round meets only its own. The table is the third
        // word of the statement, index 2: "alter table order_sec add ..." gives order_sec.
        Exec(QStringLiteral("alter table %1 drop constraint refuses_test")
                 .arg(QString::fromLatin1(refusal).section(QLatin1Char(' '), 2, 2)));
    }
}

TEST_F(OrdersFromAgreements, BankDetailsOfAnUnknownKindFailBeforeAnythingIsWritten)
{
    TAgreement a;
    a.propCurr = QStringLiteral("C");
    const int agreement = AddAgreement(a);
    // Only the kind in the current version changes; the bank details stay in trzt_agr_c_prop. The
    // creation must therefore fail on the unknown kind itself and not on missing rows.
    Exec(QStringLiteral("update tranzit_doc_agr_sell set prop_curr = 'X' where tranzit_doc_id = "
                        "(select tranzit_doc_id from tranzit_docs where doc_id = %1 and is_current = 'Y')")
             .arg(agreement));
    RememberCounts();
    EXPECT_NE(ErrorOf([&] { CreateOrderFromAgreement(agreement); }), QString());
    ExpectNothingWritten(agreement);
}

// DocManager is not handed a maker here; it reaches the one that InstallAgreementOrders has set,
// so the installation has to come first.
TEST_F(OrdersFromAgreements, TheDocumentManagerMakesTheOrderThroughTheInstalledMaker)
{
    InstallAgreementOrders();
    const int agreement = AddAgreement();
    const int order = DocManager().CreateAgrOrder(agreement);
    // The maker is shared state outside the fixture, so it is taken out again before the results
    // are checked.
    SetAgreementOrders(nullptr);
    EXPECT_EQ(OrderType(order), QStringLiteral("16/3"));
    EXPECT_EQ(Status(agreement), QStringLiteral("TINPROGRESS"));
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour)
{
    // Halves are exact in binary, so these are true ties: 2.5 goes down to 2 and 3.5 up to 4, and
    // the negative -2.5 goes to -2. The values just beside a tie, 2.4999 and 2.5001, go to the
    // nearest integer.
    const struct
    {
        double value;
        int rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {1234.5, 1234}, {0.5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

} // namespace
