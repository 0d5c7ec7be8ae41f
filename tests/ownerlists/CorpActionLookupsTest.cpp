// The lookups on a corporate action and on the orders 62 answering it.
#include "ownerlists/services/CorpActionQueries.h"

#include "OwnerListTestSupport.h"

#include "core/Exceptions.h"

namespace {

// Checks read queries over corporate actions, their rests, notifications and orders 62 against
// rows the tests insert themselves. Each test builds its own data through the inherited helpers or
// raw SQL, calls the free query functions and compares the answers. Negative cases matter as much
// as positive ones: some lookups throw on an unknown id, others answer false, -1 or an empty
// string, and the tests pin which does which. Many references and accounts contain an apostrophe,
// so a query that pastes its argument unescaped into SQL fails here.
class CorpActionLookups : public OwnerListTest
{
protected:
    // An order 62 of the reference and account with the message function; its id.
    int AddOrder62(const QString& reference, const QString& account, const QString& function, const QString& status,
                   int corpActionId = -1)
    {
        // The document comes first because its id keys the ol_order62 row.
        const int docId = AddDocument(QStringLiteral("ORDER"), status);
        // The four-string arg call fills %2 to %5 in one pass, so a percent sign inside a
        // reference or account is not taken for a placeholder. The function goes between plain
        // apostrophes and must not contain one itself. A negative corpActionId, the default, is
        // stored as null.
        Exec(QStringLiteral("insert into ol_order62 (doc_id, corporate_action_reference_kvb, account_code, "
                            "message_function, corp_action_id) values (%1, %2, %3, '%4', %5)")
                 .arg(docId)
                 .arg(Quoted(reference), Quoted(account), function,
                      corpActionId < 0 ? QStringLiteral("null") : QString::number(corpActionId)));
        return docId;
    }

