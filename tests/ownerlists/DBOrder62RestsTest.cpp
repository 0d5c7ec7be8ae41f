// The rests an owner list takes from its corporate action and the totals of
// its shareholders' balances against them.
#include "OwnerListModelSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/Bcd.h"

namespace {

// Passes the field's text through TBcd, so expected strings compare the form TBcd prints and not
// the text as stored. A blank field returns a null string before any parsing, so a missing value
// shows as nothing between the slashes of Rests() and cannot be mistaken for "0".
QString Decimal(const TDataSet& row, const char* field)
{
    const QString text = row.FieldByName(QLatin1String(field)).AsString().trimmed();
    return text.isEmpty() ? QString() : TBcd::parse(text).toString();
}

// Fixture for the rests. The tests write the corporate action's rests, the advice and the holdings
// by SQL first, because TDBOrder62 reads its document when it is constructed; AddOrderRest() is
// the exception and works on an order already in memory. The expected values are compact strings,
// so one comparison covers several rows and fields at once.
class DBOrder62Rests : public OwnerListModelTest
{
protected:
    int AddOpenRest(int corpActionId, const QString& account, const QString& security, const QString& open)
    {
        // The row is inserted with a quantity of "0" and its open_rest is set by the update that
        // follows, so only open_rest can supply the opened amount. That value goes into the SQL
        // without quotes and must be a plain number such as 30.
        const int id = AddRest(corpActionId, QStringLiteral("5"), account, security, QStringLiteral("0"));
        Exec(QStringLiteral("update ol_corp_action_rests set open_rest = %1 where ol_carest_id = %2").arg(open).arg(id));
        return id;
    }

    // "code rest/opened/rested" of every rest, in order.
    static QString Rests(TDBOrder62& order)
    {
        // The rows are joined in the order in which the clone walks them and are not sorted here,
        // so a comparison with this text also fixes the order of the rests.
        QStringList rows;
        TDataSetClone& rests = order.tblClone(o62OrderRest);
        for (rests.First(); !rests.Eof(); rests.Next())
            rows << rests.FieldByName(QStringLiteral("security_code")).AsString() + QLatin1Char(' ') +
                        Decimal(rests, "rest") + QLatin1Char('/') + Decimal(rests, "opened") + QLatin1Char('/') +
                        Decimal(rests, "rested");
        return rows.join(QStringLiteral(", "));
    }

    // A rest of the order's own, posted.
    static void AddOrderRest(TDBOrder62& order, const QString& code, const QString& rest, const QString& opened)
    {
        // Works on the set in memory: the row reaches the database only with UpdateChange(). The
        // quantities are passed as text, which lets a test set a value too long for an integer
        // type.
        TKVBADOClientDataSet& rests = order.tblOrderRest();
        rests.Append();
        rests.FieldByName(QStringLiteral("doc_id")).SetValue(order.DocId());
        rests.FieldByName(QStringLiteral("ol_order62_rest_id")).SetValue(TDBOrder62::NewId(o62OrderRest));
        rests.FieldByName(QStringLiteral("security_code")).SetValue(code);
        rests.FieldByName(QStringLiteral("rest")).SetValue(rest);
        rests.FieldByName(QStringLiteral("opened")).SetValue(opened);
        rests.Post();
    }

