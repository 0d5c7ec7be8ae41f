// Owners of the directory of owners copied into an owner list: the kind of
// requisites the list takes, what a change list takes, the one currency
// requisite row, fields the format leaves out, the payee's INN and the
// protocol of what the directory lacks.
#include "DirectoryExchangeSupport.h"

#include "core/Exceptions.h"
#include "core/data/DataSetClone.h"
#include "documents/codes/BankPropUtil.h"
#include "editing/LogViewer.h"

namespace {

// The tests put an owner into the directory and a shareholder into an order 62, open the order as
// a TDBOrder62, move to the shareholder and copy. Results are read from the in-memory row, from
// the flags the call returns, from the action log, or, after UpdateChange, from the database. Rows
// inserted by SQL are in place before the order is opened, and a copy works on the current
// shareholder, so GoTo comes before it.
class DBOrder62FromDirectory : public DirectoryExchangeTest
{
protected:
    // A document whose transit version makes it a REESTR08 list.
    void MakeTransit(int docId)
    {
        Exec(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, delivery_timed_out) "
                            "values (%1, 'Y', 'N', 'N', 'N')")
                 .arg(docId));
    }
};

TEST_F(DBOrder62FromDirectory, TheRequisiteKindFollowsTheDocumentsCurrencyAndAREESTR08ListIsAlwaysRuble)
{
    // An empty code, RUB and RUR all mean ruble requisites, and the code is returned as stored.
    // The transit row overrides the document: the same USD gives currency requisites without it,
    // but ruble requisites and the code RUB with it.
    const struct
    {
        const char* currency;
        bool transit;
        TBankPropType kind;
        const char* code;
    } cases[] = {
        {"", false, bptRuble, ""},          {"RUB", false, bptRuble, "RUB"},      {"RUR", false, bptRuble, "RUR"},
        {"USD", false, bptCurrency, "USD"}, {"USD", true, bptRuble, "RUB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        const int docId = AddOrder62(QLatin1String(c.currency));
        if (c.transit)
            MakeTransit(docId);
        TDBOrder62 order(docId);
        EXPECT_EQ(order.BankPropType(), c.kind);
        EXPECT_EQ(order.CurrencyCode(), QLatin1String(c.code));
    }
}

TEST_F(DBOrder62FromDirectory, ACurrencyCheckFailsOnlyForACurrencyListWhoseRequisitesNameAnotherCurrency)
{
    // A ruble list passes even with EUR requisites because nothing is compared there. For a USD
    // list, EUR fails, USD passes, and requisites that name no currency pass too.
    const struct
    {
        const char* document;
        const char* requisites;
        bool passes;
    } cases[] = {{"RUB", "EUR", true}, {"USD", "EUR", false}, {"USD", "USD", true}, {"USD", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document) + "/" + c.requisites);
        const int docId = AddOrder62(QLatin1String(c.document));
        const int holder = AddShareholder(AddList(docId), QStringLiteral("C1"));
        // An empty string in the case table is written as null, so the last case tests a requisite
        // row that exists but has no currency.
        Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_id, person_type, proper_cod, prop_curr, "
                            "currency_c) values (%1, %2, 'O2', '', 'C', %3)")
                 .arg(NextId(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id")))
                 .arg(holder)
                 .arg(*c.requisites ? Quoted(QLatin1String(c.requisites)) : QStringLiteral("null")));
        TDBOrder62 order(docId);
        EXPECT_EQ(order.CheckCurrencyCode(), c.passes);
    }
}

