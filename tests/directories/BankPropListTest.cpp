// An owner's bank requisites on a copy of the program's database: the list
// with its two add buttons, the rouble and currency editors, the binding of
// depo accounts and the copy from the settlement participants' requisites.
#include "directories/items/BankPropAccountItem.h"
#include "directories/items/BankPropCurItem.h"
#include "directories/items/BankPropList.h"
#include "directories/items/BankPropRurItem.h"

#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/RubleRequisitions2.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/controls/SelectCode.h"

#include "RequisiteListTestSupport.h"

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The five texts are compared with whole messages, not searched for inside them, so a changed
// space, quote or the carriage return in kOverwriteQuestion makes the comparisons fail.
const QString kNoAccounts = QStringLiteral(
    "К введенным банковским реквизитам не привязано ни одного счета депо и они не будут использоваться при "
    "формировании списка владельцев ценных бумаг.");
const QString kCurrencyFirst = QStringLiteral("Сначала необходимо указать валюту банковских реквизитов");
const QString kOverwriteQuestion =
    QStringLiteral("Данные, введенные вручную, при выборе реквизитов из cправочника не сохранятся.\rПродолжить?");
const QString kBoundToOther = QStringLiteral(
    "К введенным банковским реквизитам привязан счет депо, сопоставленный другим банковским реквизитам.");
const QString kNotOwnersAccount = QStringLiteral(
    "К банковским реквизитам привязан счет депо / тип счета депо, отсутствующий в \"Счетах депо клиента\".");

// The bindings show those of the current requisites, as the directory of
// owners has them follow its requisites.
class TBindingsFollowRequisites final : public IDataSetObserver
{
public:
    // Follow runs once at construction, so the bindings are already narrowed to the current
    // requisites before the first notification comes.
    TBindingsFollowRequisites(TDataSet& requisites, TDataSet& bindings) : m_requisites(requisites), m_bindings(bindings)
    {
        m_requisites.AddObserver(this);
        Follow();
    }
    // The requisites dataset must still exist here, so this object has to go before the datasets
    // do; Open, TearDown and the order of the fixture's members see to that.
    ~TBindingsFollowRequisites() override { m_requisites.RemoveObserver(this); }

private:
    // The filter takes the key of the current requisites row. An inactive or empty dataset, a
    // missing field or a null key gives 0, which none of the inserted bindings carry, so nothing
    // is shown.
    void Follow()
    {
        const TField* key = m_requisites.Active() ? m_requisites.FindField(QStringLiteral("bank_prop_id")) : nullptr;
        const int id = key && !m_requisites.IsEmpty() && !key->IsNull() ? key->AsInteger() : 0;
        // A notification can come without the key having changed, for instance when another field
        // is edited. The filter is then left alone instead of being switched off and on again.
        if (id == m_followed)
            return;
        m_followed = id;
        // Filtering is off while the expression is replaced and goes on again with the new one.
        // Moving to requisites 501 gives "bank_prop_id = 501".
        m_bindings.SetFiltered(false);
        m_bindings.SetFilter(QStringLiteral("bank_prop_id = %1").arg(id));
        m_bindings.SetFiltered(true);
    }
    // All five notifications lead to the same key comparison, since an insert, a removal or a move
    // can change the current row, and a field change can give a new row its key.
    void DataSetReset(TDataSet&) override { Follow(); }
    void RowInserted(TDataSet&, int) override { Follow(); }
    void RowRemoved(TDataSet&, int) override { Follow(); }
    void RowChanged(TDataSet&, int) override { Follow(); }
    void CurrentRowChanged(TDataSet&, int) override { Follow(); }
    // Were the notifications held back while controls are disabled, the bindings could stay
    // filtered by the key of the previous row.
    bool FollowsWhileControlsDisabled() const override { return true; }

    TDataSet& m_requisites;
    TDataSet& m_bindings;
    // Starts at a value different from the 0 used for "no current row", so the first Follow sets a
    // filter even when the requisites are empty.
    int m_followed = -1;
};