    // A shareholder of the category with one balance of the security in a
    // list of the category; the balance's id.
    int AddHolding(int docId, const char* listCategory, const char* holderCategory, const QString& code,
                   const QString& quantity)
    {
        // The three inserts go from parent to child, each using the id taken just before it. Every
        // call makes a list and a shareholder of its own, so two calls never share a holder; a
        // test that needs two balances under one shareholder has to insert the second itself.
        const int list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                            "values (%1, %2, '%3')")
                 .arg(list)
                 .arg(docId)
                 .arg(QLatin1String(listCategory)));
        const int holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category) "
                            "values (%1, %2, '%3')")
                 .arg(holder)
                 .arg(list)
                 .arg(QLatin1String(holderCategory)));
        const int balance = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code, total_quantity) values (%1, %2, '%3', '%4')")
                 .arg(balance)
                 .arg(holder)
                 .arg(code, quantity));
        // The balance is the id returned because blocked rows hang on it; the list and the
        // shareholder can be found from it by a subselect.
        return balance;
    }

    // Adds a frozen row under a balance. Its order_reg_num is what CalcTotal() matches with the
    // reg_no of a type-"4" rest. The columns take the quantity before the number while the
    // parameters come the other way round, hence the swapped order in the last arg().
    void AddFrozen(int balance, const QString& regNum, const QString& quantity)
    {
        Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                            "blocked_quantity, order_reg_num) values (%1, %2, 'FRZ', '%3', '%4')")
                 .arg(NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id")))
                 .arg(balance)
                 .arg(quantity, regNum));
    }

    // Registers a frozen number for a security as a type-"4" rest. The rest's own quantity is "0",
    // so whatever CalcTotal() takes off the added sum must come from the frozen row in ol_blocked
    // and not from here.
    void AddRegisteredFrozen(int corpActionId, const QString& security, const QString& regNum)
    {
        const int id = AddRest(corpActionId, QStringLiteral("4"), QStringLiteral("ACC1"), security, QStringLiteral("0"));
        Exec(QStringLiteral("update ol_corp_action_rests set reg_no = '%1' where ol_carest_id = %2").arg(regNum).arg(id));
    }
};