TEST_F(DBOrder62FromDirectory, AChangeListTakesOnlyThePartsTheShareholderAsksForButStillReportsTheAccount)
{
    const int owner = AddDirOwner(QStringLiteral("C1"));
    AddDirBankProp(owner, BankPropTypeToCode(bptRuble), QString(), QStringLiteral("01"), QStringLiteral("A1"));
    const int docId = AddOrder62();
    // Both shareholders ask for the same thing: requisites yes, questionnaire no. The difference
    // in outcome therefore comes from the list they are in.
    const QStringList asks{QStringLiteral("change_anket='N'"), QStringLiteral("change_bank_prop='Y'")};
    const int changed = AddShareholder(AddList(docId, QStringLiteral("CHN")), QStringLiteral("C1"), asks);
    const int added = AddShareholder(AddList(docId), QStringLiteral("C1"), asks);
    TDBOrder62 order(docId);
    // In the CHN list the refusal is honoured and the holder's own name stays. In the other list
    // the two marks have no effect and the directory's name replaces it.
    const struct
    {
        int holder;
        const char* name;
    } cases[] = {{changed, "Держатель"}, {added, "Клиент из справочника"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GoTo(order, c.holder);
        // The flags start false, so a true must have been set by the call. The second one comes
        // back true for the CHN shareholder as well, although that row's name was not replaced; a
        // caller cannot read it as "the name was copied".
        bool same = false;
        bool anketa = false;
        bool account = false;
        order.CopyOnePersonIntoDocumentAndUpdateAccounts(QStringLiteral("C1"), same, anketa, account);
        EXPECT_TRUE(same);
        EXPECT_TRUE(anketa);
        EXPECT_TRUE(account);
        EXPECT_EQ(HolderText(order, "name"), QString::fromUtf8(c.name));
        EXPECT_EQ(HolderText(order, "pay_account_code"), QStringLiteral("40702810"));
        EXPECT_EQ(HolderText(order, "bank_name"), QStringLiteral("Банк"));
    }
    // Saved, the copy reads back as it was made.
    order.UpdateChange();
    // The order stands on the other shareholder when it is saved, so this also shows that
    // UpdateChange writes rows besides the current one. The directory's account sits beside the
    // holder's own name.
    EXPECT_EQ(Scalar(QStringLiteral("select name || '/' || pay_account_code from ol_shareholders where "
                                    "ol_shareholder_id = %1")
                         .arg(changed))
                  .toString(),
              QStringLiteral("Держатель/40702810"));
}

TEST_F(DBOrder62FromDirectory, ACurrencyCopyLeavesExactlyOneRequisiteRowFilledOrEmpty)
{
    // The document is in USD in both cases. A directory entry in USD fills the row; one in EUR
    // does not fit, and the expected bank name is empty.
    const struct
    {
        const char* directoryCurrency;
        const char* bankName;
    } cases[] = {{"USD", "Bank USD"}, {"EUR", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directoryCurrency);
        // The client code contains the currency, so the two cases have separate directory owners
        // and the second cannot pick up the first one's requisites.
        const QString code = QStringLiteral("CUR-") + QLatin1String(c.directoryCurrency);
        const int owner = AddDirOwner(code);
        AddDirBankProp(owner, BankPropTypeToCode(bptCurrency), QLatin1String(c.directoryCurrency),
                       QStringLiteral("01"), QStringLiteral("A1"), QStringLiteral("Bank ") + QLatin1String(c.directoryCurrency));
        const int docId = AddOrder62(QStringLiteral("USD"));
        const int holder = AddShareholder(AddList(docId), code, {QStringLiteral("authorization_info='old'")});
        // Two rows are seeded so that the copy has to bring them down to one, whether or not it
        // finds anything to fill it with.
        for (const char* name : {"first", "second"})
            Exec(QStringLiteral("insert into bank_props (bank_prop_id, person_id, person_type, proper_cod, prop_curr, "
                                "currency_c, bank_name) values (%1, %2, 'O2', '', 'C', 'USD', '%3')")
                     .arg(NextId(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id")))
                     .arg(holder)
                     .arg(QLatin1String(name)));
        TDBOrder62 order(docId);
        GoTo(order, holder);
        order.CopyOnePersonIntoDocumentAndUpdateAccounts(code);
        order.UpdateChange();
        // Count, bank name and kind are read as one text: "1:Bank USD:C" for the first case and
        // "1::C" for the second. The coalesce is needed because a null bank name would otherwise
        // make the joined text null. The C shows that the emptied row is still a currency row.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) || ':' || coalesce(max(bank_name), '') || ':' || "
                                        "max(prop_curr) from bank_props where person_type = 'O2' and person_id = %1")
                             .arg(holder))
                      .toString(),
                  QStringLiteral("1:%1:C").arg(QLatin1String(c.bankName)));
    }
}