    // Returns the message of the Exception thrown by the call, or an empty string when nothing is
    // thrown. Exceptions of other types pass through and fail the test.
    static QString ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const Exception& e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(CorpActionLookups, TheCorporateActionOfADocumentAndOfAnOrder62)
{
    const int action = AddCorpAction(QStringLiteral("R'1"));
    const int actionDoc = CorpActionDoc(action);
    // The leading space is deliberate: the lookup is expected to answer "US" without it.
    Exec(QStringLiteral("update ol_corp_actions set currency_code = ' US' where corp_action_id = %1").arg(action));
    const int order = AddOrder62(QStringLiteral("R'1"), QStringLiteral("ML0001"), QStringLiteral("NEWM"),
                                 QStringLiteral("EDIT"), action);
    // Two kinds of missing link: bare has an order 62 row whose corp_action_id is null, while
    // other is an ORDER document with no such row. GetOrder62CorpActionId answers -1 for both.
    const int bare = AddOrder62(QString(), QString(), QStringLiteral("NEWM"), QStringLiteral("EDIT"));
    const int other = AddDocument(QStringLiteral("ORDER"));

    EXPECT_EQ(GetCorpActionReferenceByDocId(actionDoc), QStringLiteral("R'1"));
    // A document that exists but belongs to no corporate action is an error here, whereas
    // GetOrder62CorpActionReference answers the same document with an empty string.
    EXPECT_EQ(ErrorOf([&] { GetCorpActionReferenceByDocId(other); }),
              QStringLiteral("Недействительный DocID (%1)").arg(other));
    EXPECT_EQ(GetCorpActionCurrencyCode(action), QStringLiteral("US"));
    EXPECT_EQ(ErrorOf([&] { GetCorpActionCurrencyCode(-5); }), QStringLiteral("Недействительный DocID (-5)"));

    EXPECT_EQ(GetOrder62CorpActionReference(order), QStringLiteral("R'1"));
    EXPECT_EQ(GetOrder62CorpActionId(order), action);
    EXPECT_EQ(GetOrder62CorpActionId(bare), -1);
    EXPECT_EQ(GetOrder62CorpActionId(other), -1);
    EXPECT_EQ(GetOrder62CorpActionReference(other), QString());
    EXPECT_TRUE(IsOrder62Document(order));
    EXPECT_FALSE(IsOrder62Document(other));

    EXPECT_FALSE(CorpActionHasCalcAcc(action));
    SetCorpActionCalcAcc(action, QStringLiteral("ML0001"), true);
    EXPECT_TRUE(CorpActionHasCalcAcc(action));
}

TEST_F(CorpActionLookups, RestsAndRegisterListsOfTheCorporateAction)
{
    const int action = AddCorpAction(QStringLiteral("R1"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("ABC"), QStringLiteral("10"));
    AddRest(action, QStringLiteral("5"), QStringLiteral("ML0001"), QStringLiteral("ABC"), QStringLiteral("0"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("MD0002"), QStringLiteral("XYZ"), QStringLiteral("5"));
    Exec(QStringLiteral("update ol_corp_action_rests set provision = 'Y' where depo_acc_c = 'ML0001' "
                        "and corp_action_id = %1")
             .arg(action));
    // This is the only rest of MD0002, so the N leaves that account with nothing that counts. The
    // security lookups ignore the flag: XYZ is still found below.
    Exec(QStringLiteral("update ol_corp_action_rests set provision = 'N' where depo_acc_c = 'MD0002' "
                        "and corp_action_id = %1")
             .arg(action));
    const int empty = AddCorpAction(QStringLiteral("R2"));

    const QString securities = GetCorpActionRestSecurities(action);
    // One entry for each rest, duplicates kept: ABC, ABC and XYZ make 3, where a list of distinct
    // codes would make 2.
    EXPECT_EQ(securities.split(QLatin1Char(',')).size(), 3);
    EXPECT_TRUE(securities.contains(QStringLiteral("'ABC'")));
    EXPECT_EQ(GetCorpActionRestSecurities(empty), QString());
    // Whole codes only: a part of a code is no rest.
    const struct
    {
        const char* code;
        bool expected;
    } codes[] = {{"ABC", true}, {"AB", false}, {"BC", false}, {"XYZ", true}, {"'ABC'", false}};
    // The quoted 'ABC' does occur literally in the securities list, so a plain text search in that
    // list would wrongly accept it. The code is streamed so that a failure names its case.
    for (const auto& c : codes)
        EXPECT_EQ(CorpActionHasRestSecurity(action, QLatin1String(c.code)), c.expected) << c.code;

    EXPECT_TRUE(CorpActionAccountHasRests(action, QStringLiteral("ML0001")));
    EXPECT_FALSE(CorpActionAccountHasRests(action, QStringLiteral("MD0002"))); // disclosure waived
    EXPECT_FALSE(CorpActionAccountHasRests(action, QStringLiteral("ML0009")));

    EXPECT_FALSE(CorpActionHasRegisterList(action, QStringLiteral("ML0'01")));
    // The list is attached to the action's document, while the lookup takes the action id and has
    // to get from one to the other.
    AddRegisterList(CorpActionDoc(action), QStringLiteral("ML0'01"));
    EXPECT_TRUE(CorpActionHasRegisterList(action, QStringLiteral("ML0'01")));
    EXPECT_FALSE(CorpActionHasRegisterList(action, QStringLiteral("MD0002")));
}

TEST_F(CorpActionLookups, TheSingleAccountOfANotificationsSecurity)
{
    const int action = AddCorpAction(QStringLiteral("R1"));
    const int advice = AddDocument(QStringLiteral("OLADVICE"));
    // Both NextId calls run before either row is inserted, so the second adds 1 to keep the keys
    // distinct. The doubled apostrophe stores REF'1, the value looked up below.
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1);"
                        "insert into ol_advice_secur (ol_secur_id, doc_id, security_c, ref_sec) values "
                        "(%3, %1, 'S1', 'REF''1'), (%4, %1, 'S2', 'REF2')")
             .arg(advice)
             .arg(action)
             .arg(NextId(QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id")))
             .arg(NextId(QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id")) + 1));
    AddRest(action, QStringLiteral("1"), QStringLiteral("ML0001"), QStringLiteral("S1"), QStringLiteral("1"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("MA0001"), QStringLiteral("S1"), QStringLiteral("1"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("ML0002"), QStringLiteral("S2"), QStringLiteral("1"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("MD0003"), QStringLiteral("S2"), QStringLiteral("1"));

    // S1 has rests on ML0001 and MA0001, yet ML0001 counts as the single account, so MA0001 does
    // not compete with it. S2 has ML0002 and MD0003, which both count, and the answer is empty. An
    // unknown reference such as REF3 is empty too, so callers cannot tell "several" from "none".
    EXPECT_EQ(GetCorpActionSingleAdviceAccount(action, QStringLiteral("REF'1")), QStringLiteral("ML0001"));
    EXPECT_EQ(GetCorpActionSingleAdviceAccount(action, QStringLiteral("REF2")), QString());
    EXPECT_EQ(GetCorpActionSingleAdviceAccount(action, QStringLiteral("REF3")), QString());
}

TEST_F(CorpActionLookups, TheReportNumberIsAnsweredOnlyWhenStored)
{
    const int action = AddCorpAction(QStringLiteral("R1"));
    // The preset text shows that a false answer leaves the output number alone, both for an action
    // without a number and for an id that does not exist.
    QString number = QStringLiteral("untouched");
    QDateTime date;
    EXPECT_FALSE(GetCorpActionReportNum(action, number, date));
    EXPECT_FALSE(GetCorpActionReportNum(-7, number, date));
    EXPECT_EQ(number, QStringLiteral("untouched"));
    // A number without a date is enough for the lookup to answer true; the date then comes back
    // invalid.
    SetCorpActionReportNum(action, QStringLiteral("N'5"), QDateTime());
    EXPECT_TRUE(GetCorpActionReportNum(action, number, date));
    EXPECT_EQ(number, QStringLiteral("N'5"));
    EXPECT_FALSE(date.isValid());
}

TEST_F(CorpActionLookups, AnotherExecutedNewOrder62OfTheReferenceAndAccount)
{
    const QString ref = QStringLiteral("R'9");
    const int mine = AddOrder62(ref, QStringLiteral("ML0001"), QStringLiteral("NEWM"), QStringLiteral("EXECUTE"));
    EXPECT_FALSE(ExistsExecutedOrder62(mine, QStringLiteral("ML0001"))); // itself does not count
    // Each of these three orders differs from a match in one respect: status EDIT, function AMND,
    // account ML0002. None may count, so the answer stays false until an order matching in all
    // three is added.
    AddOrder62(ref, QStringLiteral("ML0001"), QStringLiteral("NEWM"), QStringLiteral("EDIT"));
    AddOrder62(ref, QStringLiteral("ML0001"), QStringLiteral("AMND"), QStringLiteral("EXECUTE"));
    AddOrder62(ref, QStringLiteral("ML0002"), QStringLiteral("NEWM"), QStringLiteral("EXECUTE"));
    EXPECT_FALSE(ExistsExecutedOrder62(mine, QStringLiteral("ML0001")));
    AddOrder62(ref, QStringLiteral("ML0001"), QStringLiteral("NEWM"), QStringLiteral("EXECUTE"));
    EXPECT_TRUE(ExistsExecutedOrder62(mine, QStringLiteral("ML0001")));
}

} // namespace
