// The dialogs that put an owner into an owner list: what the dialog taking
// an owner from the directory of owners and the one taking him from a
// registered list check and write, on lists made in the database.
#include "DirectoryExchangeSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/FrameBaseTypeF.h"
#include "ownerlists/editor/AccountTypeCollection.h"
#include "ownerlists/editor/BaseClientDialog.h"
#include "ownerlists/editor/ClientChoiceRules.h"
#include "ownerlists/editor/DirectorySwitches.h"
#include "ownerlists/editor/SelectFrom4RESTR08List.h"
#include "ownerlists/editor/SelectFromDirectory.h"
#include "ownerlists/editor/SelectFromRegisteredList.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/model/Order62Sets.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <utility>
#include <memory>

namespace {

// The caption of the "ADD" folder as it appears inside the expected messages.
const QString kAddCaption = QStringLiteral("Дораскрытие нераскрытого остатка");

// A test builds its lists in the database with the Add helpers, chooses the destination, corporate
// action or issuer if it needs one, and then calls Open, which makes the document current and
// stands it on one holder. The dialogs and check functions work from that position.
class ClientChoice : public DirectoryExchangeTest
{
protected:
    void SetUp() override
    {
        DirectoryExchangeTest::SetUp();
        // A skip or a fatal failure in the base class does not stop this method by itself. Without
        // the return, rows would be added to a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The recorder takes over the messages for the whole test, so no dialog can open a message
        // window.
        m_scoped = std::make_unique<ScopedMessageService>(Messages);
        m_doc = AddOrder62();
    }

    void TearDown() override
    {
        // The order is taken down before the header table, whose bare pointer it was given in
        // Open, and the base class comes last. The current-order pointer is unset first because it
        // does not own the order.
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
        m_header.reset();
        m_scoped.reset();
        DirectoryExchangeTest::TearDown();
    }

public:
    using DirectoryExchangeTest::AddDirOwner;
    using DirectoryExchangeTest::AddList;
    using DirectoryExchangeTest::AddShareholder;

    // A balance of the holder with its total and rows of that category
    // (BLK or FRZ) of the quantities given.
    void AddBalance(int holder, int total, const char* category, std::initializer_list<int> quantities)
    {
        const int balance = NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id"));
        Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, "
                            "proprietary_security_code, total_quantity) values (%1, %2, 'SEC1', %3)")
                 .arg(balance)
                 .arg(holder)
                 .arg(total));
        // One blocked row for each quantity. An empty list leaves a balance with a total and
        // nothing blocked, which is what the test of another client uses.
        for (int quantity : quantities)
            Exec(QStringLiteral("insert into ol_blocked (ol_blocked_id, ol_sec_balance_id, blocked_category, "
                                "blocked_quantity) values (%1, %2, '%3', %4)")
                     .arg(NextId(QStringLiteral("ol_blocked"), QStringLiteral("ol_blocked_id")))
                     .arg(balance)
                     .arg(QLatin1String(category))
                     .arg(quantity));
    }

    // The corporate action whose registered list holds these owners (code, account).
    void RegisterOwners(const QList<QPair<QString, QString>>& owners)
    {
        // Only remembered here; Open hands it to the document, so owners have to be registered
        // before the document is opened.
        m_corpAction = AddCorpAction(QStringLiteral("CA1"));
        // The list hangs on the corporate action's own document and not on m_doc, which is what
        // makes its owners registered ones.
        const int list = AddList(CorpActionDoc(m_corpAction));
        for (const auto& [code, account] : owners)
            AddShareholder(list, code, {QStringLiteral("account_code=") + Quoted(account)});
    }

    // The document opened as the current owner list, standing on the holder.
    TDBOrder62& Open(int holder)
    {
        m_order = std::make_unique<TDBOrder62>(m_doc);
        m_order->SetDestination(m_destination);
        // Zero means that the test made no corporate action, and the document is then left without
        // one.
        if (m_corpAction > 0)
            m_order->SetCorpActionId(m_corpAction);
        // The order gets a bare pointer, and the table stays owned by the fixture. SetIssuer
        // therefore has to come before Open.
        if (m_header)
            m_order->SettblOrder62(m_header.get());
        SetCurrentDBOrder62(m_order.get());
        // The checks look at the current holder, so the position is as much a part of the test's
        // input as the rows.
        GoTo(*m_order, holder);
        return *m_order;
    }

    void SetIssuer(const QString& issuerCode)
    {
        // A table in memory with one column and one row, since the issuer's code is the only thing
        // these tests need from the order's header.
        m_header = std::make_unique<TKVBClientDataSet>();
        TFieldDef issuer;
        issuer.name = QStringLiteral("issuer_code");
        issuer.type = ftString;
        issuer.size = 12;
        m_header->FieldDefs().push_back(issuer);
        m_header->CreateDataSet();
        m_header->Append();
        m_header->FieldByName(QStringLiteral("issuer_code")).SetValue(issuerCode);
        m_header->Post();
    }

    // Keeps the order of the issues, so comparing the texts also checks which one comes first.
    static QStringList Texts(const QList<TClientIssue>& issues)
    {
        QStringList texts;
        for (const TClientIssue& issue : issues)
            texts << issue.text;
        return texts;
    }

    RecordingMessageService Messages;
    int m_doc = 0;
    int m_corpAction = 0;
    // A change of a registered list is the usual case here; o62dNew turns off the comparison with
    // registered owners.
    TO62Destination m_destination = o62dChange;
    std::unique_ptr<TKVBClientDataSet> m_header;
    std::unique_ptr<TDBOrder62> m_order;