TEST_F(DBOrder62FromDirectory, AFieldTheFormatLeavesOutIsEmptiedThoughTheDirectoryHasIt)
{
    // The directory's reg_address would go to the list's address field. The shareholder starts
    // with a different address, so keeping the old value, copying the new one and emptying the
    // field are three distinguishable outcomes.
    AddDirOwner(QStringLiteral("C1"), QStringLiteral("01"), QStringLiteral("A1"),
                {QStringLiteral("reg_address='Москва'"), QStringLiteral("okpo='123'")});
    const int docId = AddOrder62();
    const int holder = AddShareholder(AddList(docId), QStringLiteral("C1"), {QStringLiteral("address='Тверь'")});
    // The rule is a local object and stays in force for both copies below, up to the end of the
    // test.
    const FixedDisabledFields rule({QStringLiteral("address")});
    TDBOrder62 order(docId);
    GoTo(order, holder);
    // True means that something in the row changed: the address went from a value to null and okpo
    // was filled.
    EXPECT_TRUE(order.CopyAnketFromDirectory(QStringLiteral("C1")));
    EXPECT_TRUE(order.tblShareholders().FieldByName(QStringLiteral("address")).IsNull());
    EXPECT_EQ(HolderText(order, "okpo"), QStringLiteral("123"));
    // Nothing left to take: the emptied field counts as no change.
    EXPECT_FALSE(order.CopyAnketFromDirectory(QStringLiteral("C1")));
    // A client the directory does not know gives the same false as a copy that changes nothing, so
    // the result alone cannot tell the two apart.
    EXPECT_FALSE(order.CopyAnketFromDirectory(QStringLiteral("NOBODY")));
}

TEST_F(DBOrder62FromDirectory, TheAdditionalInformationIsTakenUnlessTheFormatLeavesItOut)
{
    AddDirOwner(QStringLiteral("C1"), QStringLiteral("01"), QStringLiteral("A1"), {QStringLiteral("add_info='из справочника'")});
    const int docId = AddOrder62();
    const int holder = AddShareholder(AddList(docId), QStringLiteral("C1"), {QStringLiteral("add_info='своя'")});
    TDBOrder62 order(docId);
    GoTo(order, holder);
    // Starts at the opposite of the expected answer, so the call has to write the flag itself.
    bool disabled = true;
    order.CopyAddInfoFromDirectory(QStringLiteral("C1"), disabled);
    EXPECT_FALSE(disabled);
    EXPECT_EQ(HolderText(order, "add_info"), QStringLiteral("из справочника"));
    // The order was opened before this rule existed, yet the next call obeys it: disabled fields
    // are looked up when copying, not remembered from the opening. The value just taken from the
    // directory must then be emptied, not left in place.
    const FixedDisabledFields rule({QStringLiteral("add_info")});
    order.CopyAddInfoFromDirectory(QStringLiteral("C1"), disabled);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(order.tblShareholders().FieldByName(QStringLiteral("add_info")).IsNull());
}

TEST_F(DBOrder62FromDirectory, ThePayeesINNMustBeTheOwnersOnlyForIncomePaidToOwnersThemselves)
{
    // The shareholder's own INN is 7701 throughout. With kinds 2 and 3 and N, a payee 7702 fails
    // and 7701 passes. An empty payee INN passes, and so does 7702 when the kind is 1 or the
    // second mark is Y, since no comparison is made then.
    const struct
    {
        const char* kind;
        const char* throughNominee;
        const char* payInn;
        bool equal;
    } cases[] = {
        {"2", "N", "7701", true}, {"2", "N", "7702", false}, {"3", "N", "7702", false},
        {"2", "N", "", true},     {"1", "N", "7702", true},  {"2", "Y", "7702", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.throughNominee + c.payInn);
        // A new corporate action, notification and order are made per case, so the kind and mark
        // of an earlier case cannot be found by a later one.
        const int action = AddCorpAction(QStringLiteral("REF-INN"));
        const int advice = AddDocument(QStringLiteral("ADVICE"));
        Exec(QStringLiteral("insert into ol_advice (doc_id, corp_action_id, report_id, corp_add_t, transf_pro) "
                            "values (%1, %2, 1, '%3', '%4')")
                 .arg(advice)
                 .arg(action)
                 .arg(QLatin1String(c.kind), QLatin1String(c.throughNominee)));
        const int docId = AddOrder62();
        // The order is created without a corporate action; this update ties it to the one whose
        // notification was just written.
        Exec(QStringLiteral("update ol_order62 set corp_action_id = %1 where doc_id = %2").arg(action).arg(docId));
        AddShareholder(AddList(docId), QStringLiteral("C1"),
                       {QStringLiteral("inn='7701'"), QStringLiteral("pay_inn=") + Quoted(QLatin1String(c.payInn))});
        TDBOrder62 order(docId);
        // Without this the test could pass for the wrong reason: an order with no corporate action
        // answers true whatever the INNs are.
        ASSERT_TRUE(order.ThereIsCorpAction());
        EXPECT_EQ(order.CheckInnIsEqual(), c.equal);
    }
}