// A valid action is set and checked first, so that the second half proves that an id of 0 or -1
// clears what was there, and does not merely pass on an order that had no action to begin with.
TEST_F(DBOrder62Rests, AnIdOfZeroOrBelowIsNoCorporateAction)
{
    const int action = AddCorpAction(QStringLiteral("CA-0"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC1"), QStringLiteral("5"));
    TDBOrder62 order(AddDocument(QStringLiteral("ORDER")));
    order.SetCorpActionId(action);
    EXPECT_TRUE(order.ThereIsCorpAction());
    EXPECT_EQ(order.CorpActionDocId(), CorpActionDoc(action));
    EXPECT_TRUE(order.SecurityPresentsInCA(QStringLiteral("SEC1")));
    EXPECT_FALSE(order.SecurityPresentsInCA(QStringLiteral("SEC2")));
    EXPECT_EQ(order.GetSecurity61Rest(QStringLiteral("SEC1"), QStringLiteral("ACC1"), QString()), QStringLiteral("5"));
    // An account without a rest gives "0" and not an empty text. The apostrophe in the account
    // must be carried as part of the value; if it ended a quoted text early, the lookup would fail
    // instead of finding nothing.
    EXPECT_EQ(order.GetSecurity61Rest(QStringLiteral("SEC1"), QStringLiteral("ACC'2"), QString()), QStringLiteral("0"));
    for (const int none : {0, -1}) {
        // The valid action is set again on each turn, otherwise -1 would only be tried on an order
        // that 0 had already cleared.
        order.SetCorpActionId(action);
        order.SetCorpActionId(none);
        EXPECT_FALSE(order.ThereIsCorpAction());
        EXPECT_EQ(order.CorpActionDocId(), -1);
        // Without an action there is no dataset at all, not an empty one, so a caller has to check
        // the pointer before using it.
        EXPECT_EQ(order.CorpActionDB(), nullptr);
        EXPECT_FALSE(order.SecurityPresentsInCA(QStringLiteral("SEC1")));
    }
    // Compared letter by letter, including the runs of spaces, so even a change of layout in the
    // condition fails here. The function is static and needs neither an order nor an action with
    // id 7.
    EXPECT_EQ(TDBOrder62::FrozenRestsCondition(7, QStringLiteral("ACC1")),
              QStringLiteral("      REST_TYPE = '2'     and not (reg_no is null or reg_no = '')     and corp_action_id =  "
                             "7    and depo_acc_c = 'ACC1'  "));
}

// One situation of the corporate action with the rests and balances that must follow from it. The
// expected text has the format of Rests(): code, then rest/opened/rested.
struct TRestCase
{
    const char* name;
    bool openRest;       // a type-"5" row of 30 for SEC1
    bool typeOneRests;   // the account's type-"1" rests exist
    const char* expected;
    const char* balances; // the shareholder's securities after
};

// The rests of the account: rest - open rest still to disclose; without type
// "1" rests every security of the latest advice with zero rests.
TEST_F(DBOrder62Rests, TheRestsComeFromTheCorporateActionOrItsLatestAdvice)
{
    // With a rest of 100 and an open rest of 30 the line reads 100/30/70, since 100 - 30 = 70
    // remains. Without the type-"5" row nothing is opened and the whole 100 remains. The last case
    // has no type-"1" rest for ACC1 and falls back to the two securities of the advice.
    const std::vector<TRestCase> cases = {
        {"an open rest", true, true, "SEC1 100/30/70", "SEC1"},
        {"no open rest", false, true, "SEC1 100/0/100", "SEC1"},
        {"no type 1 rests", false, false, "ADV1 0/0/0, ADV2 0/0/0", "ADV1, ADV2"},
    };
    for (const TRestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The two flags form the code's number, giving CA-11, CA-1 and CA-0, so each case has an
        // action of its own and sees no rests of the case before.
        const int action = AddCorpAction(QStringLiteral("CA-%1").arg(c.openRest * 10 + c.typeOneRests));
        if (c.typeOneRests)
            AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC1"), QStringLiteral("100"));
        // Another account's rest exists in every case. SEC9 must not appear among the rests of
        // ACC1, and in the last case it shows that the fallback to the advice is decided for the
        // account and not for the action as a whole.
        AddRest(action, QStringLiteral("1"), QStringLiteral("ACC2"), QStringLiteral("SEC9"), QStringLiteral("1"));
        if (c.openRest)
            AddOpenRest(action, QStringLiteral("ACC1"), QStringLiteral("SEC1"), QStringLiteral("30"));
        // The advice is there in every case too, so the first two also prove that ADV1 and ADV2
        // stay out while the account has type-"1" rests.
        const int advice = AddDocument(QStringLiteral("OLADVICE"));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
                 .arg(advice)
                 .arg(action));
        for (const char* security : {"ADV1", "ADV2"})
            Exec(QStringLiteral("insert into ol_advice_secur (doc_id, ol_secur_id, security_c) values (%1, %2, '%3')")
                     .arg(advice)
                     .arg(NextId(QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id")))
                     .arg(QLatin1String(security)));
        const int docId = AddDocument(QStringLiteral("ORDER"));
        // A holding of a security that neither the action nor the advice knows. It must be in the
        // table before the order is constructed, or the order would not load it and its removal
        // would prove nothing.
        AddHolding(docId, "ADD", "ADD", QStringLiteral("OLD"), QStringLiteral("1"));
        TDBOrder62 order(docId);
        // A rest left from before: the refresh has to replace the set, not add to it, so OLD must
        // be missing from the expected text.
        AddOrderRest(order, QStringLiteral("OLD"), QStringLiteral("1"), QStringLiteral("0"));
        order.SetCorpActionId(action);

        // An empty reference means every security of the account, and false leaves the encumbered
        // and frozen rows alone.
        order.RefreshRestsFromCorpActions(QStringLiteral("ACC1"), QString(), false);

        EXPECT_EQ(Rests(order), QLatin1String(c.expected));
        // The shareholder has a balance of every rest and none of a security gone.
        QStringList codes;
        TDataSetClone& balances = order.tblClone(o62SecBalances);
        for (balances.First(); !balances.Eof(); balances.Next())
            codes << balances.FieldByName(QStringLiteral("proprietary_security_code")).AsString();
        // Sorted because only the set of securities matters here, not the order in which the
        // refresh adds the balances.
        codes.sort();
        EXPECT_EQ(codes.join(QStringLiteral(", ")), QLatin1String(c.balances));
    }
}

// Opening the order takes no holding away; choosing the account, first or
// again, keeps the quantity of every balance whose security has a rest; only
// a security without one goes, and a rest no shareholder holds yet is given
// to each with nothing.
TEST_F(DBOrder62Rests, ChoosingTheAccountKeepsTheQuantitiesOfTheSecuritiesWithRests)
{
    const int action = AddCorpAction(QStringLiteral("CA-KEEP"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC1"), QStringLiteral("105"));
    AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC2"), QStringLiteral("3"));
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
             .arg(AddDocument(QStringLiteral("OLADVICE")))
             .arg(action));
    const int docId = AddDocument(QStringLiteral("ORDER"));
    // The stored header already names ACC1. The first refresh below passes an empty account all
    // the same and gets no rests, so the account counts as the caller gives it and is not picked
    // up from this row.
    Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, account_code) values (%1, %2, 'ACC1')")
             .arg(docId)
             .arg(action));
    // Two shareholders of one list: 100 of SEC1 and 7 of a security the
    // corporate action has no rest of; 5 of SEC1.
    const int first = AddHolding(docId, "ADD", "ADD", QStringLiteral("SEC1"), QStringLiteral("100"));
    // AddHolding() returns only the balance, so this subselect leads back to its shareholder. Its
    // own placeholder is filled here, before the text is put into the two inserts below.
    const QString holderOf = QStringLiteral("(select ol_shareholder_id from ol_sec_balances where ol_sec_balance_id = %1)")
                                 .arg(first);
    Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, proprietary_security_code, "
                        "total_quantity) values (%1, %2, 'OLD', '7')")
             .arg(NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id")))
             .arg(holderOf));
    const int second = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
    // Copies the register list from the first shareholder, which puts both under one list; a
    // second AddHolding() would have opened another.
    Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category) select "
                        "%1, ol_register_id, 'ADD' from ol_shareholders where ol_shareholder_id = %2")
             .arg(second)
             .arg(holderOf));
    Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, proprietary_security_code, "
                        "total_quantity) values (%1, %2, 'SEC1', '5')")
             .arg(NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id")))
             .arg(second));
    // Lists the balances of both shareholders as "code:quantity". It reads the clone because the
    // editing cursor shows the balances of the current shareholder only. The rows are sorted as
    // text, which puts SEC1:100 before SEC1:5.
    const auto held = [](TDBOrder62& order) {
        QStringList rows;
        TDataSetClone& balances = order.tblClone(o62SecBalances);
        for (balances.First(); !balances.Eof(); balances.Next())
            rows << balances.FieldByName(QStringLiteral("proprietary_security_code")).AsString() + QLatin1Char(':') +
                        Decimal(balances, "total_quantity");
        rows.sort();
        return rows.join(QStringLiteral(", "));
    };
    // The first shareholder keeps 100 of SEC1, loses OLD and gets SEC2 with 0; the second keeps 5
    // of SEC1 and gets SEC2 with 0. The rests of 105 and 3 themselves are not copied into any
    // balance.
    const QString kept = QStringLiteral("SEC1:100, SEC1:5, SEC2:0, SEC2:0");
    TDBOrder62 order(docId);
    order.SetCorpActionId(action);
    // Opened with no account known, the order gets no rests and keeps every holding.
    order.RefreshRestsFromCorpActions(QString(), QString(), false, false);
    // No rests here means that the account is not known, not that every security has gone. Were
    // the two confused, the balances of the next check would be removed as having no rest.
    EXPECT_EQ(Rests(order), QString());
    EXPECT_EQ(held(order), QStringLiteral("OLD:7, SEC1:100, SEC1:5"));
    // The second turn repeats the same call on its own result: rebuilding the rests must neither
    // reset a quantity to 0 nor add SEC2 a second time.
    for (const char* choice : {"the account chosen", "the same account chosen again"}) {
        SCOPED_TRACE(choice);
        order.RefreshRestsFromCorpActions(QStringLiteral("ACC1"), QString(), true);
        EXPECT_EQ(Rests(order), QStringLiteral("SEC1 105/0/105, SEC2 3/0/3"));
        EXPECT_EQ(held(order), kept);
    }
    order.UpdateChange();
    // Reads the saved rows through list, shareholder and balance, and orders them by the same
    // "code:quantity" text that held() sorts by, so both can be compared with one expected string.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(b.proprietary_security_code || ':' || b.total_quantity, ', ' "
                                    "order by b.proprietary_security_code || ':' || b.total_quantity) from ol_sec_balances b "
                                    "join ol_shareholders h on h.ol_shareholder_id = b.ol_shareholder_id join "
                                    "ol_register_list r on r.ol_register_id = h.ol_register_id where r.doc_id = %1")
                         .arg(docId)),
              kept);
}