private:
    // Held by pointer so that SetUp can install it after the base class and TearDown can end it
    // before the base class.
    std::unique_ptr<ScopedMessageService> m_scoped;
};

// One list and what the dialog says about it. The texts in expected are compared in order, and an
// empty list means no issue at all.
struct TDirectoryCase
{
    // Goes into the trace, so a failure names its case.
    const char* name;
    // Makes the lists; answers the holder the dialog stands on.
    std::function<int(ClientChoice&)> build;
    QStringList expected;
    // An issue need not fail the check: with expected texts and passes set, the case is about
    // advice only.
    bool passes = false;  // advices only
    // The page the dialog would open for the first issue; -1 stands for an issue that names none.
    int pageIndex = -1;   // of the first issue
};

// Runs the rules behind the dialog without making the dialog, on a document opened for each case.
class DirectoryChoiceChecks : public ClientChoice
{
public:
    void Run(const TDirectoryCase& c)
    {
        SCOPED_TRACE(c.name);
        // The lists are built before Open, because a case may also set the corporate action, the
        // destination or the issuer, which Open reads.
        const int holder = c.build(*this);
        TDBOrder62& doc = Open(holder);
        TDirectoryCheckState state;
        // Runs as if the dialog were on the screen; a hidden one leaves out some rules, such as
        // the one on the currency.
        state.visible = true;
        const QList<TClientIssue> issues = DirectoryChoiceIssues(doc, state);
        // Joined into one string, so that a failure prints both sets of texts side by side.
        EXPECT_EQ(Texts(issues).join(QLatin1Char('|')).toStdString(), c.expected.join(QLatin1Char('|')).toStdString());
        bool passed = true;
        // Passes only if none of the issues fails the check; any number of advices leaves it true.
        for (const TClientIssue& issue : issues)
            passed = passed && !issue.failsCheck;
        EXPECT_EQ(passed, c.passes);
        // The page is compared only when there is an issue to take it from.
        if (!issues.isEmpty())
            EXPECT_EQ(issues.first().pageIndex, c.pageIndex);
    }

};