TEST_F(DBOrder62FromDirectory, ACorporateActionWithoutAdviceRaisesOnTheFirstINNCheck)
{
    const int action = AddCorpAction(QStringLiteral("REF-NONE"));
    const int docId = AddOrder62();
    Exec(QStringLiteral("update ol_order62 set corp_action_id = %1 where doc_id = %2").arg(action).arg(docId));
    AddShareholder(AddList(docId), QStringLiteral("C1"));
    // Opening the order lies outside the try block on purpose of the check: a missing notification
    // must not stop the order from opening, only the INN check raises.
    TDBOrder62 order(docId);
    try {
        order.CheckInnIsEqual();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдено уведомление о корпоративном действии."));
    }
    // Without a corporate action there is nothing to compare.
    TDBOrder62 plain(AddOrder62());
    EXPECT_TRUE(plain.CheckInnIsEqual());
}

TEST_F(DBOrder62FromDirectory, TheProtocolNamesAClientOrAnAccountTheDirectoryLacks)
{
    // The directory knows C1 but with account OTHER, while the shareholder's account is A1 of type
    // 01. So the client is found and its account is not, which gives the second message and not
    // the first.
    AddDirOwner(QStringLiteral("C1"), QStringLiteral("01"), QStringLiteral("OTHER"));
    const int docId = AddOrder62(QString(), QStringLiteral("62-7"));
    const int list = AddList(docId);
    const int missing = AddShareholder(list, QStringLiteral("NOBODY"));
    const int noAccount = AddShareholder(list, QStringLiteral("C1"));
    TDBOrder62 order(docId);
    const struct
    {
        int holder;
        const char* line;
    } cases[] = {
        {missing, "[Ошибка] Поручение № 62-7: Указанный в клиент NOBODY отсутствует в справочнике"},
        {noAccount, "[Ошибка] Поручение № 62-7: Указанный в поручении номер счета A1 тип счета 01 для клиента C1 "
                    "отсутствует в справочнике"},
    };
    for (const auto& c : cases) {
        GoTo(order, c.holder);
        // An older line is put in so that the exact comparison below shows that copying a single
        // shareholder starts the log afresh.
        AddToActionLog(QStringLiteral("earlier"));
        // No client code is passed: it is taken from the shareholder the order stands on, so GoTo
        // decides which message appears.
        order.CopyOnePersonIntoDocumentAndUpdateAccountsWithBugMessage();
        EXPECT_EQ(GetActionLogLines(), QStringList{QString::fromUtf8(c.line)});
    }
    // The directory's changed clients: the lines of every shareholder stay,
    // and the user's position is kept.
    ClearActionLog();
    // The position is set to the second shareholder, which makes a move during the walk over both
    // clients visible if it is not undone.
    GoTo(order, noAccount);
    order.CopyOwnerListDirectoryIntoDocumentAndUpdateAccounts({QStringLiteral("NOBODY"), QStringLiteral("C1")});
    // One line per client, NOBODY and C1. Clearing the log for each shareholder, as the single
    // copy does, would leave 1 here.
    EXPECT_EQ(GetActionLogLines().size(), 2);
    EXPECT_EQ(order.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger(), noAccount);
    // The log is reached through free functions, not through the order, so its lines would outlive
    // this test if they were not removed.
    ClearActionLog();
}

} // namespace