// A test first stores its rows with SQL, then calls Open to load them into the datasets, and only
// then builds a list or an editor on those datasets. Rows stored after Open are not seen until it
// is called again. Edits made through the datasets reach the database with UpdateBatch, which
// StoredBindings relies on.
class BankPropListTest : public RequisiteListTest
{
protected:
    void SetUp() override
    {
        RequisiteListTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddDictionaryRows("ACCT", {{"01", "Счет владельца"}, {"03", "Счет доверительного управляющего"}});
        // Names already present for this field are removed first, so the two inserted below are
        // the only ones. Type 09 deliberately gets none: the choice list test expects it to appear
        // as the bare code.
        Exec(QStringLiteral("delete from display_values where group_id = 'owner_list' and field_name = 'account_type'"));
        Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value) values "
                            "('owner_list', 'account_type', '01', 'Владельца'), "
                            "('owner_list', 'account_type', '03', 'Доверительного управляющего')"));
        Exec(QStringLiteral("insert into rd_owner_list (owner_list_id, person_code, person_type) values (7, 'CL7', 'LEGL')"));
        // The same 7 is written into the insert helpers and into the queries of Open, so all of
        // them have to change together.
        keys.SetIndex(QStringLiteral("owner_list_id"), 7);
    }
    void TearDown() override
    {
        // The follower goes first because its destructor unregisters from bankProps. The datasets
        // go before the base TearDown because they were created on the db() it provides.
        follow.reset();
        bankProps.reset();
        bindings.reset();
        accounts.reset();
        RequisiteListTest::TearDown();
    }

    // Depo accounts of owner 7, each "type", "number".
    void Accounts(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        // Numbering starts at 801 on each call, so a second call within a test needs the earlier
        // accounts deleted first, as the loop over the account cases does.
        int id = 800;
        for (const auto& [type, code] : rows)
            Exec(QStringLiteral("insert into rd_owner_account (owner_account_id, owner_list_id, account_type, "
                                "account_code) values (%1, 7, '%2', '%3')")
                     .arg(++id)
                     .arg(QString::fromUtf8(type), QString::fromUtf8(code)));
    }
    // Requisites of owner 7 of the type ("R", "C") and currency.
    void BankProp(int id, const char* type, const char* currency)
    {
        // An empty currency is stored as null through nullif, which is how the rouble rows here
        // are made and also how a currency row without a chosen currency is.
        Exec(QStringLiteral("insert into rd_bank_prop (bank_prop_id, owner_list_id, bank_prop_type, currency_c) values "
                            "(%1, 7, '%2', nullif('%3', ''))")
                 .arg(id)
                 .arg(QString::fromUtf8(type), QString::fromUtf8(currency)));
    }
    // The binding's id is chosen by the test and sets its place in the results, because both Open
    // and StoredBindings order by it.
    void Binding(int id, int bankPropId, const char* type, const char* code)
    {
        Exec(QStringLiteral("insert into rd_bank_prop_acc (bank_prop_acc_id, bank_prop_id, account_type, account_code) "
                            "values (%1, %2, '%3', '%4')")
                 .arg(id)
                 .arg(bankPropId)
                 .arg(QString::fromUtf8(type), QString::fromUtf8(code)));
    }
    // The bank, its correspondent account and the recipient of a rouble row,
    // with the recipient's INN when given.
    void FillRoubleRequisites(int id, const char* inn)
    {
        // Changes the stored row directly, so it has to run before Open. An empty inn becomes null
        // and leaves the row complete except for the INN, which the MustCheckINN test depends on.
        Exec(QStringLiteral("update rd_bank_prop set bank_name = 'ПАО Сбербанк', bank_city = 'Москва', bank_bic = "
                            "'044525225', bank_corr = '30101810400000000225', inn = nullif('%2', ''), "
                            "pay_name = 'ООО Ромашка', pay_accoun = '40702810938000000001' where bank_prop_id = %1")
                 .arg(id)
                 .arg(QString::fromLatin1(inn)));
    }

    // The owner's datasets as the directory of owners opens them.
    TBankPropDataSets Open()
    {
        const auto query = [this](const QString& sql) {
            auto q = std::make_unique<TKVBBatchQuery>(db());
            q->SetSQLText(sql);
            q->Open();
            return q;
        };
        // The old follower is dropped while the dataset it observes still exists; the assignments
        // below destroy that dataset when Open is called again.
        follow.reset();
        bankProps = query(QStringLiteral("select * from rd_bank_prop where owner_list_id = 7 order by bank_prop_id"));
        // Loads the bindings of all the requisites of owner 7 at once; narrowing them to the
        // current row is left to the follower's filter, so switching that filter off shows them
        // all.
        bindings = query(QStringLiteral("select * from rd_bank_prop_acc where bank_prop_id in (select bank_prop_id "
                                        "from rd_bank_prop where owner_list_id = 7) order by bank_prop_acc_id"));
        accounts = query(QStringLiteral("select * from rd_owner_account where owner_list_id = 7 order by owner_account_id"));
        follow = std::make_unique<TBindingsFollowRequisites>(*bankProps, *bindings);
        // The pointers are borrowed from the fixture and stay valid until the next Open or
        // TearDown. Lists and editors built on them must not be used beyond that.
        return TBankPropDataSets{bankProps.get(), bindings.get(), accounts.get(), &keys};
    }

    // Needs Open to have been called first, since the list is given the datasets that exist at
    // this moment.
    std::unique_ptr<TfrmBankPropList> MakeList()
    {
        auto list = std::make_unique<TfrmBankPropList>();
        list->SetDataSets(bankProps.get(), bindings.get(), accounts.get(), &keys);
        return list;
    }

    // A complete, valid rouble requisites row.
    static void FillRouble(TDataSet& row)
    {
        // Sets the fields of the current row without posting, so the caller has to have the row in
        // edit or insert state. The test of new requisites calls it while the editor is open on
        // the added row.
        const std::pair<const char*, const char*> values[] = {
            {"bank_name", "ПАО Сбербанк"}, {"bank_city", "Москва"},         {"bank_bic", "044525225"},
            {"bank_corr", "30101810400000000225"}, {"inn", "7707083893"}, {"pay_name", "ООО Ромашка"},
            {"pay_accoun", "40702810938000000001"}};
        for (const auto& [field, value] : values)
            row.FieldByName(QString::fromUtf8(field)).SetAsString(QString::fromUtf8(value));
    }

    // The bindings of the requisites as the database holds them: "type code" each.
    QStringList StoredBindings(int bankPropId)
    {
        // Reads through a query of its own, so changes still pending in the bindings dataset do
        // not appear here until UpdateBatch has written them.
        QStringList rows;
        const auto q = query(QStringLiteral("select account_type || ' ' || account_code from rd_bank_prop_acc where "
                                            "bank_prop_id = %1 order by bank_prop_acc_id")
                                 .arg(bankPropId));
        for (q->First(); !q->Eof(); q->Next())
            rows << q->Fields(0).AsString();
        return rows;
    }
    std::unique_ptr<TKVBBatchQuery> query(const QString& sql)
    {
        auto q = std::make_unique<TKVBBatchQuery>(db());
        q->SetSQLText(sql);
        q->Open();
        return q;
    }
    // The bindings the dataset shows for the current requisites: "type code" each.
    QStringList ShownBindings()
    {
        // Walks the shared dataset itself and leaves it at the end, so a test that needs a
        // particular current binding has to position it again afterwards.
        QStringList rows;
        for (bindings->First(); !bindings->Eof(); bindings->Next())
            rows << bindings->FieldByName(QStringLiteral("account_type")).AsString() + QLatin1Char(' ') +
                        bindings->FieldByName(QStringLiteral("account_code")).AsString();
        return rows;
    }

    std::unique_ptr<TKVBBatchQuery> bankProps, bindings, accounts;
    // Declared after the datasets so that it is destroyed before them even when TearDown has not
    // reset it.
    std::unique_ptr<TBindingsFollowRequisites> follow;
};