TEST_F(DirectoryChoiceChecks, EachRuleOfTheDirectoryDialogOnItsOwnList)
{
    // The blank at the end belongs to the message, and the comparison is exact.
    const QString registered = QStringLiteral("Владелец уже включен в зарегистрированный в КВБ список. ");
    const QString advice30231 = QStringLiteral(
        "При переводе денежных средств на корреспондентский счет зарубежного банка надо использовать способ выплаты 6");
    const TDirectoryCase cases[] = {
        {"one owner in the list: nothing to say",
         [](ClientChoice& s) { return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1")); },
         {}, true},
        {"the same owner twice in the ADD folder",
         [](ClientChoice& s) {
             // Both rows take the helper's default account, so code and account agree and the
             // owner is there twice.
             const int list = s.AddList(s.m_doc);
             s.AddShareholder(list, QStringLiteral("R1"));
             return s.AddShareholder(list, QStringLiteral("R1"));
         },
         {QStringLiteral("Владелец неоднократно указан в папке \"%1\"").arg(kAddCaption)}},
        {"the same code on another account is another owner",
         [](ClientChoice& s) {
             // An owner is a code together with an account: "R1" on "A2" and "R1" on the default
             // account do not clash.
             const int list = s.AddList(s.m_doc);
             s.AddShareholder(list, QStringLiteral("R1"), {QStringLiteral("account_code='A2'")});
             return s.AddShareholder(list, QStringLiteral("R1"));
         },
         {}, true},
        {"the same owner in the ADD and the REP folders",
         [](ClientChoice& s) {
             // The "REP" row is made first and the "ADD" one returned, so the dialog stands on the
             // "ADD" row and finds the other in a different folder.
             s.AddShareholder(s.AddList(s.m_doc, QStringLiteral("REP")), QStringLiteral("R1"));
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"));
         },
         {QStringLiteral("Владелец включен в папки \"%1\" и \"Замена\"").arg(kAddCaption)}},
        {"an owner the corporate action has registered",
         [](ClientChoice& s) {
             s.RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}});
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"));
         },
         {registered}},
        {"registered, but the list is a new one",
         [](ClientChoice& s) {
             // The same owner as in the case before, but a new list replaces nothing, so being
             // registered is no obstacle.
             s.m_destination = o62dNew;
             s.RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}});
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"));
         },
         {}, true},
        {"a type-02 owner replaced by himself in his REP list",
         [](ClientChoice& s) {
             // The list holds the owner twice, once to be removed ("DEL") and once to be put in.
             // For account type 02 that pair is accepted although the owner is registered.
             s.RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}});
             const int list = s.AddList(s.m_doc, QStringLiteral("REP"));
             s.AddShareholder(list, QStringLiteral("R1"), {QStringLiteral("account_type='02'")}, QStringLiteral("DEL"));
             return s.AddShareholder(list, QStringLiteral("R1"), {QStringLiteral("account_type='02'")});
         },
         {}, true},
        {"a type-01 owner replaced by himself is still registered",
         [](ClientChoice& s) {
             // The same pair with the default type: here the row to be removed does not excuse the
             // registered owner. The two cases differ in account_type alone.
             s.RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}});
             const int list = s.AddList(s.m_doc, QStringLiteral("REP"));
             s.AddShareholder(list, QStringLiteral("R1"), {}, QStringLiteral("DEL"));
             return s.AddShareholder(list, QStringLiteral("R1"));
         },
         {registered}},
        {"securities in delivery over the owner's total",
         [](ClientChoice& s) {
             const int holder = s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"));
             // Each row is within the total of 5, but 3 + 3 = 6 is over it, so the rule has to add
             // them up.
             s.AddBalance(holder, 5, "FRZ", {3, 3});
             return holder;
         },
         {QStringLiteral("Суммарное количество ценных бумаг в поставке превышает количество, указанное у владельца по "
                         "данной ценной бумаге")},
         false, kChoicePage},
        {"encumbered securities over the owner's total",
         [](ClientChoice& s) {
             const int holder = s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"));
             s.AddBalance(holder, 5, "BLK", {6});
             return holder;
         },
         {QStringLiteral("Суммарное количество обремененных ценных бумаг превышает количество, указанное у владельца "
                         "по данной ценной бумаге")},
         false, kChoicePage},
        {"encumbered exactly the total",
         [](ClientChoice& s) {
             const int holder = s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"));
             // 2 + 3 = 5 equals the total, and only more than the total is an error.
             s.AddBalance(holder, 5, "BLK", {2, 3});
             return holder;
         },
         {}, true},
        {"a correspondent account with pay type 1",
         [](ClientChoice& s) {
             // The account begins with 30231 and the way of payment is 1, so the advice to use 6
             // appears. It does not fail the check, and the next case shows that 6 silences it.
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"),
                                     {QStringLiteral("pay_account_code='30231810000000000001'"),
                                      QStringLiteral("zq_pay_type='1'")});
         },
         {advice30231}, true},
        {"a correspondent account with pay type 6",
         [](ClientChoice& s) {
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"),
                                     {QStringLiteral("pay_account_code='30231810000000000001'"),
                                      QStringLiteral("zq_pay_type='6'")});
         },
         {}, true},
        {"an account the paying agent advises against for its issuer",
         [](ClientChoice& s) {
             // The variable holds issuer codes separated by semicolons. "ISS1" is among them and
             // is also the order's issuer, so the advice on account 40818 applies; the next case
             // leaves it out of the variable and gets none.
             SetControlVar(QStringLiteral("H42"), QStringLiteral("EMIT_CODE"), QStringLiteral("MC0081700000;ISS1"));
             s.SetIssuer(QStringLiteral("ISS1"));
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"),
                                     {QStringLiteral("pay_account_code='40818810000000000001'")});
         },
         {QStringLiteral("Используется не рекомендуемый платежным агентом счет 40818 для получения дохода. Возможен "
                         "отказ в выплате по данным реквизитам.")},
         true},
        {"the same account for an issuer the agent does not name",
         [](ClientChoice& s) {
             SetControlVar(QStringLiteral("H42"), QStringLiteral("EMIT_CODE"), QStringLiteral("MC0081700000"));
             s.SetIssuer(QStringLiteral("ISS1"));
             return s.AddShareholder(s.AddList(s.m_doc), QStringLiteral("R1"),
                                     {QStringLiteral("pay_account_code='40818810000000000001'")});
         },
         {}, true},
    };
    // The rows are deleted from the innermost table outwards, and the corporate action,
    // destination and issuer go back to their defaults, because a case sets only those it needs.
    for (const TDirectoryCase& c : cases) {
        // Every case on a list of its own.
        Exec(QStringLiteral("delete from ol_blocked; delete from ol_sec_balances; delete from ol_shareholders; "
                            "delete from ol_register_list"));
        m_corpAction = 0;
        m_destination = o62dChange;
        m_header.reset();
        Run(c);
    }
}