// One call of the refresh with its reference and flag, the rests it must give and the rows that
// must be left under the balance.
struct TReferenceCase
{
    const char* name;
    const char* reference;
    bool clearFrozBlock;
    const char* expected;
    const char* kept; // encumbered+frozen, storage-place rows left
};

// A security-level reference takes the rests of its securities only (else
// the zero rests of its securities in the advice); the encumbered and frozen
// rows go only when asked, the storage places stay with their balance.
TEST_F(DBOrder62Rests, AReferenceTakesItsSecuritiesAndFrozenRowsGoOnlyWhenAsked)
{
    // With the flag off, the encumbered and the frozen row both stay, "2/1"; with it on they go
    // and the storage place remains, "0/1". For R3 the flag is off again, yet the result is "0/0":
    // the only rest is ADV9, so the balance itself goes and takes its rows with it.
    const std::vector<TReferenceCase> cases = {
        {"every security", "", false, "SEC1 100/0/100, SEC3 5/0/5", "2/1"},
        {"a reference with rests", "R1", true, "SEC1 100/0/100", "0/1"},
        {"a reference without rests", "R3", false, "ADV9 0/0/0", "0/0"},
    };
    for (const TReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference makes the code differ from case to case: RF-, RF-R1 and RF-R3. A new case
        // that repeats a reference would share the code of an earlier one.
        const int action = AddCorpAction(QStringLiteral("RF-%1").arg(QLatin1String(c.reference)));
        AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC1"), QStringLiteral("100"));
        AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC3"), QStringLiteral("5"));
        const int advice = AddDocument(QStringLiteral("OLADVICE"));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
                 .arg(advice)
                 .arg(action));
        // R1 leads to SEC1 and R2 to SEC3, which both have type-"1" rests. R3 leads to ADV9, which
        // has none, and so reaches the zero rests. Only the first pair names its type; the loop
        // deduces the element type from it.
        for (const auto& [security, reference] : {std::pair{"SEC1", "R1"}, {"SEC3", "R2"}, {"ADV9", "R3"}})
            Exec(QStringLiteral("insert into ol_advice_secur (doc_id, ol_secur_id, security_c, ref_sec) "
                                "values (%1, %2, '%3', '%4')")
                     .arg(advice)
                     .arg(NextId(QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id")))
                     .arg(QLatin1String(security), QLatin1String(reference)));
        const int docId = AddDocument(QStringLiteral("ORDER"));
        // Brings a balance with blocked, frozen and storage-place rows under it. It has to come
        // before the order is constructed, since the order loads the tree at that point.
        AddHolderTree(docId);
        TDBOrder62 order(docId);
        order.SetCorpActionId(action);

        order.RefreshRestsFromCorpActions(QStringLiteral("ACC1"), QLatin1String(c.reference), c.clearFrozBlock);

        EXPECT_EQ(Rests(order), QLatin1String(c.expected));
        // Counted on the clones, so the result does not depend on which balance is current after
        // the refresh.
        EXPECT_EQ(QStringLiteral("%1/%2")
                      .arg(order.tblClone(o62Blocked).RecordCount() + order.tblClone(o62Frozen).RecordCount())
                      .arg(order.tblClone(o62StoragePlace).RecordCount()),
                  QLatin1String(c.kept));
    }
}

// One purpose of the order, with or without a registered frozen row, and the sums that must follow
// for SEC1.
struct TTotalCase
{
    const char* name;
    TO62Destination destination;
    bool registeredFrozen; // the frozen row of 10 is a type-"4" rest of its own security
    const char* expected;  // added/deleted/total of SEC1
};

// total = rest - opened (changes only) - added + deleted; a frozen row
// registered as type "4" of its own security lowers the added sum.
TEST_F(DBOrder62Rests, TheTotalsOfTheBalancesAgainstTheRests)
{
    // The rest is 100 with 30 opened, 50 added and 20 deleted. A change gives 100 - 30 - 50 + 20 =
    // 40. A new list leaves out the opened 30 and gives 70. With the frozen 10 registered, only 50
    // - 10 = 40 is added, and the total becomes 100 - 30 - 40 + 20 = 50.
    const std::vector<TTotalCase> cases = {
        {"a change", o62dChange, false, "50/20/40"},
        {"a new list", o62dNew, false, "50/20/70"},
        {"a change with a registered frozen row", o62dChange, true, "40/20/50"},
    };
    for (const TTotalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int action = AddCorpAction(QStringLiteral("CT-%1").arg(c.destination * 10 + c.registeredFrozen));
        const int docId = AddDocument(QStringLiteral("ORDER"));
        const int added = AddHolding(docId, "ADD", "ADD", QStringLiteral("SEC1"), QStringLiteral("50"));
        // The deleted holder sits in a list of category CHN, so his 20 counts in the sums and he
        // counts in countDel, but not in delWithoutChn.
        AddHolding(docId, "CHN", "DEL", QStringLiteral("SEC1"), QStringLiteral("20"));
        // A frozen row of another security under the same number: the rests'
        // cursor must not decide which security's type-"4" rests count.
        const int other = AddHolding(docId, "ADD", "ADD", QStringLiteral("SEC2"), QStringLiteral("5"));
        AddFrozen(added, QStringLiteral("R-1"), QStringLiteral("10"));
        AddFrozen(other, QStringLiteral("R-2"), QStringLiteral("3"));
        if (c.registeredFrozen)
            AddRegisteredFrozen(action, QStringLiteral("SEC1"), QStringLiteral("R-1"));
        // Registers R-2 for SEC1 although the frozen row with that number belongs to SEC2, so it
        // must lower neither sum. If it did count, SEC2 would have 5 - 3 = 2 added and a total of
        // 3 instead of 0.
        AddRegisteredFrozen(action, QStringLiteral("SEC1"), QStringLiteral("R-2"));
        TDBOrder62 order(docId);
        order.SetCorpActionId(action);
        order.SetDestination(c.destination);
        AddOrderRest(order, QStringLiteral("SEC1"), QStringLiteral("100"), QStringLiteral("30"));
        AddOrderRest(order, QStringLiteral("SEC2"), QStringLiteral("5"), QStringLiteral("0"));

        // The counters start at -1, a value no count can have, so one that CalcTotal() leaves
        // unset shows up in the comparison.
        int countAdd = -1, countDel = -1, addWithoutChn = -1, delWithoutChn = -1;
        order.CalcTotal(countAdd, countDel, addWithoutChn, delWithoutChn);

        // Two holders added and one deleted; without the CHN list still two added, but none
        // deleted.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(countAdd).arg(countDel).arg(addWithoutChn).arg(delWithoutChn),
                  QStringLiteral("2 1 2 0"));
        TKVBADOClientDataSet& rests = order.tblOrderRest();
        // CalcTotal() may leave the cursor on any row, so each rest is located before its sums are
        // read.
        ASSERT_TRUE(rests.Locate(QStringLiteral("security_code"), QStringLiteral("SEC1")));
        EXPECT_EQ(Decimal(rests, "added") + QLatin1Char('/') + Decimal(rests, "deleted") + QLatin1Char('/') +
                      Decimal(rests, "total"),
                  QLatin1String(c.expected));
        ASSERT_TRUE(rests.Locate(QStringLiteral("security_code"), QStringLiteral("SEC2")));
        EXPECT_EQ(Decimal(rests, "total"), QStringLiteral("0"));
    }
}