// Adding rouble requisites binds the owner's account at once only when it is
// the owner's one account and no other rouble requisites have it.
TEST_F(BankPropListTest, NewRoubleRequisitesGetTheOwnersOnlyFreeAccount)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, const char*>> accounts;
        bool boundElsewhere;
        QStringList bound;
    } cases[] = {
        {"one free account", {{"01", "S-100"}}, false, {QStringLiteral("01 S-100")}},
        {"two accounts", {{"01", "S-100"}, {"03", "S-300"}}, false, {}},
        {"one account bound to other rouble requisites", {{"01", "S-100"}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The database keeps the rows of the previous case, and Accounts would reuse their ids.
        // Bindings are deleted before the requisites they refer to.
        Exec(QStringLiteral("delete from rd_bank_prop_acc; delete from rd_bank_prop; delete from rd_owner_account"));
        Accounts(c.accounts);
        if (c.boundElsewhere) {
            // The empty currency makes 501 a rouble row, so its binding takes S-100 for roubles
            // and the new requisites must come up without an account.
            BankProp(501, "R", "");
            Binding(601, 501, "01", "S-100");
        }
        Open();
        auto list = MakeList();
        QStringList shown;
        QString title;
        QStringList reported;
        bool basisEditable = false;
        // The handler is registered before the click because it has to run while the editor is
        // open; the final true closes the editor with confirmation. What it sees is kept in locals
        // and compared after the click returns.
        WhenShown<TfrmBankPropRurItem>(
            [&](TfrmBankPropRurItem& editor) {
                title = editor.windowTitle();
                basisEditable = !editor.edAuthorizationInfo->ReadOnly();
                // Read before the fields are filled, so this is what adding the requisites bound
                // by itself. The binding shows only if it carries the key of the new row, by which
                // the follower filters.
                shown = ShownBindings();
                // Starts a new round of checking, so Reported returns just the messages of the
                // SyntaxCheck that follows.
                OrderSyntaxChecker().BeginChecking();
                FillRouble(*bankProps);
                editor.SyntaxCheck();
                reported = Reported();
            },
            true);
        list->btAddRubBankPropClick();

        EXPECT_EQ(title, QStringLiteral("Банковские реквизиты получателя дохода"));
        EXPECT_TRUE(basisEditable);
        EXPECT_EQ(shown, c.bound);
        // Checked both ways: with S-100 bound the warning must be absent, and with two accounts or
        // a taken one it must be present, although the other fields are filled validly.
        EXPECT_EQ(reported.contains(kNoAccounts), c.bound.isEmpty()) << reported.join(QLatin1Char('\n')).toStdString();
        // The cases without a binding end here. In the third one 501 is also in the dataset, so
        // the count of one below would not hold.
        if (c.bound.isEmpty())
            continue;
        // Confirmed: the requisites are rouble ones, and the owner's save writes them with the binding.
        ASSERT_EQ(bankProps->RecordCount(), 1);
        EXPECT_EQ(bankProps->FieldByName(QStringLiteral("bank_prop_type")).AsString(), QStringLiteral("R"));
        EXPECT_TRUE(list->Modified());
        const int id = bankProps->FieldByName(QStringLiteral("bank_prop_id")).AsInteger();
        // The requisites are written before the bindings that refer to them by bank_prop_id.
        bankProps->UpdateBatch();
        bindings->UpdateBatch();
        EXPECT_EQ(StoredBindings(id), c.bound);
    }
}

TEST_F(BankPropListTest, CancellingNewRequisitesLeavesNeitherThemNorTheirBinding)
{
    Accounts({{"01", "S-100"}});
    Open();
    auto list = MakeList();
    messages.Answer(IDNO); // "Данные были изменены. Сохранить?"
    // Starts at -1 so that a handler that never ran differs from an editor showing no bindings.
    int shownBindings = -1;
    WhenShown<TfrmBankPropRurItem>([&](TfrmBankPropRurItem&) { shownBindings = bindings->RecordCount(); }, false);
    list->btAddRubBankPropClick();

    EXPECT_EQ(shownBindings, 1);
    EXPECT_EQ(bankProps->RecordCount(), 0);
    // With the new row gone the follower filters by key 0, which would hide a binding left behind
    // under the abandoned key. Without the filter such a leftover would be counted.
    bindings->SetFiltered(false);
    EXPECT_EQ(bindings->RecordCount(), 0);
    EXPECT_FALSE(list->Modified());
}

// Cancelling the edit of stored requisites after unbinding an account brings the binding back.
TEST_F(BankPropListTest, CancellingAnEditPutsBackTheBindingsRemovedInIt)
{
    Accounts({{"01", "S-100"}, {"03", "S-300"}});
    BankProp(501, "R", "");
    Binding(601, 501, "01", "S-100");
    Binding(602, 501, "03", "S-300");
    Open();
    auto list = MakeList();
    messages.Answer(IDNO);
    QStringList during;
    WhenShown<TfrmBankPropRurItem>(
        [&](TfrmBankPropRurItem& editor) {
            // Removes the current binding, 01 S-100, as the list read during the edit confirms.
            // The account list is then marked as modified, so the cancelled editor has a change to
            // ask about and receives the No prepared above.
            editor.frmAccountList->DeleteRecord();
            editor.frmAccountList->SetModified(true);
            during = ShownBindings();
        },
        false);
    list->bt_EditClick();

    EXPECT_EQ(during, QStringList{QStringLiteral("03 S-300")});
    EXPECT_EQ(ShownBindings(), (QStringList{QStringLiteral("01 S-100"), QStringLiteral("03 S-300")}));
    // Writing the batch after the cancel shows that no deletion is still pending: both bindings
    // must be in the database, in their original order.
    bindings->UpdateBatch();
    EXPECT_EQ(StoredBindings(501), (QStringList{QStringLiteral("01 S-100"), QStringLiteral("03 S-300")}));
}

// Requisites only looked at leave their bindings untouched: the owner has nothing to save.
TEST_F(BankPropListTest, CancellingAnUntouchedEditLeavesNoPendingChange)
{
    Accounts({{"01", "S-100"}});
    BankProp(501, "R", "");
    Binding(601, 501, "01", "S-100");
    Open();
    auto list = MakeList();
    bool shown = false;
    WhenShown<TfrmBankPropRurItem>([&](TfrmBankPropRurItem&) { shown = true; }, false);
    list->bt_EditClick();

    EXPECT_TRUE(shown);
    // No answer was prepared, because closing an unchanged editor must not ask whether to save.
    EXPECT_EQ(messages.Texts(), QStringList());
    EXPECT_EQ(ShownBindings(), QStringList{QStringLiteral("01 S-100")});
    EXPECT_FALSE(bindings->HasPendingChanges());
    EXPECT_FALSE(bankProps->HasPendingChanges());
    EXPECT_FALSE(list->Modified());
}

TEST_F(BankPropListTest, CurrencyRequisitesTakeAccountsOnlyOnceTheirCurrencyIsChosen)
{
    Accounts({{"01", "S-100"}, {"03", "S-300"}});
    BankProp(501, "C", "");
    Open();
    // This editor is built without the list, so the test itself puts the key of the requisites
    // into the shared index set.
    keys.SetIndex(QStringLiteral("bank_prop_id"), 501);
    TfrmBankPropCurItem editor;
    editor.SetBankPropData(TBankPropDataSets{bankProps.get(), bindings.get(), accounts.get(), &keys});
    bankProps->Edit();
    editor.SetDataSet(bankProps.get());

    editor.frmAccountList->bt_AddClick();
    EXPECT_EQ(messages.Texts(), QStringList{kCurrencyFirst});
    // The refusal has to come before a binding is appended, so not even an empty row may be left.
    EXPECT_EQ(bindings->RecordCount(), 0);

    // With the currency the binding's editor opens on a new binding.
    bankProps->FieldByName(QStringLiteral("currency_c")).SetAsString(QStringLiteral("USD"));
    bool opened = false;
    WhenShown<TfrmBankPropAccountItem>([&](TfrmBankPropAccountItem&) { opened = true; }, false);
    editor.frmAccountList->bt_AddClick();
    EXPECT_TRUE(opened);
    // Still the single message of the first click, so the second one went through without a
    // refusal.
    EXPECT_EQ(messages.Texts(), QStringList{kCurrencyFirst});
}

// The binding's choice lists hold the owner's accounts not bound to other
// requisites of the same currency: the types all, the numbers of the type chosen.
TEST_F(BankPropListTest, TheBindingOffersTheOwnersFreeAccountsOfTheChosenType)
{
    // S-101 is taken for roubles, so 501 is offered S-100 alone under type 01. Requisites 503 are
    // in euros, for which nothing is taken, so they get both numbers. For dollars S-300 is taken,
    // and as it is the one account of type 03, requisites 502 lose that type as well and the list
    // of numbers is empty.
    Accounts({{"01", "S-100"}, {"01", "S-101"}, {"03", "S-300"}, {"09", "S-900"}});
    BankProp(501, "R", "");
    BankProp(502, "C", "USD");
    BankProp(503, "C", "EUR");
    Binding(601, 501, "01", "S-101");  // rouble: taken for roubles only
    Binding(602, 502, "03", "S-300");  // dollars: taken for dollars only
    Open();
    struct Case
    {
        int bankPropId;
        const char* chosenType;
        QStringList types;
        QStringList numbers;
    } cases[] = {
        {501, "01", {"03 - Доверительного управляющего", "01 - Владельца", "09"}, {"S-100"}},
        {503, "01", {"01 - Владельца", "03 - Доверительного управляющего", "09"}, {"S-100", "S-101"}},
        {503, "03", {"01 - Владельца", "03 - Доверительного управляющего", "09"}, {"S-300"}},
        {502, "03", {"01 - Владельца", "09"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bankPropId);
        // Moving to the requisites also refilters the bindings, so the row appended next, carrying
        // the same bank_prop_id, stays visible.
        ASSERT_TRUE(bankProps->Locate(QStringLiteral("bank_prop_id"), c.bankPropId));
        bindings->Append();
        bindings->FieldByName(QStringLiteral("bank_prop_acc_id")).SetAsInteger(699);
        bindings->FieldByName(QStringLiteral("bank_prop_id")).SetAsInteger(c.bankPropId);
        bindings->Post();
        // The list leaves a new binding in edit, as here; the type is chosen.
        bindings->Edit();
        bindings->FieldByName(QStringLiteral("account_type")).SetAsString(QString::fromUtf8(c.chosenType));
        TfrmBankPropAccountItem item;
        item.SetBankPropData(TBankPropDataSets{bankProps.get(), bindings.get(), accounts.get(), &keys});
        item.SetDataSet(bindings.get());
        item.FillChoiceLists();
        QStringList types, numbers;
        for (int i = 0; i < item.edAccountType->count(); ++i)
            types << item.edAccountType->itemText(i);
        for (int i = 0; i < item.edAccountCode->count(); ++i)
            numbers << item.edAccountCode->itemText(i);
        // The types are compared without regard to their order, by sorting both sides; the numbers
        // below are compared in the order offered.
        QStringList expectedTypes = c.types;
        expectedTypes.sort();
        types.sort();
        EXPECT_EQ(types, expectedTypes);
        EXPECT_EQ(numbers, c.numbers);
        // The row being bound is still being edited, and still counts as changed.
        EXPECT_EQ(bindings->State(), dsEdit);
        EXPECT_TRUE(bindings->Modified());
        // The cancel drops the chosen type, and the delete removes the posted row, so that the
        // next case can append 699 again.
        bindings->Cancel();
        bindings->Delete();
    }
}

TEST_F(BankPropListTest, ABindingToATakenOrAForeignAccountFailsTheCheck)
{
    Accounts({{"01", "S-100"}, {"03", "S-300"}});
    BankProp(501, "R", "");
    BankProp(502, "R", "");
    BankProp(503, "C", "USD");
    // S-100 is taken for roubles by 501, and S-300 for dollars by 503. Rouble requisites 502 may
    // therefore have S-300 but not S-100. The pair 03 S-100 fails differently: both parts exist
    // among the owner's accounts, but not together.
    Binding(601, 501, "01", "S-100");
    Binding(602, 503, "03", "S-300");
    struct Case
    {
        const char* type;
        const char* code;
        QStringList reported;
    } cases[] = {
        {"03", "S-300", {}},
        {"01", "S-100", {kBoundToOther}},
        {"03", "S-100", {kNotOwnersAccount}},
        {"01", "S-999", {kNotOwnersAccount}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.code);
        // Only the binding under check is replaced; 601 and 602 stay as the competing ones. It is
        // written past the datasets, so Open has to load it anew.
        Exec(QStringLiteral("delete from rd_bank_prop_acc where bank_prop_acc_id = 603"));
        Binding(603, 502, c.type, c.code);
        Open();
        // Filters the bindings down to 603, the single one of these requisites, so the checks
        // below run on it.
        ASSERT_TRUE(bankProps->Locate(QStringLiteral("bank_prop_id"), 502));
        // Checked as the requisites' account list checks its rows.
        TfrmBankPropAccountItem item;
        item.SetBankPropData(TBankPropDataSets{bankProps.get(), bindings.get(), accounts.get(), &keys});
        item.PrepareToSytaxCheck();
        item.SetChecks(bindings.get());
        item.SetDataSet(bindings.get());
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(item.SyntaxCheck(), c.reported.isEmpty());
        EXPECT_EQ(Reported(), c.reported);
    }
}

// The list checks each row with the editor of the row's kind.
TEST_F(BankPropListTest, TheListChecksEachRowWithTheEditorOfItsKind)
{
    Accounts({{"01", "S-100"}});
    BankProp(501, "R", "");
    BankProp(502, "C", "");
    Binding(601, 501, "01", "S-100");
    FillRoubleRequisites(501, "7707083893");
    Open();
    auto list = MakeList();
    OrderSyntaxChecker().BeginChecking();
    EXPECT_FALSE(list->SyntaxCheck());
    const QStringList reported = Reported();
    // The rouble row passes; the currency row lacks its currency and its accounts.
    EXPECT_TRUE(reported.contains(kNoAccounts)) << reported.join(QLatin1Char('\n')).toStdString();
    // Exactly one, from the currency row: the rouble row has S-100 bound, and a second message
    // would mean that it was checked against the wrong bindings.
    EXPECT_EQ(reported.count(kNoAccounts), 1);
    EXPECT_TRUE(std::any_of(reported.begin(), reported.end(),
                            [](const QString& text) { return text.contains(QStringLiteral("Код валюты")); }))
        << reported.join(QLatin1Char('\n')).toStdString();
}

// The participants' requisites are copied over the frame's values only after
// the question; an empty frame takes them without it.
TEST_F(BankPropListTest, CopyingFromTheParticipantsAsksBeforeOverwritingWhatWasTyped)
{
    // The apostrophe in the own code has to be doubled in the SQL that looks up the participant's
    // requisites; otherwise the statement would break and there would be nothing to select.
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("D'ART"));
    Exec(QStringLiteral("insert into trzt_contragents (person_code, trzt_contragent_id) values ('D''ART', 9101)"));
    // The row is found through person_id 9101, equal to the participant's id above, together with
    // person_type 'DO'; prop_curr 'R' makes it a rouble one.
    Exec(QStringLiteral(
        "insert into bank_props (person_code, proper_cod, prop_curr, bank_name, bank_city, bank_bic, bank_corr, inn, "
        "pay_name, pay_accoun, person_id, person_type) values ('D''ART', 'R1', 'R', 'Банк из справочника', "
        "'Москва', '044525225', '30101810400000000225', '7707083893', 'Получатель', '40702810938000000001', 9101, "
        "'DO')"));
    BankProp(501, "R", "");
    struct Case
    {
        const char* what;
        const char* typed;
        int answer;
        QStringList asked;
        const char* bankName;
    } cases[] = {
        {"empty frame", "", IDNO, {}, "Банк из справочника"},
        {"typed, answered No", "Свой банк", IDNO, {kOverwriteQuestion}, "Свой банк"},
        {"typed, answered Yes", "Свой банк", IDYES, {kOverwriteQuestion}, "Банк из справочника"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        TfrmBankPropRurItem editor;
        editor.SetBankPropData(TBankPropDataSets{bankProps.get(), bindings.get(), accounts.get(), &keys});
        bankProps->Edit();
        // Set before the editor receives the dataset, so the frame already holds the typed bank
        // name when the copy starts.
        bankProps->FieldByName(QStringLiteral("bank_name")).SetAsString(QString::fromUtf8(c.typed));
        editor.SetDataSet(bankProps.get());
        // Each case has its own message service, so the No that the empty frame never uses, and
        // the texts recorded earlier, do not carry over into the next case.
        RecordingMessageService answers;
        ScopedMessageService scope{answers};
        answers.Answer(c.answer);
        QString caption;
        // PasteFromDictionary does not return while its selection dialog is open, so the dialog is
        // operated from a timer that fires in the dialog's own event loop. It has to be set before
        // the call.
        QTimer::singleShot(0, [&caption] {
            auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            caption = dialog->windowTitle();
            dialog->btnOk->click();
            // If OK did not close the dialog, it is rejected, so that the call returns and the
            // test fails on its expectations instead of hanging.
            if (dialog->isVisible())
                dialog->reject();
        });
        editor.PasteFromDictionary();

        // Expected for the answer No as well, so the selection dialog opens in all three cases and
        // the question does not stand in its way.
        EXPECT_EQ(caption, QStringLiteral("Участники расчетов. Платежные реквизиты (RUB)"));
        EXPECT_EQ(answers.Texts(), c.asked);
        EXPECT_EQ(bankProps->FieldByName(QStringLiteral("bank_name")).AsString(), QString::fromUtf8(c.bankName));
        // The copy may change the bank's data but not the row's identity: key and type stay as
        // they were.
        EXPECT_EQ(bankProps->FieldByName(QStringLiteral("bank_prop_id")).AsInteger(), 501);
        EXPECT_EQ(bankProps->FieldByName(QStringLiteral("bank_prop_type")).AsString(), QStringLiteral("R"));
        EXPECT_TRUE(editor.ceSelectReqFromDir->Text().isEmpty());
        bankProps->Cancel();
    }
}

// The list's MustCheckINN reaches the rouble editors it checks its rows with.
TEST_F(BankPropListTest, TheRecipientsInnIsRequiredOnlyWhileTheListSaysSo)
{
    Accounts({{"01", "S-100"}});
    BankProp(501, "R", "");
    Binding(601, 501, "01", "S-100");
    // The INN is the one thing lacking, so the check reports exactly one message while it is
    // required and none when it is not.
    FillRoubleRequisites(501, "");
    Open();
    auto list = MakeList();
    // The same list is checked twice, so the setting has to take effect on a change as well, not
    // just before the first check.
    for (const bool mustCheckINN : {true, false}) {
        SCOPED_TRACE(mustCheckINN);
        list->SetMustCheckINN(mustCheckINN);
        OrderSyntaxChecker().BeginChecking();
        EXPECT_EQ(list->SyntaxCheck(), !mustCheckINN);
        const QStringList reported = Reported();
        EXPECT_EQ(reported.size(), mustCheckINN ? 1 : 0) << reported.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reported.join(QString()).contains(QStringLiteral("ИНН")), mustCheckINN);
    }
}

// Currency requisites are offered only the participants' ones in their currency.
TEST_F(BankPropListTest, CurrencyRequisitesAreCopiedFromThoseOfTheirCurrency)
{
    SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("DEP1"));
    Exec(QStringLiteral("insert into trzt_contragents (person_code, trzt_contragent_id) values ('DEP1', 9101)"));
    // One row in dollars, one in euros and one in roubles, so an offer of exactly one row shows
    // that both the kind and the currency narrow the selection.
    Exec(QStringLiteral("insert into bank_props (person_code, proper_cod, prop_curr, currency_c, ow_acc, ow_b_swift, "
                        "person_id, person_type) values ('DEP1', 'C1', 'C', 'USD', 'US-1', 'CHASUS33', 9101, 'DO'), "
                        "('DEP1', 'C2', 'C', 'EUR', 'EU-1', 'DEUTDEFF', 9101, 'DO'), "
                        "('DEP1', 'R1', 'R', null, null, null, 9101, 'DO')"));
    BankProp(501, "C", "USD");
    Open();
    TfrmBankPropCurItem editor;
    editor.SetBankPropData(TBankPropDataSets{bankProps.get(), bindings.get(), accounts.get(), &keys});
    bankProps->Edit();
    editor.SetDataSet(bankProps.get());
    messages.Answer(IDYES);
    QString caption;
    int offered = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Tfrm_SelectCode*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        caption = dialog->windowTitle();
        // Counted before OK is clicked, while the dialog still has its rows; the initial -1 would
        // remain if no dialog appeared.
        offered = dialog->Grid->model()->rowCount();
        dialog->btnOk->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    editor.PasteFromDictionary();

    EXPECT_EQ(caption, QStringLiteral("Участники расчетов. Платежные реквизиты (USD)"));
    EXPECT_EQ(offered, 1);
    // The currency shown counts as something typed.
    EXPECT_EQ(messages.Texts(), QStringList{kOverwriteQuestion});
    EXPECT_EQ(bankProps->FieldByName(QStringLiteral("ow_acc")).AsString(), QStringLiteral("US-1"));
    EXPECT_EQ(bankProps->FieldByName(QStringLiteral("ow_b_swift")).AsString(), QStringLiteral("CHASUS33"));
    EXPECT_EQ(bankProps->FieldByName(QStringLiteral("bank_prop_type")).AsString(), QStringLiteral("C"));
    EXPECT_EQ(bankProps->FieldByName(QStringLiteral("bank_prop_id")).AsInteger(), 501);
}

} // namespace
