/*
 * Checks, on a database, how a corporate action is found from its document and how the orders and
 * answering documents of a reference are collected as comma-separated id lists. The second test
 * feeds the order list from the first query into the second one, so the two functions are tested
 * as the pair they form. Rows of a second reference are present throughout and must stay out of
 * the results.
 */
#include "documents/reference/CorpActionOrders.h"

#include "DocumentsTestSupport.h"

#include "core/Exceptions.h"

namespace {

using CorpActionOrders = SharedDocumentsTest;

TEST_F(CorpActionOrders, TheCorporateActionOfADocument)
{
    const int action = AddDocument(QStringLiteral("CORPACT"));
    // The action id is kept 300 above the document id, so that returning the document id by
    // mistake would not pass.
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id) values (%1, %2)").arg(action).arg(action + 300));
    EXPECT_EQ(GetCorpActionIdByDocId(action), action + 300);
    const int order = AddDocument(QStringLiteral("ORDER"));
    try {
        GetCorpActionIdByDocId(order);
        // Reached only when the call above did not throw; without it a missing exception would go
        // unnoticed.
        ADD_FAILURE() << "a document that is no corporate action has no corporate action id";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Недействительный DocID (%1)").arg(order));
    }
}

// Orders 62 and 63 of the reference on two accounts, an order of another
// reference, a report answering each order of the reference, one answering
// the other reference's order and the advices of both references.
TEST_F(CorpActionOrders, TheOrdersOfAReferenceAndTheDocumentsAnsweringThem)
{
    // The apostrophe is doubled in the SQL literals below but single here, so a query that pastes
    // the reference in unquoted breaks.
    const QString ref = QStringLiteral("R'1");
    const int action = AddDocument(QStringLiteral("CORPACT"));
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, reference) values (%1, %1, 'R''1')")
             .arg(action));
    const auto doc = [&](const char* kind) { return AddDocument(QLatin1String(kind)); };
    const int o62a = doc("ORDER"), o62b = doc("ORDER"), o63a = doc("ORDER"), other = doc("ORDER");
    Exec(QStringLiteral("insert into ol_order62 (doc_id, corporate_action_reference_kvb, account_code) values "
                        "(%1, 'R''1', 'ML0001'), (%2, 'R''1', 'ML0002'), (%3, 'R2', 'ML0001');"
                        "insert into order63 (doc_id, reference, depo_acc_code) values (%4, 'R''1', 'ML0001')")
             .arg(o62a)
             .arg(o62b)
             .arg(other)
             .arg(o63a));
    const int r62a = doc("REPORT"), r63a = doc("REPORT"), rOther = doc("REPORT");
    Exec(QStringLiteral("insert into reports (doc_id, order_doc_id) values (%1, %2), (%3, %4), (%5, %6)")
             .arg(r62a)
             .arg(o62a)
             .arg(r63a)
             .arg(o63a)
             .arg(rOther)
             .arg(other));
    const int adviceA = doc("OLADVICE"), adviceB = doc("OLADVICE"), adviceOther = doc("OLADVICE");
    // All three advices hang on the same corporate action, so only their reference can keep
    // adviceOther out.
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, reference, depo_acc_c) values "
                        "(%1, %4, 'R''1', 'ML0001'), (%2, %4, 'R''1', 'ML0002'), (%3, %4, 'R2', 'ML0001')")
             .arg(adviceA)
             .arg(adviceB)
             .arg(adviceOther)
             .arg(action));
    const auto ids = [](std::initializer_list<int> list) {
        QStringList texts;
        for (const int id : list)
            texts << QString::number(id);
        return texts.join(QLatin1Char(','));
    };

    // A registered-list report naming the reference and the account without answering an order.
    const int registered = doc("REPORT");
    Exec(QStringLiteral("insert into reports (doc_id, reference, account_code, out_form) values (%1, 'R''1', 'ML0001', "
                        "'GS062')")
             .arg(registered));

    const QString all = GetOwnerListOrderDocIds(ref, QString());
    // The list opens with -1 and is therefore not empty even without a match: R3 below gives -1
    // alone.
    EXPECT_EQ(all, QStringLiteral("-1,") + ids({o62a, o62b, o63a}));
    EXPECT_EQ(GetOwnerListOrderDocIds(ref, QStringLiteral("ML0001")), QStringLiteral("-1,") + ids({o62a, o63a}));
    EXPECT_EQ(GetOwnerListOrderDocIds(QStringLiteral("R3"), QString()), QStringLiteral("-1"));

    // The notifications of the reference count for every account.
    EXPECT_EQ(GetCorpActionReportDocIds(all, ref, QString()),
              QStringLiteral("-1,") + ids({r62a, r63a, registered, adviceA, adviceB}));
    // Only the registered report drops out, as its own account is ML0001. The report r62a stays
    // although its order is on ML0001 too, because it is found through the order ids passed in.
    EXPECT_EQ(GetCorpActionReportDocIds(all, ref, QStringLiteral("ML0002")),
              QStringLiteral("-1,") + ids({r62a, r63a, adviceA, adviceB}));
    // Without order ids the reports go altogether, the registered one included, and the advices
    // remain.
    EXPECT_EQ(GetCorpActionReportDocIds(QString(), ref, QString()), QStringLiteral("-1,") + ids({adviceA, adviceB}));
    EXPECT_EQ(GetCorpActionReportDocIds(QString(), QStringLiteral("R3"), QString()), QStringLiteral("-1"));
}

} // namespace