// Counted again over sums that stand, the rests change nothing; their total
// text follows the rows' keys, as the rests are read back once saved.
TEST_F(DBOrder62Rests, CountingAgainOverSumsThatStandChangesNothing)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into ol_order62 (doc_id) values (%1)").arg(docId));
    AddHolding(docId, "ADD", "ADD", QStringLiteral("SEC1"), QStringLiteral("30"));
    // The test relies on NewId() giving less than 900000: the rest posted later then has the
    // smaller key, and SEC1 must stand before SEC2 in the total text.
    Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, rest, opened) values "
                        "(900000, %1, 'SEC2', '5', '0')")
             .arg(docId));
    TDBOrder62 order(docId);
    // A rest added after the stored one under a smaller key.
    TKVBADOClientDataSet& rests = order.tblOrderRest();
    rests.Append();
    rests.FieldByName(QStringLiteral("doc_id")).SetValue(docId);
    rests.FieldByName(QStringLiteral("ol_order62_rest_id")).SetValue(TDBOrder62::NewId(o62OrderRest));
    rests.FieldByName(QStringLiteral("security_code")).SetValue(QStringLiteral("SEC1"));
    rests.FieldByName(QStringLiteral("rest")).SetValue(QStringLiteral("100"));
    rests.FieldByName(QStringLiteral("opened")).SetValue(QStringLiteral("0"));
    rests.Post();
    // Stands in memory for the order's header, with total_rest as its one field. The field must be
    // defined before CreateDataSet(), and the posted row gives CalcTotal() something to write to.
    // The order receives a pointer, so the set must be alive while the order counts.
    TKVBClientDataSet header;
    TFieldDef field;
    field.name = QStringLiteral("total_rest");
    field.type = ftString;
    field.size = 250;
    header.FieldDefs().push_back(field);
    header.CreateDataSet();
    header.Append();
    header.Post();
    order.SettblOrder62(&header);
    int a = 0, b = 0, c = 0, d = 0;
    order.CalcTotal(a, b, c, d);
    // SEC1 has 100 - 30 = 70 left after the holding, and SEC2 keeps its 5 because nobody holds it.
    EXPECT_EQ(header.FieldByName(QStringLiteral("total_rest")).AsString(), QStringLiteral("SEC1 70, SEC2 5"));
    order.UpdateChange();
    // The save must leave nothing pending. Otherwise the check after the second count could not
    // tell a new change from an old one, so the test stops here if it fails.
    ASSERT_FALSE(order.Modified());

    order.CalcTotal(a, b, c, d);

    // The sums computed again equal those in the rows. Writing them anyway would count as a change
    // and make an order that was only looked at seem modified.
    EXPECT_FALSE(order.Modified());
    EXPECT_EQ(header.FieldByName(QStringLiteral("total_rest")).AsString(), QStringLiteral("SEC1 70, SEC2 5"));
}