TEST_F(DirectoryChoiceChecks, ACurrencyOtherThanTheOrdersIsShownOnTheBankPage)
{
    // The order is set to USD and the owner's bank details below to EUR. The details are tied to
    // the holder through person_id and the type "O2".
    Exec(QStringLiteral("update ol_order62 set currency_code = 'USD' where doc_id = %1").arg(m_doc));
    const int holder = AddShareholder(AddList(m_doc), QStringLiteral("R1"));
    Exec(QStringLiteral("insert into bank_props (bank_prop_id, proper_cod, person_id, person_type, currency_c) values "
                        "(%1, 'P1', %2, 'O2', 'EUR')")
             .arg(NextId(QStringLiteral("bank_props"), QStringLiteral("bank_prop_id")))
             .arg(holder));
    TDBOrder62& doc = Open(holder);
    TDirectoryCheckState state;
    state.visible = true;
    const QList<TClientIssue> issues = DirectoryChoiceIssues(doc, state);
    // Exactly one issue is demanded before its text and page are read, so the test cannot reach
    // into an empty list.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues.first().text.toStdString(),
              "Валюта банковских реквизитов владельца (EUR, код владельца: R1) не соответствует валюте КД (USD)");
    EXPECT_EQ(issues.first().pageIndex, kBankPage);
    // The hidden check of the whole list leaves the currency to the editor.
    state.visible = false;
    EXPECT_TRUE(DirectoryChoiceIssues(doc, state).isEmpty());
}

// The function only puts texts together, so no database or dialog is needed. Its lines come in the
// order client, type, account, choice, separated by line breaks.
TEST(DirectoryChoiceValidity, TheRequiredFieldsAndTheChoiceOfAChange)
{
    const QString client = RequiredFieldMessage(QStringLiteral("Код клиента"));
    const QString type = RequiredFieldMessage(QStringLiteral("Тип счета депо"));
    const QString account = RequiredFieldMessage(QStringLiteral("Номер счета депо"));
    const QString choose = QStringLiteral(
        "Необходимо выбрать тип изменений реквизитов владельца, нажав на кнопки \"Из справочника\"/\"Изменить\"");
    const struct
    {
        const char* name;
        // Empty or blank values count as not filled, as the case with " " for the type shows.
        QString clientCode, accountType, accountCode;
        // The account is demanded only with accountRequired. The demand to choose appears when
        // changePart is set and anyChanged is not.
        bool accountRequired, changePart, anyChanged;
        QString expected;
    } cases[] = {
        {"all filled", "C1", "01", "A1", true, false, false, {}},
        {"nothing filled", "", "", "", true, false, false, client + "\n" + type + "\n" + account},
        {"a read-only account is not required", "C1", "01", "", false, false, false, {}},
        {"a change that keeps everything", "C1", "01", "A1", true, true, false, choose},
        {"a change of one part", "C1", "01", "A1", true, true, true, {}},
        {"a change without a type", "C1", " ", "A1", true, true, false, type + "\n" + choose},
    };
    // For example, "C1", " ", "A1" with changePart and nothing changed gives the line on the type
    // and then the one on the choice: a missing field does not hold back the second demand.
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryChoiceValidText(QString(), c.clientCode, c.accountType, c.accountCode, c.accountRequired,
                                           c.changePart, c.anyChanged)
                      .toStdString(),
                  c.expected.toStdString())
            << c.name;
}

TEST_F(ClientChoice, TheDialogWritesTheChosenOwnerWithACodeMadeUniqueByTheRow)
{
    // The directory owner takes the helper's defaults, one account "A1" of type "01", which the
    // dialog is expected to propose.
    AddDirOwner(QStringLiteral("C1"));
    // Code, account and type are all left empty in the row, so what the dialog shows later can
    // only come from the directory.
    const int holder = AddShareholder(AddList(m_doc), QString(), {QStringLiteral("account_code=null"),
                                                                  QStringLiteral("account_type=null")});
    TDBOrder62& doc = Open(holder);
    // The second argument is false for a dialog that is to be used and true for one made only to
    // check, as in the test of hidden checkers.
    TfrmO62SelectFromDirectory dialog(cdtChangeAllData, false);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Включение клиента в список");
    EXPECT_TRUE(dialog.gbChange->isHidden());
    dialog.edClientCode->SetText(QStringLiteral("C1"));
    // Called by hand after the text is set, and it fills in the account and its type as well.
    dialog.ClientCodeChanged();
    // The owner's only account is proposed with its type.
    EXPECT_EQ(dialog.edAccountType->Text().toStdString(), "01");
    EXPECT_EQ(dialog.AccountCode().toStdString(), "A1");
    EXPECT_EQ(dialog.ValidCheck(), QString());
    // Comes after ValidCheck has found nothing to object to; the account and codes are read from
    // the row after this call.
    dialog.FixChanges();
    EXPECT_EQ(HolderText(doc, "sh_dtl_code").trimmed().toStdString(), "C1");
    EXPECT_EQ(HolderText(doc, "account_code").trimmed().toStdString(), "A1");
    // The row's key is added to the client's code: holder 15 would get "C1_15", while sh_dtl_code
    // keeps plain "C1". The same client can so stand in several rows under different codes.
    EXPECT_EQ(HolderText(doc, "shareholder_code").trimmed(), QStringLiteral("C1_%1").arg(holder));
    EXPECT_EQ(HolderText(doc, "name").trimmed().toStdString(), "Клиент из справочника");
}

