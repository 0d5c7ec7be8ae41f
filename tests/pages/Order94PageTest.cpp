// The page of order 94 on a copy of the chain's database: a new order's
// defaults, the account rows checked against each other and their section
// types, the editor's flags (setting all sections asks before it deletes
// them), a deleted account taking its section rows, a cancelled editor
// putting its section types back, and a save failing at the accounts
// leaving the order as it was.
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "pages/orders-accounts/Order94DepoAccountForm.h"
#include "pages/orders-accounts/Order94DepoAccountListFrame.h"
#include "pages/orders-accounts/Order94DepoAccountSectionListFrame.h"
#include "pages/orders-accounts/Order94Page.h"
#include "pages/orders-accounts/Order94Pages.h"

#include "OrderPageTestSupport.h"

#include <memory>

namespace {

// Cuts the suffix from " @" on, then drops repeated texts and sorts the rest. Two account rows
// with the same mistake report the same text twice, so a test expects it once. The expected lists
// have to be written in sorted order, and they say nothing about how often or in what order an
// error came.
QStringList Texts_Order94(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    texts.removeDuplicates();
    texts.sort();
    return texts;
}

// SetUp leaves the order without any rows of its own, which is how the tests of a new order begin;
// the others call StoreValidOrder first and then change it. Open loads a page from the tables, and
// Check works on a page already open, so it also sees rows that are not saved yet.
class Order94PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // The base SetUp may have skipped or failed the test, which does not stop this function by
        // itself; the inserts need a working database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Set before any page is opened, because a new order takes its depositor from this
        // variable.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("T94OWN"));
        // Type T9 is in the PASS group and T8 is not, so MS9400000008 serves as the account the
        // order must refuse. Account and section types that the database already has are left as
        // they are.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client) values "
            "('T94OWN', 'Участник', 'Y', 'N'), ('T94DEP', 'Депонент', 'Y', 'N');"
            "insert into account_types (account_type, description) values ('T9', 'Пассивный'), ('T8', 'Активный') "
            "on conflict do nothing;"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('T9', 'PASS', 'Y');"
            "insert into accounts (account_code, person_code, account_type) values ('MS9400000001', 'T94DEP', 'T9'), "
            "('MS9400000002', 'T94DEP', 'T9'), ('MS9400000008', 'T94DEP', 'T8');"
            "insert into section_types (section_type, description) values ('9A', 'Первый'), ('9B', 'Второй') "
            "on conflict do nothing;"
            "insert into sections (person_code, account_code, section_code, section_type) values "
            "('T94DEP', 'MS9400000001', '94000000000000001', '9A'), "
            "('T94DEP', 'MS9400000001', '94000000000000002', '9B')"));
        docId = AddEditOrder(168, QStringLiteral("94"));
    }

    // A whole order that passes: two accounts, the first with two section types.
    void StoreValidOrder()
    {
        // The old rows are removed first, so a loop can restore the order before each case. The
        // first account has all_sec_c 'N' and the types 9A and 9B, the second has 'Y' and no
        // types. The cases below rely on that difference to pick the second row with all_sec_c =
        // 'Y'.
        Exec(QStringLiteral("delete from order94_depo_account_section where doc_id = %1;"
                            "delete from order94_depo_account where doc_id = %1; delete from order94 where doc_id = %1;"
                            "insert into order94 (doc_id, deponent_c, oper_type) values (%1, 'T94DEP', '2');"
                            "insert into order94_depo_account (depo_account_id, doc_id, all_depo_acc_c, dep_acc_c, "
                            "all_sec_c) values (%2, %1, 'N', 'MS9400000001', 'N'), (%2 + 1, %1, 'N', 'MS9400000002', "
                            "'Y');"
                            "insert into order94_depo_account_section (depo_account_section_id, depo_account_id, "
                            "doc_id, sec_c) values (%2, %2, %1, '9A'), (%2 + 1, %2, %1, '9B')")
                 .arg(docId)
                 .arg(FirstId()));
    }

    // Leaves each order a block of ten ids. Order 57 would get 570 and 571 for its two accounts,
    // and the same two numbers for the section types, which are counted in their own table.
    int FirstId() const { return docId * 10; }

    std::unique_ptr<TfrmOrder94View1> Open()
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        auto page = std::make_unique<TfrmOrder94View1>(Order94Description());
        // The page keeps a pointer to the fixture's store, so no page may outlive the fixture.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TfrmOrder94View1& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Texts_Order94(Reported());
    }

    // The section types of the account row, in their order.
    static QString SectionTypes(TKVBBatchQuery& sections, int accountId)
    {
        QStringList types;
        // An editor narrows the section rows to its own account. The filter is taken off so that
        // the loop can reach the rows of any account, and it stays off afterwards, with the query
        // at its end.
        sections.SetFiltered(false);
        for (sections.First(); !sections.Eof(); sections.Next())
            if (sections.FieldByName(QStringLiteral("depo_account_id")).AsInteger() == accountId)
                types << sections.FieldByName(QStringLiteral("sec_c")).AsString();
        return types.join(QLatin1Char(','));
    }

    // The account editor on the row of the id, being edited, as the list shows it.
    void Bind(TfrmOrder94View1& page, TOrder94DepoAccountForm& editor, int accountId)
    {
        TKVBBatchQuery& accounts = page.DepoAccountsQuery();
        // The assertion leaves only this function when the row is missing, and the calling test
        // goes on. It also requires the function to return void.
        ASSERT_TRUE(accounts.Locate(QStringLiteral("depo_account_id"), accountId));
        TfrmDirectoryItemBase* form = &editor;
        // The frame prepares the dialog before the dialog gets its rows, and the account row is
        // already in edit mode when SetDataSet is called. What the editor changes can then be
        // undone with Cancel on the accounts query.
        page.DepoAccountListFrame->UpdateEditDialog(form);
        accounts.Edit();
        editor.SetDataSet(&accounts);
    }

    int docId = 0;
    TParamStore params;
    // Declared ahead of the scope that refers to it, so that it is destroyed after the scope.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