// A remaining quantity beyond 18 integer digits is refused, never stored as -1.
TEST_F(DBOrder62Rests, AQuantityThatDoesNotFitRaises)
{
    TDBOrder62 order(AddDocument(QStringLiteral("ORDER")));
    // Twenty digits, two more than fit. The set accepts the text when it is posted, so the refusal
    // comes only from the counting.
    AddOrderRest(order, QStringLiteral("SEC1"), QStringLiteral("99999999999999999999"), QStringLiteral("0"));
    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_THROW(order.CalcTotal(a, b, c, d), EConvertError);
    ASSERT_TRUE(order.tblOrderRest().Locate(QStringLiteral("security_code"), QStringLiteral("SEC1")));
    // The exception comes before the total is written, so the field stays null and no partial or
    // substitute value is left behind.
    EXPECT_TRUE(order.tblOrderRest().FieldByName(QStringLiteral("total")).IsNull());
}

// The header's total_rest is written when it differs, and only then.
TEST_F(DBOrder62Rests, TheTotalRestIsWrittenWhenItChanges)
{
    TDBOrder62 order(AddDocument(QStringLiteral("ORDER")));
    AddOrderRest(order, QStringLiteral("SEC1"), QStringLiteral("100"), QStringLiteral("0"));
    AddOrderRest(order, QStringLiteral("SEC2"), QStringLiteral("7.5"), QStringLiteral("0"));
    TKVBClientDataSet header;
    TFieldDef field;
    field.name = QStringLiteral("total_rest");
    field.type = ftString;
    field.size = 250;
    header.FieldDefs().push_back(field);
    header.CreateDataSet();
    header.Append();
    header.Post();
    order.SettblOrder62(&header);
    int a = 0, b = 0, c = 0, d = 0;
    order.CalcTotal(a, b, c, d);
    EXPECT_EQ(header.FieldByName(QStringLiteral("total_rest")).AsString(), QStringLiteral("SEC1 100, SEC2 7.5"));
    // The header was not being edited, so CalcTotal() opened the edit itself and had to post it;
    // dsBrowse shows that no edit is left open.
    EXPECT_EQ(header.State(), dsBrowse);
    // The header is now in an edit of the caller's, holding the same text that RefreshTotalRest()
    // would compute, so there is nothing to write and no reason to touch the state.
    header.Edit();
    header.FieldByName(QStringLiteral("total_rest")).SetValue(QStringLiteral("SEC1 100, SEC2 7.5"));
    order.RefreshTotalRest();
    // A pending edit of the header is the caller's to post.
    EXPECT_EQ(header.State(), dsEdit);
    header.Post();
}

} // namespace