TEST_F(ClientChoice, AnotherClientAfterQuantitiesWarnsAndStillTakesTheNewOwner)
{
    AddDirOwner(QStringLiteral("C2"));
    const int holder = AddShareholder(AddList(m_doc), QStringLiteral("R1"));
    // A balance of 10 with nothing blocked is enough to bring the warning about quantities.
    AddBalance(holder, 10, "BLK", {});
    TDBOrder62& doc = Open(holder);
    TfrmO62SelectFromDirectory dialog(cdtChangeAllData, false);
    dialog.edClientCode->SetText(QStringLiteral("C2"));
    dialog.ClientCodeChanged();
    EXPECT_EQ(Messages.Texts(), QStringList{kCheckQuantityText});
    // FixChanges has not been called, so the name shows that changing the client's code writes the
    // new owner into the row at once, warning or not.
    EXPECT_EQ(HolderText(doc, "name").trimmed().toStdString(), "Клиент из справочника");
}

TEST_F(ClientChoice, ReadOnlyFromTheCorporateActionTheDialogOnlyShowsTheRests)
{
    const int holder = AddShareholder(AddList(m_doc), QStringLiteral("R1"));
    Open(holder);
    // The other mode of the dialog: it has its own title, and ValidCheck wants at least one part
    // of the owner's data chosen for change.
    TfrmO62SelectFromDirectory dialog(cdtChangePartData, false);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Изменение данных клиента");
    // Set before the form is made read-only, the order in which this test fixes the result: no OK
    // button, the first page named for the balances and the switches locked.
    dialog.SetCorpActionViewOnly(true);
    dialog.SetFormReadOnly(true);
    EXPECT_TRUE(dialog.btOk->isHidden());
    EXPECT_EQ(dialog.pgControl->tabText(0).toStdString(), "Остатки");
    EXPECT_TRUE(dialog.windowTitle().endsWith(kReadOnlyCaptionSuffix));
    EXPECT_FALSE(dialog.frmSpbSecurities->isHidden());
    EXPECT_TRUE(dialog.SwitchAnket()->ReadOnly());
    // With every switch kept as registered the change is refused.
    EXPECT_TRUE(dialog.ValidCheck().contains(QStringLiteral("Необходимо выбрать тип изменений")));
}

TEST_F(ClientChoice, AccountsWithApostrophesAreLookedUpAsValues)
{
    const int owner = AddDirOwner(QStringLiteral("Q1"), QStringLiteral("01"), QStringLiteral("A'1"));
    // A second account of the same type, also with an apostrophe, so that the lookup of codes has
    // more than one row to choose from.
    AddDirAccount(owner, QStringLiteral("01"), QStringLiteral("B'2"));
    TAccountTypeCollection accounts;
    accounts.LoadData(QStringLiteral("Q1"));
    TCodeEdit types;
    const TBoundRows typeRows = AccountTypeLookup(accounts);
    // The values travel apart from the SQL text. Pasted into it, the apostrophe in "A'1" would end
    // the literal early and break the statement.
    types.SetBoundLookup(typeRows.sql, typeRows.values);
    types.SetText(QStringLiteral("01"));
    EXPECT_TRUE(types.Find());
    TCodeEdit codes;
    const TBoundRows codeRows = AccountCodeLookup(accounts, QStringLiteral("01"));
    codes.SetBoundLookup(codeRows.sql, codeRows.values);
    // Finds the second account, not the one the owner was made with.
    codes.SetText(QStringLiteral("B'2"));
    EXPECT_TRUE(codes.Find());
    // A type the owner has not gives an empty lookup, not a broken one.
    const TBoundRows none = AccountCodeLookup(accounts, QStringLiteral("03"));
    codes.SetBoundLookup(none.sql, none.values);
    codes.SetText(QStringLiteral("B'2"));
    EXPECT_FALSE(codes.Find());
}

TEST_F(ClientChoice, TheRegisteredListIsRefusedWithoutACorporateActionAndWhenItIsEmpty)
{
    const int holder = AddShareholder(AddList(m_doc, QStringLiteral("DEL")), QStringLiteral("R1"), {}, QStringLiteral("DEL"));
    // No corporate action has been made, so Open leaves the document without one and the list is
    // refused with the first message.
    Open(holder);
    EXPECT_FALSE(ShowRegisteredListForCorpAction());
    EXPECT_EQ(Messages.Texts(), QStringList{kNoCorpActionText});
    // Pins the first letter as the Latin C, which looks the same as the Cyrillic letter, so
    // retyping the text in Cyrillic would fail here.
    EXPECT_TRUE(kEmptyRegisteredListText.startsWith(QLatin1Char('C')));

    // The corporate action now exists but has no registered list. The document is opened again,
    // because only Open passes the action on.
    m_corpAction = AddCorpAction(QStringLiteral("CA1"));
    Open(holder);
    EXPECT_FALSE(ShowRegisteredListForCorpAction());
    // The recorder keeps the first text too, so both are expected, in the order they came.
    EXPECT_EQ(Messages.Texts(), (QStringList{kNoCorpActionText, kEmptyRegisteredListText}));
}