// With no row in order94 the page fills in the depositor from OWN_CODE and the action "1". The
// second half uses the same settings on a stored order, where SetDefaultValue is still true but
// T94DEP and "2" must survive.
TEST_F(Order94PageTest, ANewOrderTakesTheParticipantAsDepositorAndDisclosureAsItsAction)
{
    auto page = Open();
    const TKVBBatchQuery& body = page->tblOrder();
    EXPECT_EQ(body.FieldByName(QStringLiteral("deponent_c")).AsString(), QStringLiteral("T94OWN"));
    EXPECT_EQ(body.FieldByName(QStringLiteral("oper_type")).AsString(), QStringLiteral("1"));
    // The first page is closed before the rows are rewritten beneath it, so its unsaved defaults
    // play no part in what follows.
    page.reset();
    // A stored order keeps its own.
    StoreValidOrder();
    page = Open();
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("deponent_c")).AsString(), QStringLiteral("T94DEP"));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("oper_type")).AsString(), QStringLiteral("2"));
}

// Each case restores the valid order and then makes one change, so the reported error can only
// come from that change. The update that gives both rows MS9400000001 also shows why the texts are
// reduced to one of each.
TEST_F(Order94PageTest, TheAccountRowsAreCheckedAgainstEachOtherAndTheirSectionTypes)
{
    struct Case
    {
        // One SQL statement with the order's number as %1. The empty text stands for the unchanged
        // order, which must pass.
        const char* change;
        QStringList errors;
    };
    const Case cases[] = {
        {"", {}},
        {"update order94_depo_account set dep_acc_c = 'MS9400000001' where doc_id = %1",
         {QStringLiteral("Номер счета депо \"MS9400000001\" повторяется в поручении")}},
        {"update order94_depo_account set all_depo_acc_c = 'Y', dep_acc_c = null where doc_id = %1",
         {QStringLiteral("Запрещена повторная установка флага \"Все счета депо депонента\" в поручении")}},
        {"update order94_depo_account set all_sec_c = 'Y' where doc_id = %1 and dep_acc_c = 'MS9400000001'",
         {QStringLiteral("При установке признака \"Все типы разделов\" типы разделов не должны быть заполнены")}},
        {"update order94_depo_account set dep_acc_c = 'MS9400000008' where doc_id = %1 and all_sec_c = 'Y'",
         {QStringLiteral("Тип счета депо MS9400000008 недопустим для 94 операции")}},
        {"update order94_depo_account_section set sec_c = '9A' where doc_id = %1",
         {QStringLiteral("Тип раздела \"9A\" повторяется в поручении")}},
        {"update order94 set deponent_c = 'T94_DEP' where doc_id = %1",
         {QStringLiteral("В поле \"Депонент\" указаны недопустимые символы")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        StoreValidOrder();
        // Tests the first character, so the empty change runs no statement.
        if (*c.change)
            Exec(QString::fromUtf8(c.change).arg(docId));
        auto page = Open();
        const QStringList errors = Check(*page);
        EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
        // The suffix is compared with the PageIndex that Open sets, 1. Without errors there is
        // nothing to look at, hence the test for an empty list first.
        EXPECT_TRUE(Reported().isEmpty() || Reported().first().endsWith(QStringLiteral("@1")))
            << "the list's errors are the page's";
    }
    // No account at all.
    StoreValidOrder();
    Exec(QStringLiteral("delete from order94_depo_account_section where doc_id = %1;"
                        "delete from order94_depo_account where doc_id = %1")
             .arg(docId));
    // The page is a temporary that lives until the end of the whole expression, long enough for
    // Check to work on it.
    EXPECT_EQ(Check(*Open()).size(), 1);
}

// Each change touches only the second row, the one with all_sec_c = 'Y', and the first stays
// valid. With all_depo_acc_c 'N' a row must have an account, with 'Y' it must have none, whatever
// the other row says. The code MS94000001 has 10 characters instead of 12 and so brings two
// errors, listed here in sorted order.
TEST_F(Order94PageTest, EachRowsAllAccountsFlagDecidesWhetherItsAccountIsRequiredOrMustStayEmpty)
{
    const struct
    {
        const char* change;
        QStringList errors;
    } cases[] = {
        {"update order94_depo_account set dep_acc_c = null where doc_id = %1 and all_sec_c = 'Y'",
         {RequiredFieldMessage(QStringLiteral("Номер счета депо"))}},
        {"update order94_depo_account set all_depo_acc_c = 'Y' where doc_id = %1 and all_sec_c = 'Y'",
         {QStringLiteral("Поле \"Номер счета депо\" не должно быть заполнено")}},
        {"update order94_depo_account set all_depo_acc_c = 'Y', dep_acc_c = null where doc_id = %1 and all_sec_c = 'Y'",
         {}},
        {"update order94_depo_account set dep_acc_c = 'MS94000001' where doc_id = %1 and all_sec_c = 'Y'",
         // A code of another length is refused, and is no passive account either.
         {QStringLiteral("Поле \"Номер счета депо\" должно содержать строго 12 символов"),
          QStringLiteral("Тип счета депо MS94000001 недопустим для 94 операции")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        StoreValidOrder();
        Exec(QString::fromUtf8(c.change).arg(docId));
        const QStringList errors = Check(*Open());
        EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

// The refusal comes first and must leave the flag and both section types untouched, so the second
// editor starts from the same state and differs only in the answer.
TEST_F(Order94PageTest, SettingAllSectionsAsksBeforeItDeletesTheRowsSectionTypes)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& sections = page->DepoAccountSectionTypesQuery();
    {
        TOrder94DepoAccountForm editor;
        Bind(*page, editor, FirstId());
        // While the flag is 'N' the account needs at least one section type.
        EXPECT_EQ(editor.AccountSectionListFrame->MinEntries(), 1);
        // The answer has to be set before the click, because the question is asked and answered
        // while the click is being handled.
        messages.Answer(IDNO);
        editor.AllSectionsCheckBox->click();
        // Stops the test if no question was asked, since back() on an empty list is undefined.
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Будут удалены все типы разделов\r\nПродолжить?"));
        EXPECT_EQ(page->DepoAccountsQuery().FieldByName(QStringLiteral("all_sec_c")).AsString(), QStringLiteral("N"));
        EXPECT_EQ(SectionTypes(sections, FirstId()), QStringLiteral("9A,9B"));
    }
    {
        TOrder94DepoAccountForm editor;
        Bind(*page, editor, FirstId());
        messages.Answer(IDYES);
        editor.AllSectionsCheckBox->click();
        EXPECT_EQ(page->DepoAccountsQuery().FieldByName(QStringLiteral("all_sec_c")).AsString(), QStringLiteral("Y"));
        EXPECT_TRUE(editor.AccountSectionListFrame->Modified());
        EXPECT_EQ(editor.AccountSectionListFrame->MaxEntries(), -1) << "no section type can be added";
        // Asked in addition to the limit, because -1 by itself could be read as no limit at all.
        EXPECT_FALSE(editor.AccountSectionListFrame->CanAdd());
        EXPECT_EQ(SectionTypes(sections, FirstId()), QString());
    }
}

// Both halves work on the first account. The editor's changes are undone and its two section types
// return, then the account is deleted in the list and they have to go with it.
TEST_F(Order94PageTest, ADeletedAccountTakesItsSectionTypesAndACancelledEditorPutsThemBack)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& sections = page->DepoAccountSectionTypesQuery();
    {
        TOrder94DepoAccountForm editor;
        Bind(*page, editor, FirstId());
        // The types are remembered when the editor is bound, before anything changes; cancelling
        // has nothing else to rebuild the rows from once the list is cleared.
        EXPECT_EQ(editor.RememberedSectionTypes(), (QStringList{QStringLiteral("9A"), QStringLiteral("9B")}));
        editor.AccountSectionListFrame->ClearList();
        editor.AccountSectionListFrame->AddRecordWithKeys();
        sections.FieldByName(QStringLiteral("sec_c")).SetAsString(QStringLiteral("9C"));
        sections.Post();
        // The new row was posted on the query directly, so the list is told by hand that it has
        // changed.
        editor.AccountSectionListFrame->SetModified(true);
        EXPECT_EQ(SectionTypes(sections, FirstId()), QStringLiteral("9C"));
        // Puts the section rows back, here 9A and 9B in place of 9C. The account row is in edit
        // mode on its own query and is cancelled separately.
        editor.CancelEdit();
        page->DepoAccountsQuery().Cancel();
    }
    EXPECT_EQ(SectionTypes(sections, FirstId()), QStringLiteral("9A,9B"));
    EXPECT_FALSE(sections.Filtered()) << "the page sees every section row again";

    // The delete button works on the current row, so the first account is made current again
    // before the click.
    ASSERT_TRUE(page->DepoAccountsQuery().Locate(QStringLiteral("depo_account_id"), FirstId()));
    messages.Answer(IDYES);
    page->DepoAccountListFrame->bt_DelClick();
    EXPECT_EQ(page->DepoAccountsQuery().RecordCount(), 1);
    EXPECT_EQ(SectionTypes(sections, FirstId()), QString());
    EXPECT_TRUE(page->IsModified());
    // Until here the rows are gone only from the page. After the save the tables hold one account
    // and no section types, as the account that remains had none.
    page->UpdateEdit();
    EXPECT_EQ(Scalar(QStringLiteral("select (select count(*) from order94_depo_account where doc_id = %1) || '/' || "
                                    "(select count(*) from order94_depo_account_section where doc_id = %1)")
                         .arg(docId))
                  .toString(),
              QStringLiteral("1/0"));
}

// Goes the user's way from an empty order to a stored one: depositor, account, section type,
// check, save. The rows hang together by depo_account_id, which the new account has before it is
// posted.
TEST_F(Order94PageTest, AFilledOrderIsSavedBodySectionsAndAccountsAndReadBack)
{
    auto page = Open();
    TypeIntoEdit(page->Control(QStringLiteral("DeponentEdit")), QStringLiteral("T94DEP"));
    TOrder94DepoAccountListFrame& list = *page->DepoAccountListFrame;
    TKVBBatchQuery& accounts = page->DepoAccountsQuery();
    list.AddRecordWithKeys();
    EXPECT_EQ(accounts.FieldByName(QStringLiteral("all_depo_acc_c")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(accounts.FieldByName(QStringLiteral("all_sec_c")).AsString(), QStringLiteral("N"));
    // Kept to compare with the section row further down, which has to carry the same id.
    const int accountId = accounts.FieldByName(QStringLiteral("depo_account_id")).AsInteger();
    {
        // Bind is not used, as it would look for a stored row and start an edit, while this
        // account row has just been added and is posted only at the end of the block.
        TOrder94DepoAccountForm editor;
        TfrmDirectoryItemBase* form = &editor;
        list.UpdateEditDialog(form);
        editor.SetDataSet(&accounts);
        TypeIntoEdit(editor.DeponentAccountCodeEdit, QStringLiteral("MS9400000001"));
        EXPECT_EQ(editor.DeponentAccountCodeEdit->CaptionDialog, QStringLiteral("Счета депонента T94DEP"));
        EXPECT_TRUE(editor.DeponentAccountCodeEdit->Found());
        editor.AccountSectionListFrame->AddRecordWithKeys();
        TKVBBatchQuery& sections = page->DepoAccountSectionTypesQuery();
        sections.FieldByName(QStringLiteral("sec_c")).SetAsString(QStringLiteral("9B"));
        sections.Post();
        // The frame filled in the account's id when it added the section row, although the account
        // itself is not posted until the next step.
        EXPECT_EQ(sections.FieldByName(QStringLiteral("depo_account_id")).AsInteger(), accountId);
        accounts.Post();
    }
    // The rows were posted without the list's own buttons, so its changed state is set by hand
    // before the save.
    list.SetModified(true);
    // Checks the open page before anything is written. A check on a new page would read the
    // tables, where the order is still missing.
    EXPECT_TRUE(Check(*page).isEmpty()) << Check(*page).join(QLatin1Char('\n')).toStdString();
    page->UpdateEdit();
    page.reset();
    // The action "1" in the expected text was never set in the test: it is the default of a new
    // order, stored along with the rest. concat_ws leaves out nulls, so a missing value would
    // shorten the text and fail the comparison.
    EXPECT_EQ(Scalar(QStringLiteral("select concat_ws('/', o.deponent_c, o.oper_type, a.all_depo_acc_c, a.dep_acc_c, "
                                    "a.all_sec_c, s.sec_c) from order94 o join order94_depo_account a on a.doc_id = "
                                    "o.doc_id join order94_depo_account_section s on s.depo_account_id = "
                                    "a.depo_account_id and s.doc_id = o.doc_id where o.doc_id = %1")
                         .arg(docId))
                  .toString(),
              QStringLiteral("T94DEP/1/N/MS9400000001/N/9B"));
    EXPECT_TRUE(Check(*Open()).isEmpty());
}

// The account MS9400000001 stays the same and only the depositor changes, so the lookup has to
// find it for its owner T94DEP and not for T94'Q. In both rounds the caption shows the code as
// typed.
TEST_F(Order94PageTest, TheEditorsLookupsBindTheDepositorAndACodeWithAnApostropheFindsNothing)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& accounts = page->DepoAccountsQuery();
    for (const char* depositor : {"T94DEP", "T94'Q"}) {
        SCOPED_TRACE(depositor);
        // Typed before the editor is bound, so that the editor is set up with this depositor.
        TypeIntoEdit(page->Control(QStringLiteral("DeponentEdit")), QString::fromUtf8(depositor));
        TOrder94DepoAccountForm editor;
        Bind(*page, editor, FirstId());
        editor.DeponentAccountCodeEdit->SetText(QStringLiteral("MS9400000001"));
        // QLatin1String compares the characters; comparing the two const char pointers would
        // compare addresses.
        EXPECT_EQ(editor.DeponentAccountCodeEdit->Find(), QLatin1String(depositor) == QLatin1String("T94DEP"));
        EXPECT_EQ(editor.DeponentAccountCodeEdit->CaptionDialog,
                  QStringLiteral("Счета депонента %1").arg(QString::fromUtf8(depositor)));
        // Ends the edit that Bind began, so the next round starts from an unchanged row.
        accounts.Cancel();
    }
}

// The edit window saves its pages in one transaction; the accounts, written
// last, fail at the database: nothing of the order changes, and the page
// keeps its rows for the user to save again.
TEST_F(Order94PageTest, ASaveFailingAtTheAccountsLeavesTheOrderAsItWas)
{
    StoreValidOrder();
    // Created after the valid order is stored, because that insert into the same table would be
    // refused too. The function lives in PostgreSQL's temporary schema, which belongs to this
    // connection.
    Exec(QStringLiteral("create function pg_temp.t94_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t94_refuse before insert on order94_depo_account for each row "
                        "execute function pg_temp.t94_refuse()"));
    // Joins the state of four tables into one text, so a single comparison shows whether any part
    // of the save remained. The lists are sorted inside string_agg, as their order would otherwise
    // not be fixed.
    const QString orderRows =
        QStringLiteral("select concat_ws('/', (select count(*) from orders where doc_id = %1), (select oper_type from "
                       "order94 where doc_id = %1), (select string_agg(dep_acc_c, ',' order by depo_account_id) from "
                       "order94_depo_account where doc_id = %1), (select string_agg(sec_c, ',' order by sec_c) from "
                       "order94_depo_account_section where doc_id = %1))")
            .arg(docId);
    const QString before = Column(orderRows);
    // Makes sure the snapshot is that of a filled order; two equal but empty texts would prove
    // nothing later.
    EXPECT_EQ(before, QStringLiteral("1/2/MS9400000001,MS9400000002/9A,9B"));
    auto page = Open();
    // The body, the accounts and the section types are all changed, so undoing the save has
    // something to restore in each table: the action goes from "2" to "1", the second account is
    // replaced and a type 9C is added.
    page->tblOrder().Edit();
    page->tblOrder().FieldByName(QStringLiteral("oper_type")).SetAsString(QStringLiteral("1"));
    page->tblOrder().Post();
    TKVBBatchQuery& sections = page->DepoAccountSectionTypesQuery();
    // The second account has no section types, so deleting it leaves 9A and 9B in place. One
    // account is deleted and one added, which is why two rows are expected at the end.
    ASSERT_TRUE(page->DepoAccountsQuery().Locate(QStringLiteral("depo_account_id"), FirstId() + 1));
    messages.Answer(IDYES);
    page->DepoAccountListFrame->bt_DelClick();
    page->DepoAccountListFrame->AddRecordWithKeys();
    page->DepoAccountsQuery().FieldByName(QStringLiteral("dep_acc_c")).SetAsString(QStringLiteral("MS9400000008"));
    page->DepoAccountsQuery().Post();
    sections.Append();
    // An id beyond the two that the valid order uses for its section types, so the new row clashes
    // with neither.
    sections.FieldByName(QStringLiteral("depo_account_section_id")).SetAsInteger(FirstId() + 5);
    sections.FieldByName(QStringLiteral("depo_account_id")).SetAsInteger(FirstId());
    sections.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    sections.FieldByName(QStringLiteral("sec_c")).SetAsString(QStringLiteral("9C"));
    sections.Post();
    // The exception leaves the block before Commit, and the transaction object is destroyed on the
    // way out with nothing committed. The comparison below shows that the parts written before the
    // accounts are undone as well.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(orderRows), before);
    EXPECT_EQ(page->DepoAccountsQuery().RecordCount(), 2) << "the rows stay for the user";
    EXPECT_TRUE(sections.HasPendingChanges()) << "the section rows are written again with the next save";
    EXPECT_TRUE(page->IsModified());
    // From here on the table takes inserts again on this connection.
    Exec(QStringLiteral("drop trigger t94_refuse on order94_depo_account"));
}

} // namespace
