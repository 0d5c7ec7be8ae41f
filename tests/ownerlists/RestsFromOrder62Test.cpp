// The rests an owner list makes of its own balances or of a DBF file, the
// search of a security among the rests and a shareholder's balances, and the
// names of the rests' securities.
#include "OwnerListModelSupport.h"

#include "../testsupport/ErrorOf.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "core/text/Bcd.h"

namespace {

class RestsFromOrder62 : public OwnerListModelTest
{
protected:
    void AddSecurity(int id, const QString& code, const QString& name, const QString& regNum)
    {
        Exec(QStringLiteral("insert into securities (security_id, security_c, short_name, state_regi, isactive, dc) "
                            "values (%1, %2, %3, %4, 'Y', 'KVB')")
                 .arg(id)
                 .arg(Quoted(code), Quoted(name), Quoted(regNum)));
    }

    // A list of the document with one shareholder holding a balance of the
    // security (code or registration number); the balance's id.
    int AddHolding(int docId, const QString& code, const QString& regNum, const QString& quantity)
    {
        const int list = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
        Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                            "values (%1, %2, 'ADD')")
                 .arg(list)
                 .arg(docId));
        const int holder = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
        Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category) "
                            "values (%1, %2, 'ADD')")
                 .arg(holder)
                 .arg(list));
        const int balance = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code, state_reg_num, security_classification, total_quantity) "
                            "values (%1, %2, %3, %4, 'ORD', %5)")
                 .arg(balance)
                 .arg(holder)
                 .arg(code.isEmpty() ? QStringLiteral("null") : Quoted(code), Quoted(regNum), Quoted(quantity)));
        return balance;
    }

    // An owner list as read from a file, with the corporate action given
    // (-1: none): two added owners, one of them holding a security known only
    // by a number the directory has and one it lacks, a removed owner whose
    // balance of the first security has a frozen row, and an added owner of a
    // "CHN" list with a code in small letters; the document.
    int MakeStoredList(int corpActionId, const char* hugeQuantity)
    {
        const int docId = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id) values (%1, %2)")
                 .arg(docId)
                 .arg(corpActionId > 0 ? QString::number(corpActionId) : QStringLiteral("null")));
        const auto list = [&](const char* category) {
            const int id = NextId(QStringLiteral("ol_register_list"), QStringLiteral("ol_register_id"));
            Exec(QStringLiteral("insert into ol_register_list (ol_register_id, doc_id, register_list_category) "
                                "values (%1, %2, '%3')")
                     .arg(id)
                     .arg(docId)
                     .arg(QLatin1String(category)));
            return id;
        };
        const auto holder = [&](int listId, const char* category) {
            const int id = NextId(QStringLiteral("ol_shareholders"), QStringLiteral("ol_shareholder_id"));
            Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, ol_register_id, shareholder_category) "
                                "values (%1, %2, '%3')")
                     .arg(id)
                     .arg(listId)
                     .arg(QLatin1String(category)));
            return id;
        };
        const auto balance = [&](int holderId, const char* code, const char* regNum, const char* secClass,
                                 const char* quantity) {
            const int id = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
            Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                                "proprietary_security_code, state_reg_num, security_classification, total_quantity) "
                                "values (%1, %2, %3, %4, %5, %6)")
                     .arg(id)
                     .arg(holderId)
                     .arg(*code ? Quoted(QString::fromUtf8(code)) : QStringLiteral("null"),
                          Quoted(QString::fromUtf8(regNum)), Quoted(QString::fromUtf8(secClass)),
                          Quoted(QString::fromUtf8(quantity))));
            return id;
        };
        const int added = list("ADD");
        const int first = holder(added, "ADD");
        balance(first, "SEC1", "1-01-00001-A", "ORD", "10");
        balance(first, "SEC2", "1-02-00002-A", "PRF", "0.5");
        balance(first, "", " 1-03-00003-A ", "ORD", "7");
        const int second = holder(added, "ADD");
        balance(second, "", "9-99-99999-Z", "ORD", "3");
        balance(second, "SEC1", "1-01-00001-A", "ORD", hugeQuantity ? hugeQuantity : "5.25");
        const int removed = holder(list("DEL"), "DEL");
        const int frozen = balance(removed, "SEC1", "1-01-00001-A", "ORD", "4");
        Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                            "blocked_quantity, order_reg_num) values (%1, %2, 'FRZ', '1', 'R-1')")
                 .arg(NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id")))
                 .arg(frozen));
        balance(removed, "SEC2", "1-02-00002-A", "PRF", "1.125");
        balance(removed, "SEC3", "1-03-00003-A", "ORD", "2");
        balance(holder(list("CHN"), "ADD"), " sec2 ", "1-02-00002-A", "PRF", "2");
        return docId;
    }

    // "code|name|number|class|rest|opened|rested|added|deleted|total" of every
    // stored rest of the document, in id order.
    QString StoredRests(int docId)
    {
        return Scalar(QStringLiteral("select coalesce(string_agg(concat_ws('|', coalesce(security_code, ''), "
                                     "coalesce(short_name, ''), coalesce(state_regi, ''), coalesce(sec_class, ''), "
                                     "rest, opened, rested, added, deleted, total), '; ' order by ol_order62_rest_id), '') "
                                     "from ol_order62_rest where doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // The stored codes of the document's balances, in id order.
    QString StoredCodes(int docId)
    {
        return Scalar(QStringLiteral("select string_agg(coalesce(sb.proprietary_security_code, ''), ',' "
                                     "order by sb.ol_sec_balance_id) from ol_sec_balances sb "
                                     "join ol_shareholders sh on sh.ol_shareholder_id = sb.ol_shareholder_id "
                                     "join ol_register_list rl on rl.ol_register_id = sh.ol_register_id "
                                     "where rl.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // "code name regNum class total" of every rest, in code order.
    static QString Rests(TDBOrder62& order)
    {
        QStringList rows;
        TDataSetClone& rests = order.tblClone(o62OrderRest);
        for (rests.First(); !rests.Eof(); rests.Next()) {
            const QString total = rests.FieldByName(QStringLiteral("total")).AsString().trimmed();
            QStringList row;
            for (const char* field : {"security_code", "short_name", "state_regi", "sec_class"})
                row << rests.FieldByName(QLatin1String(field)).AsString();
            row << (total.isEmpty() ? QString() : TBcd::parse(total).toString());
            rows << row.join(QLatin1Char(' '));
        }
        rows.sort();
        return rows.join(QStringLiteral(", "));
    }

    // The codes of the document's balances, sorted.
    static QString BalanceCodes(TDBOrder62& order)
    {
        QStringList codes;
        TDataSetClone& balances = order.tblClone(o62SecBalances);
        for (balances.First(); !balances.Eof(); balances.Next())
            codes << balances.FieldByName(QStringLiteral("proprietary_security_code")).AsString();
        codes.sort();
        return codes.join(QLatin1Char(','));
    }
};

// The rests of a list read from a file: one per security of its balances,
// named by the directory without a corporate action and by the latest advice
// with one; a security known by its number takes the directory's code, in
// the rests and in every list's balances, and the totals count it.
TEST_F(RestsFromOrder62, TheRestsOfAListComeFromItsOwnBalances)
{
    AddSecurity(92001, QStringLiteral("SEC1"), QStringLiteral("Первая"), QStringLiteral("1-01-00001-A"));
    AddSecurity(92002, QStringLiteral("SEC2"), QStringLiteral("Вторая"), QStringLiteral("1-02-00002-A"));
    struct TCase
    {
        const char* name;
        bool corpAction;
        const char* rests;
    } cases[] = {
        {"by the directory", false,
         "SEC1 Первая 1-01-00001-A ORD -15, SEC2 Вторая 1-02-00002-A ORD -5"},
        {"by the advice", true, "SEC1 По уведомлению 1-01-00001-A ORD -15, SEC2  1-02-00002-A ORD -5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int docId = AddDocument(QStringLiteral("ORDER"));
        Exec(QStringLiteral("insert into ol_order62 (doc_id) values (%1)").arg(docId));
        AddHolding(docId, QStringLiteral("SEC1"), QStringLiteral("1-01-00001-A"), QStringLiteral("10"));
        AddHolding(docId, QStringLiteral("SEC1"), QStringLiteral("1-01-00001-A"), QStringLiteral("5"));
        // Known only by its number, in two lists.
        AddHolding(docId, QString(), QStringLiteral("1-02-00002-A"), QStringLiteral("2"));
        AddHolding(docId, QString(), QStringLiteral("1-02-00002-A"), QStringLiteral("3"));
        TDBOrder62 order(docId);
        if (c.corpAction) {
            const int action = AddCorpAction(QStringLiteral("RO-1"));
            const int advice = AddDocument(QStringLiteral("OLADVICE"));
            Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
                     .arg(advice)
                     .arg(action));
            Exec(QStringLiteral("insert into ol_advice_secur (doc_id, ol_secur_id, security_c, short_name) "
                                "values (%1, %2, 'SEC1', 'По уведомлению')")
                     .arg(advice)
                     .arg(NextId(QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id"))));
            order.SetCorpActionId(action);
        }

        order.RefreshRestFromOrder62();

        // The number-only security has no code in the rest when a corporate
        // action names the securities: its balances keep the directory's.
        const QString expected = QString::fromUtf8(c.rests);
        EXPECT_EQ(Rests(order), expected);
        EXPECT_EQ(BalanceCodes(order), QStringLiteral("SEC1,SEC1,SEC2,SEC2"));
        order.UpdateChange();
        EXPECT_EQ(Count(QStringLiteral("ol_order62_rest where doc_id = %1").arg(docId)), 2);
    }
}

// The rests made over the stored rows of a list just read equal those the
// list makes in memory and saves: the same securities in the same order, the
// same names, the directory's code given to the balances known only by
// number, the same added, deleted and remaining quantities (whole and
// fractional, removed owners against added ones, a code written in small
// letters counted with its security, a frozen quantity the corporate action
// registers left out), and the same refusal of a quantity too long, which
// leaves the stored rows as they were.
TEST_F(RestsFromOrder62, TheRestsMadeOverTheStoredRowsEqualThoseMadeInMemory)
{
    AddSecurity(92001, QStringLiteral("SEC1"), QStringLiteral("Первая"), QStringLiteral("1-01-00001-A"));
    AddSecurity(92002, QStringLiteral("SEC2"), QStringLiteral("Вторая"), QStringLiteral("1-02-00002-A"));
    AddSecurity(92003, QStringLiteral("SEC3"), QStringLiteral("Третья"), QStringLiteral("1-03-00003-A"));
    const int action = AddCorpAction(QStringLiteral("ST-1"));
    const int advice = AddDocument(QStringLiteral("OLADVICE"));
    Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id) values (%1, %2, 1)")
             .arg(advice)
             .arg(action));
    Exec(QStringLiteral("insert into ol_advice_secur (doc_id, ol_secur_id, security_c, short_name) "
                        "values (%1, %2, 'SEC1', 'По уведомлению')")
             .arg(advice)
             .arg(NextId(QStringLiteral("ol_advice_secur"), QStringLiteral("ol_secur_id"))));
    Exec(QStringLiteral("update ol_corp_action_rests set reg_no = 'R-1' where ol_carest_id = %1")
             .arg(AddRest(action, QStringLiteral("4"), QStringLiteral("ACC1"), QStringLiteral("SEC1"),
                          QStringLiteral("1"))));

    struct TCase
    {
        const char* name;
        bool corpAction;
        const char* hugeQuantity; // a balance's quantity added; nullptr: none
        const char* rests;        // of the list made in memory; empty: refused
    } cases[] = {
        {"by the directory", false, nullptr,
         "||9-99-99999-Z|ORD|0|0|0|3|0|-3; SEC1|Первая|1-01-00001-A|ORD|0|0|0|15.25|4|-11.25; "
         "SEC2|Вторая|1-02-00002-A|PRF|0|0|0|2.5|1.125|-1.375; SEC3|Третья| 1-03-00003-A|ORD|0|0|0|7|2|-5"},
        {"by the advice, a frozen quantity registered", true, nullptr,
         "||9-99-99999-Z|ORD|0|0|0|3|0|-3; SEC1|По уведомлению|1-01-00001-A|ORD|0|0|0|15.25|3|-12.25; "
         "SEC2||1-02-00002-A|PRF|0|0|0|2.5|1.125|-1.375; SEC3|| 1-03-00003-A|ORD|0|0|0|7|2|-5"},
        {"a quantity too long", false, "1000000000000000000", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int inMemory = MakeStoredList(c.corpAction ? action : -1, c.hugeQuantity);
        const int stored = MakeStoredList(c.corpAction ? action : -1, c.hugeQuantity);
        const QString before = StoredRests(stored) + QLatin1Char('/') + StoredCodes(stored);

        const QString memoryError = ErrorOf([&] {
            TDBOrder62 order(inMemory);
            order.RefreshRestFromOrder62();
            order.UpdateChange();
        });
        const QString storedError = ErrorOf([&] { TDBOrder62::RefreshStoredRestsFromOrder62(stored); });

        EXPECT_EQ(storedError.toStdString(), memoryError.toStdString());
        if (*c.rests) {
            EXPECT_EQ(StoredRests(inMemory).toStdString(), c.rests);
            EXPECT_EQ(StoredCodes(inMemory), QStringLiteral("SEC1,SEC2,SEC3,,SEC1,SEC1,SEC2,SEC3, sec2 "));
        } else {
            EXPECT_NE(memoryError, QStringLiteral("(no error)"));
            EXPECT_EQ(StoredRests(stored) + QLatin1Char('/') + StoredCodes(stored), before);
        }
        EXPECT_EQ(StoredRests(stored).toStdString(), StoredRests(inMemory).toStdString());
        EXPECT_EQ(StoredCodes(stored), StoredCodes(inMemory));
    }
}

// A DBF file's security without a code is found by its number, class and
// category, also when asked with a code; a shareholder's balance asked for
// by a code is found by that code only.
TEST_F(RestsFromOrder62, FindingASecurityAmongTheRestsAndTheBalances)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    AddHolding(docId, QStringLiteral("SEC1"), QStringLiteral("1-01-00001-A"), QStringLiteral("1"));
    TDBOrder62 order(docId);
    order.AddRestFromDBF(QString(), QStringLiteral("1-01-00001-A"), QDate(2020, 3, 4), QStringLiteral("ORD"),
                         QStringLiteral("A"));
    order.AddRestFromDBF(QStringLiteral("SEC2"), QStringLiteral("1-02-00002-A"), QDate(), QStringLiteral("PRF"),
                         QStringLiteral("B"));
    TKVBADOClientDataSet& rests = order.tblOrderRest();
    ASSERT_TRUE(rests.Locate(QStringLiteral("state_regi"), QStringLiteral("1-01-00001-A")));
    EXPECT_EQ(rests.FieldByName(QStringLiteral("reg_date")).AsDateTime().date(), QDate(2020, 3, 4));
    EXPECT_EQ(rests.FieldByName(QStringLiteral("rested")).AsString().trimmed(), QStringLiteral("0"));
    ASSERT_TRUE(rests.Locate(QStringLiteral("security_code"), QStringLiteral("SEC2")));
    EXPECT_TRUE(rests.FieldByName(QStringLiteral("reg_date")).IsNull());

    struct TCase
    {
        const char* code;
        const char* regNum;
        const char* secClass;
        const char* secCat;
        const char* found; // the found rest's number; empty: none
    } cases[] = {
        {"SEC9", "1-01-00001-A", "ORD", "A", "1-01-00001-A"},
        {" SEC2 ", "", "", "", "1-02-00002-A"},
        {"SEC9", "1-02-00002-A", "PRF", "B", ""},
        {"", " 1-02-00002-A ", "PRF", "B", "1-02-00002-A"},
        {"", "1-01-00001-A", "ORD", "B", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.regNum);
        rests.First();
        const bool found = order.FindSecurityFromOrderRest(QLatin1String(c.code), QLatin1String(c.regNum),
                                                           QLatin1String(c.secClass), QLatin1String(c.secCat));
        EXPECT_EQ(found, *c.found != 0);
        if (found)
            EXPECT_EQ(rests.FieldByName(QStringLiteral("state_regi")).AsString(), QLatin1String(c.found));
    }

    order.tblRegisterList().First();
    EXPECT_TRUE(order.FindSecurityFromSecBalances(QStringLiteral("SEC1"), QString(), QString(), QString()));
    EXPECT_FALSE(order.FindSecurityFromSecBalances(QStringLiteral("SEC9"), QStringLiteral("1-01-00001-A"),
                                                   QStringLiteral("ORD"), QString()));
    EXPECT_TRUE(order.FindSecurityFromSecBalances(QString(), QStringLiteral("1-01-00001-A"), QStringLiteral("ORD"),
                                                  QString()));
}

// A shareholder with as many balances as there are rests gets none added,
// whatever the securities; one with fewer gets those he lacks.
TEST_F(RestsFromOrder62, AShareholderGetsBalancesOnlyWhenTheCountsDiffer)
{
    const int docId = AddDocument(QStringLiteral("ORDER"));
    AddHolding(docId, QStringLiteral("SEC1"), QString(), QStringLiteral("1"));
    TDBOrder62 order(docId);
    order.AddRestFromDBF(QStringLiteral("SEC2"), QString(), QDate(), QString(), QString());
    order.tblRegisterList().First();
    order.ShareholderRefreshRest();
    EXPECT_EQ(BalanceCodes(order), QStringLiteral("SEC1"));
    order.AddRestFromDBF(QStringLiteral("SEC3"), QString(), QDate(), QString(), QString());
    order.ShareholderRefreshRest();
    EXPECT_EQ(BalanceCodes(order), QStringLiteral("SEC1,SEC2,SEC3"));
}

// The names follow every rest posted; a corporate action's own list without
// rests names the securities of the corporate action's rests.
TEST_F(RestsFromOrder62, TheNamesOfTheRestsSecurities)
{
    TDBOrder62 order(AddDocument(QStringLiteral("ORDER")));
    EXPECT_EQ(order.GetSecurityName(QStringLiteral("SEC1")), QString());
    order.AddRestFromDBF(QStringLiteral("SEC1"), QString(), QDate(), QString(), QString());
    TKVBADOClientDataSet& rests = order.tblOrderRest();
    rests.Edit();
    rests.FieldByName(QStringLiteral("short_name")).SetValue(QStringLiteral("Первая"));
    rests.Post();
    EXPECT_EQ(order.GetSecurityName(QStringLiteral("sec1")), QStringLiteral("Первая"));

    const int action = AddCorpAction(QStringLiteral("SN-1"));
    const int rest = AddRest(action, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("SEC7"),
                             QStringLiteral("1"));
    Exec(QStringLiteral("update ol_corp_action_rests set short_name = 'Седьмая' where ol_carest_id = %1").arg(rest));
    TDBOrder62 own(CorpActionDoc(action));
    EXPECT_EQ(own.GetSecurityName(QStringLiteral("SEC7")), QStringLiteral("Седьмая"));
    EXPECT_EQ(own.GetSecurityName(QStringLiteral("SEC1")), QString());
}

} // namespace