TEST_F(ClientChoice, RegisteredListChecksOnTheirOwnLists)
{
    // Ends in a blank, like the message itself.
    const QString missing = QStringLiteral("Владелец отсутствует в зарегистрированном списке. ");
    const struct
    {
        const char* name;
        const char* folder;         // the current DEL row's list
        const char* otherFolder;    // another DEL row of the same owner ("" none, "same" the same list)
        const char* registeredCode; // the owner of the registered list
        bool visible;
        QString expected;
    } cases[] = {
        {"the owner is registered", "DEL", "", "R1", false, {}},
        {"the owner is missing from the registered list", "DEL", "", "X9", false, missing},
        {"removed twice from one DEL folder, dialog hidden", "DEL", "same", "R1", false,
         QStringLiteral("Владелец неоднократно указан в папке \"Удаление\"")},
        {"twice in one CHN folder, dialog hidden", "CHN", "same", "R1", false, {}},
        {"twice in one CHN folder, dialog shown", "CHN", "same", "R1", true,
         QStringLiteral("Владелец неоднократно указан в папке \"Изменение данных\"")},
        {"twice in one REP folder", "REP", "same", "R1", false,
         QStringLiteral("Владелец неоднократно указан в папке \"Замена\" к удалению из списка")},
        {"in a DEL and a CHN folder", "DEL", "CHN", "R1", false,
         QStringLiteral("Владелец включен в папки \"Удаление\" и \"Изменение данных\"")},
    };
    // Each pass builds its own registered list and folders. The missing owner is simulated by
    // registering "X9" while the folder holds "R1".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from ol_shareholders; delete from ol_register_list"));
        RegisterOwners({{QLatin1String(c.registeredCode), QStringLiteral("A1")}});
        const int list = AddList(m_doc, QLatin1String(c.folder));
        const QString other = QLatin1String(c.otherFolder);
        // "same" puts a second row into the very list the holder goes to; any other name opens a
        // further folder with that row.
        if (other == QLatin1String("same"))
            AddShareholder(list, QStringLiteral("R1"), {}, QStringLiteral("DEL"));
        else if (!other.isEmpty())
            AddShareholder(AddList(m_doc, other), QStringLiteral("R1"), {}, QStringLiteral("DEL"));
        // Added last and returned to Open, so the check always stands on this row and the other
        // one is what it has to find.
        const int holder = AddShareholder(list, QStringLiteral("R1"), {}, QStringLiteral("DEL"));
        TDBOrder62& doc = Open(holder);
        // The flag changes the result only for the pair of rows in one "CHN" folder: hidden, it is
        // not reported, shown, it is. The pairs in "DEL" and "REP" are reported with the dialog
        // hidden.
        EXPECT_EQ(Texts(RegisteredChoiceIssues(doc, doc.CorpActionDB(), c.visible)).join(QLatin1Char('|')).toStdString(),
                  c.expected.toStdString());
    }
}

TEST_F(ClientChoice, TheChosenRegisteredOwnerBecomesTheDelRowWithHisDetails)
{
    RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}, {QStringLiteral("R2"), QStringLiteral("A2")}});
    // The key of the registered row is needed to hang a balance on it, and that balance is what
    // must follow the owner into the document.
    const int registeredR2 = Scalar(QStringLiteral("select ol_shareholder_id from ol_shareholders where sh_dtl_code = 'R2'"))
                                 .toInt();
    Exec(QStringLiteral("insert into ol_sec_balances (ol_sec_balance_id, ol_shareholder_id, proprietary_security_code, "
                        "total_quantity) values (%1, %2, 'SEC7', 7)")
             .arg(NextId(QStringLiteral("ol_sec_balances"), QStringLiteral("ol_sec_balance_id")))
             .arg(registeredR2));
    // The row to be filled has an empty code and stands in a "DEL" folder.
    const int holder = AddShareholder(AddList(m_doc, QStringLiteral("DEL")), QString(), {}, QStringLiteral("DEL"));
    TDBOrder62& doc = Open(holder);
    TfrmO62SelectFromRegisteredList dialog(nullptr, false, -1, QString());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Зарегистрированный в КВБ список");
    // Everything after this depends on the dialog having rows, so an empty list ends the test.
    ASSERT_FALSE(dialog.frmOlShareholderTable->ListIsEmpty());
    const auto& columns = TOlShareholderColumns::Columns();
    // A column has the same index in Columns() and in the grid, which is how the caption leads to
    // the column to be looked at.
    for (int i = 0; i < columns.size(); ++i)
        if (QLatin1String(columns.at(i).caption) == QLatin1String("Операция"))
            EXPECT_TRUE(dialog.frmOlShareholderTable->grid->isColumnHidden(i));
    // FixChanges takes the row the table stands on, so the position is the user's choice. "R2" is
    // the second of the two registered owners.
    ASSERT_TRUE(dialog.frmOlShareholderTable->Tbl()->Locate(QStringLiteral("sh_dtl_code"), QStringLiteral("R2")));
    dialog.FixChanges();
    EXPECT_EQ(HolderText(doc, "sh_dtl_code").trimmed().toStdString(), "R2");
    EXPECT_EQ(HolderText(doc, "account_code").trimmed().toStdString(), "A2");
    // The category and, below, the key of the row stay as they were: the owner's data are written
    // into the existing row and no new one is made.
    EXPECT_EQ(HolderText(doc, "shareholder_category").trimmed().toStdString(), "DEL");
    EXPECT_EQ(doc.tblShareholders().FieldByName(QStringLiteral("ol_shareholder_id")).AsInteger(), holder);
    // The holder had no balance before, so the one found was copied from the registered list.
    ASSERT_EQ(doc.tblSecBalances().RecordCount(), 1);
    EXPECT_EQ(doc.tblSecBalances().FieldByName(QStringLiteral("proprietary_security_code")).AsString().trimmed().toStdString(),
              "SEC7");
    // After the choice the same row passes the checks it is meant for: the owner is registered and
    // stands in the folder once.
    EXPECT_TRUE(RegisteredChoiceIssues(doc, doc.CorpActionDB(), true).isEmpty());
}

// A frame that finds one error of its own, not knowing its page.
class OneErrorFrame : public TFrameBaseTypeF
{
public:
    using TFrameBaseTypeF::TFrameBaseTypeF;
    bool SyntaxCheck() override
    {
        // Reported with kNoPage and the frame itself, so the page has to be worked out by the
        // dialog that runs the check.
        OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Ошибка счета"), kNoPage, this);
        return false;
    }
    void FixChanges() override {}
};

// Makes CheckFrameOnPage callable from the test without changing the dialog.
class PageCheckingDialog : public TfrmO62BaseClientDialog
{
public:
    using TfrmO62BaseClientDialog::CheckFrameOnPage;
};

TEST_F(ClientChoice, AFramesErrorsGoToThePageThatHoldsItNotTheOneShown)
{
    PageCheckingDialog dialog;
    // Declared after the dialog, so it is destroyed first and takes itself off the page before the
    // dialog deletes its children.
    OneErrorFrame frame(dialog.tsAccount);
    // Another page than the frame's is opened on purpose: if the page shown were used for the
    // error, the index below would be 2 and not 1.
    dialog.OpenPage(2);
    OrderSyntaxChecker().BeginChecking();
    // The frame's failure has to come through as the result as well as in the list of errors.
    EXPECT_FALSE(dialog.CheckFrameOnPage(&frame, dialog.tsAccount));
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
    EXPECT_EQ(OrderSyntaxChecker().ListError().GetItem(0).PageIndex, 1);
    EXPECT_EQ(dialog.pgControl->tabText(1).toStdString(), "Счет / Налоговые льготы");
}

TEST_F(ClientChoice, TheDirectoryButtonsAskFirstAndThenWriteTheOwnerOrRefreshHim)
{
    // The owner exists only in the list, so the first button has to create him in the directory.
    const int holder = AddShareholder(AddList(m_doc), QStringLiteral("N5"), {QStringLiteral("name='Новое лицо'")});
    TDBOrder62& doc = Open(holder);
    TfrmO62SelectFromDirectory dialog(cdtChangeAllData, false);
    // Counts in the database at each call, so it sees what the button has written and not what the
    // dialog holds.
    const auto owners = [this] {
        return Scalar(QStringLiteral("select count(*) from rd_owner_list where person_code = 'N5'")).toInt();
    };
    // An answer is queued before each click, since the question is asked inside it. No has to
    // leave the directory untouched.
    Messages.Answer(IDNO);
    dialog.btToDirectoryClick();
    EXPECT_EQ(owners(), 0);
    Messages.Answer(IDYES);
    dialog.btToDirectoryClick();
    EXPECT_EQ(owners(), 1);
    // Changed in the directory, the owner is refreshed from it on demand.
    Exec(QStringLiteral("update rd_owner_list set name = 'Лицо из справочника' where person_code = 'N5'"));
    // Now the two names differ, "Новое лицо" in the list and another in the directory, so a
    // refresh can be told from none.
    Messages.Answer(IDNO);
    dialog.btFromDirectoryClick();
    EXPECT_EQ(HolderText(doc, "name").trimmed().toStdString(), "Новое лицо");
    Messages.Answer(IDYES);
    dialog.btFromDirectoryClick();
    EXPECT_EQ(HolderText(doc, "name").trimmed().toStdString(), "Лицо из справочника");
    const QStringList texts = Messages.Texts();
    // Guards the indexes used below. More texts than the four questions are allowed.
    ASSERT_GE(texts.size(), 4);
    EXPECT_TRUE(texts.at(0).startsWith(QStringLiteral("В справочнике \"Реквизиты клиентов/владельцев ценных бумаг\" будут "
                                                      "обновлены реквизиты клиента")));
    // The texts at 0 and 1 belong to the two clicks on the first button, so the question of the
    // second button is first met at 2.
    EXPECT_EQ(texts.at(2).toStdString(), "Реквизиты клиента в списке будут обновлены на основе данных, указанных в "
                                         "Справочнике. Продолжить?");
}

// Created to check and never shown, both dialogs check the document's
// current rows without any frame bound.
TEST_F(ClientChoice, HiddenCheckersReportTheDocumentsRows)
{
    // The registered owner is "R1" while the "DEL" folder holds "X9" twice, so one run has two
    // errors to find: an owner who is missing and one who is repeated.
    RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}});
    const int removed = AddList(m_doc, QStringLiteral("DEL"));
    AddShareholder(removed, QStringLiteral("X9"), {}, QStringLiteral("DEL"));
    const int holder = AddShareholder(removed, QStringLiteral("X9"), {}, QStringLiteral("DEL"));
    Open(holder);
    {
        // Made with the hidden flag and never shown. It works on the current order, which is why
        // Open comes before it.
        TfrmO62SelectFromRegisteredList checker(nullptr, true, -1, QString());
        OrderSyntaxChecker().BeginChecking();
        EXPECT_FALSE(checker.SyntaxCheck());
        // Both errors are listed, the missing owner first; the first one found does not end the
        // check.
        EXPECT_EQ(OrderSyntaxChecker().ErrorLines().join(QLatin1Char('|')).toStdString(),
                  "[Ошибка] Владелец отсутствует в зарегистрированном списке. |[Ошибка] Владелец неоднократно указан в "
                  "папке \"Удаление\"");
    }
    const int added = AddList(m_doc);
    AddShareholder(added, QStringLiteral("C1"));
    const int twice = AddShareholder(added, QStringLiteral("C1"));
    // The document is opened again on the doubled "ADD" row, because the second checker looks only
    // at where the current order stands.
    Open(twice);
    TfrmO62SelectFromDirectory checker(cdtChangeAllData, true);
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(checker.SyntaxCheck());
    EXPECT_EQ(OrderSyntaxChecker().ErrorLines().join(QLatin1Char('|')),
              QStringLiteral("[Ошибка] Владелец неоднократно указан в папке \"%1\"").arg(kAddCaption));
}

// The dialogs as the user first sees them; their pictures go where
// ZELT_TEST_PICTURES names.
TEST_F(ClientChoice, TheDialogsShowTheirPages)
{
    // Falls back to the temporary folder when the variable is not set.
    const QString folder = qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath());
    AddDirOwner(QStringLiteral("C1"));
    const int holder = AddShareholder(AddList(m_doc), QStringLiteral("C1"));
    AddBalance(holder, 10, "BLK", {4});
    Open(holder);
    {
        TfrmO62SelectFromDirectory dialog(cdtChangeAllData, false);
        dialog.show();
        // The picture is taken only after the window is really on display; if that does not
        // happen, the test ends here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        EXPECT_EQ(dialog.pgControl->count(), 4);
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/owner-from-directory.png")));
        // The second picture needs its page brought to the front and the events handled, or it
        // would repeat the first.
        dialog.pgControl->setCurrentIndex(kAnketaPage);
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/owner-from-directory-anketa.png")));
        dialog.hide();
    }
    RegisterOwners({{QStringLiteral("R1"), QStringLiteral("A1")}, {QStringLiteral("R2"), QStringLiteral("A2")}});
    // Opened again so that the document learns of the corporate action that RegisterOwners has
    // just made; the dialog below lists its owners.
    Open(holder);
    {
        TfrmO62SelectFromRegisteredList dialog(nullptr, false, -1, QString());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        EXPECT_EQ(dialog.pgControl->tabText(0).toStdString(), "Зарегистрированный список");
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/owner-from-registered-list.png")));
        dialog.hide();
    }
    {
        TKVBClientDataSet header;
        // The header has only the three columns this dialog is given: a date, which has no size,
        // and two texts of up to 100 characters.
        for (const auto& [name, type] : {std::pair{"record_date", ftDateTime}, std::pair{"issuer_name", ftString},
                                         std::pair{"issuer_code", ftString}}) {
            TFieldDef field;
            field.name = QLatin1String(name);
            field.type = type;
            field.size = type == ftString ? 100 : 0;
            header.FieldDefs().push_back(field);
        }
        header.CreateDataSet();
        header.Append();
        header.FieldByName(QStringLiteral("record_date")).SetValue(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        header.FieldByName(QStringLiteral("issuer_name")).SetValue(QStringLiteral("ПАО Эмитент"));
        header.FieldByName(QStringLiteral("issuer_code")).SetValue(QStringLiteral("ISS1"));
        header.Post();
        // The header table is declared before the dialog that is given it, so it outlives the
        // dialog.
        TfrmO62SelectFrom4RESTR08List dialog(nullptr, header);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/registered-list-choice.png")));
        dialog.hide();
    }
}

} // namespace
