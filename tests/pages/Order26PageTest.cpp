// The page of order 26 on a copy of the chain's database: each side given by
// identifier or by account and section, the codes' characters and lengths,
// the basis document, the securities list and its line editor, the lookups
// that follow the depositor (a code with an apostrophe finds nothing and
// breaks nothing), and a filled order saved and read back.
#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-accounts/Order26Page.h"
#include "pages/orders-accounts/Order26Pages.h"
#include "pages/orders-accounts/Order26SecuritiesFrame.h"
#include "pages/orders-accounts/Order26SecurityForm.h"

#include "OrderPageTestSupport.h"

#include <QApplication>
#include <QFocusEvent>

#include <memory>

namespace {

// The texts reported, without their page indexes.
QStringList Texts(const QStringList& reported)
{
    // A reported text carries its page index after " @". Taking section 0 keeps what stands before
    // the first such mark, and a text without the mark stays whole.
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

// Most of the work is shared: SetUp adds the dictionaries and an empty order, StoreValidOrder
// writes a body and a line that pass, Open loads them into a page and Check returns the texts
// reported. The checking tests change one thing in the stored order before opening the page, so a
// reported error can be traced to that change.
class Order26PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base setup does not stop this function by itself. Going
        // on would insert test rows after a setup that did not finish.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Three depositors have one account and one section apiece, so a lookup that ignores the
        // depositor finds a foreign account and is noticed. The doubled apostrophe is SQL quoting:
        // the stored code is T26'Q. S26B has no ISIN, which the line editor test relies on.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('T26DEP1', 'Депонент один', 'Y', 'N', 'Y'), ('T26DEP2', 'Депонент два', 'Y', 'N', 'Y'), "
            "('T26''Q', 'С апострофом', 'Y', 'N', 'Y');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'T26DEP1'), "
            "('MS0000000033', 'T26DEP2'), ('MS0000000044', 'T26''Q');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('T26DEP1', 'MS0000000011', '00000000000000001', '10000001'), "
            "('T26DEP2', 'MS0000000033', '00000000000000003', '10000003'), "
            "('T26''Q', 'MS0000000044', '00000000000000004', '10000004');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S26A', 'Бумага А', 'RU000A0JX0J2', 'KVB', 'Y'), ('S26B', 'Бумага Б', null, 'KVB', 'Y')"));
        docId = AddEditOrder(217, QStringLiteral("26"));
    }

    // A whole order that passes: both sides by account and section, the deal and one line.
    void StoreValidOrder()
    {
        // Old rows are removed first, so the function can be called again in a loop and undoes the
        // previous case's change. Lines are deleted before the body and inserted after it. %1 is
        // the document in all places and %2 the key of the line, made as docId times ten.
        Exec(QStringLiteral("delete from order26_sec where doc_id = %1; delete from order26 where doc_id = %1;"
                            "insert into order26 (doc_id, deponent_c, dep_acc_c, sec_c, corr_code, corr_acc_c, "
                            "corr_sec_c, deal_reference, date_deal) values (%1, 'T26DEP1', 'MS0000000011', "
                            "'00000000000000001', 'T26DEP2', 'MS0000000033', '00000000000000003', 'REF1', "
                            "timestamp '2026-12-01');"
                            "insert into order26_sec (order26_sec_id, doc_id, security_c, security_q) values "
                            "(%2, %1, 'S26A', '5')")
                 .arg(docId)
                 .arg(docId * 10));
    }

    // Loads whatever is stored for docId at this moment, so a test has to change the tables before
    // calling it. Without a stored body the page starts unfilled, as the saving test uses it. The
    // page points to params and must go before the fixture does.
    std::unique_ptr<TOrder26View1Frame> Open(bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        auto page = std::make_unique<TOrder26View1Frame>(Order26Description());
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->OnPageEnter();
        return page;
    }

    QStringList Check(TOrder26View1Frame& page)
    {
        // The shared checker is started before the page reports to it, and the messages are
        // collected last. Check changes nothing in the order, so a test can repeat it on one page.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(docId);
        return Texts(Reported());
    }

    int docId = 0;
    TParamStore params;
    RecordingMessageService messages;
    // Declared after messages because it is built from it. Members are destroyed in reverse order,
    // so the scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
};

TEST_F(Order26PageTest, AWholeOrderPassesAndEachSideFailsByItsOwnRule)
{
    const QString conflict = QStringLiteral("Поле \"Счет депо\" не должно быть заполнено");
    const QString empty =
        QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо");
    struct Case
    {
        const char* change;
        QStringList errors;
    };
    // The same table runs for both sides: the placeholders become the source columns in the first
    // pass and the target columns in the second, which proves the two sides keep the same rules.
    for (const bool source : {true, false}) {
        const QString id = source ? QStringLiteral("section_id") : QStringLiteral("corr_sec_id");
        const QString account = source ? QStringLiteral("dep_acc_c") : QStringLiteral("corr_acc_c");
        const QString section = source ? QStringLiteral("sec_c") : QStringLiteral("corr_sec_c");
        // The wrong values break one rule apiece. MS000000001 has 11 characters, Ms0000000011 has
        // the right 12 but a small letter, and the bad section keeps its 17 characters with a
        // letter at the end. For the target, identifier 10000001 belongs to the other depositor
        // and still passes, so these checks do not compare owners.
        const Case cases[] = {
            {"", {}},
            // The identifier alone passes.
            {"{id} = '10000001', {account} = null, {section} = null", {}},
            // The identifier and the account: the account is refused by the disabled rule.
            {"{id} = '10000001'", {conflict}},
            {"{account} = 'MS000000001'", {QStringLiteral("Поле \"Счет депо\" должно содержать строго 12 символов")}},
            {"{account} = 'Ms0000000011'", {QStringLiteral("В поле \"Счет депо\" указаны недопустимые символы")}},
            {"{section} = '0000000000000000a'",
             {QStringLiteral("В поле \"Раздел счета депо\" указаны недопустимые символы")}},
            {"{account} = null, {section} = null", {empty}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(source ? "source" : "target", c.change).toStdString());
            // Restores the valid order on each pass; otherwise the nulls and wrong values of
            // earlier cases would pile up.
            StoreValidOrder();
            // The empty change stands for the untouched order. It is skipped because an update
            // with nothing after "set" is not valid SQL.
            if (*c.change)
                Exec(QStringLiteral("update order26 set %1 where doc_id = %2")
                         .arg(QString::fromLatin1(c.change)
                                  .replace(QStringLiteral("{id}"), id)
                                  .replace(QStringLiteral("{account}"), account)
                                  .replace(QStringLiteral("{section}"), section))
                         .arg(docId));
            auto page = Open();
            const QStringList errors = Check(*page);
            // The whole list is compared, so an extra message fails the case just as a missing one
            // does.
            EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(Order26PageTest, TheBasisTheDealAndTheLinesAreCheckedWithThePartsTexts)
{
    const QString basis =
        QStringLiteral("Должны быть заполнены либо все реквизиты документы основания, либо ни одного");
    struct Case
    {
        const char* statement;
        QStringList errors;
    };
    // The basis is all or nothing: based_on alone is refused, while the three fields together
    // pass, as does the stored order with none of them. For the quantity -1 is refused and 0
    // passes, so the bound includes zero.
    const Case cases[] = {
        {"update order26 set based_on = 'Договор' where doc_id = %1", {basis}},
        {"update order26 set based_on = 'Договор', based_numb = '1', based_date = timestamp '2026-11-30' "
         "where doc_id = %1",
         {}},
        {"update order26 set deal_reference = 'ref-1' where doc_id = %1",
         {QStringLiteral("В поле \"Референс\" указаны недопустимые символы")}},
        {"update order26 set deal_reference = null, date_deal = null where doc_id = %1",
         {RequiredFieldMessage(QStringLiteral("Референс")), RequiredFieldMessage(QStringLiteral("Дата сделки"))}},
        {"delete from order26_sec where doc_id = %1", {QStringLiteral("Необходимо указать ценные бумаги")}},
        {"update order26_sec set security_q = '-1' where doc_id = %1",
         {QStringLiteral("Количество ценных бумаг должно быть больше или равно нулю")}},
        {"update order26_sec set security_q = '0' where doc_id = %1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        StoreValidOrder();
        // The statements contain Cyrillic text and are therefore decoded as UTF-8 before the
        // document number is put in.
        Exec(QString::fromUtf8(c.statement).arg(docId));
        auto page = Open();
        QStringList errors = Check(*page);
        // Both lists are sorted because the case without reference and date reports two messages,
        // and their order is not part of the rule.
        errors.sort();
        QStringList expected = c.errors;
        expected.sort();
        EXPECT_EQ(errors, expected) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order26PageTest, TheLookupsFollowTheDepositorAndACodeWithAnApostropheFindsOnlyItsOwn)
{
    StoreValidOrder();
    auto page = Open();
    // The loaded account MS0000000011 belongs to T26DEP1, the source depositor of the stored
    // order. This success shows the lookup works, which gives the refusal below its meaning.
    EXPECT_TRUE(page->edAccount1->Find()) << "the account of the source depositor";
    page->edAccount1->SetText(QStringLiteral("MS0000000033"));
    EXPECT_FALSE(page->edAccount1->Find()) << "the target's account is not the source depositor's";
    // The depositor is changed on the open page, and the account and section lookups must follow
    // it without reopening. An apostrophe put unquoted into the SQL would break the statement
    // here.
    TypeIntoEdit(page->edDeponent1_code, QStringLiteral("T26'Q"));
    page->edAccount1->SetText(QStringLiteral("MS0000000044"));
    EXPECT_TRUE(page->edAccount1->Find());
    // This account was found under the first depositor. Its refusal now shows that the filter was
    // replaced and not merely widened.
    page->edAccount1->SetText(QStringLiteral("MS0000000011"));
    EXPECT_FALSE(page->edAccount1->Find());
    // The section identifier follows the depositor as well: 10000004 is the section of T26'Q.
    page->SectionIdentCodeEdit->SetText(QStringLiteral("10000004"));
    EXPECT_TRUE(page->SectionIdentCodeEdit->Find());
    // The caption shows the code as the user knows it, with a single apostrophe; doubling belongs
    // to SQL alone.
    EXPECT_EQ(page->edAccount1->CaptionDialog, QStringLiteral("Счета депонента T26'Q"));
}

TEST_F(Order26PageTest, AFilledOrderIsSavedBodyAndLinesAndReadBack)
{
    // No body is stored beforehand, so the row read back at the end was written by this page.
    auto page = Open();
    TypeIntoEdit(page->edDeponent1_code, QStringLiteral("T26DEP1"));
    // The source is given by identifier and the target by account and section, so one order covers
    // both permitted forms.
    TypeIntoEdit(page->SectionIdentCodeEdit, QStringLiteral("10000001"));
    TypeIntoEdit(page->edDeponent2_code, QStringLiteral("T26DEP2"));
    TypeIntoEdit(page->edAccount2, QStringLiteral("MS0000000033"));
    TypeIntoEdit(page->edSection2, QStringLiteral("00000000000000003"));
    TypeIntoEdit(page->Control(QStringLiteral("edDealReference")), QStringLiteral("REF26"));
    TypeIntoEdit(page->Control(QStringLiteral("edDateDeal")), QStringLiteral("01.12.2026"));
    TKVBBatchQuery& lines = page->Securities();
    // The test sets just the code and quantity of the new line. The later select by doc_id finds
    // it, so the link to the document must come from this call.
    page->frmSecurities->AddRecordWithKeys();
    lines.FieldByName(QStringLiteral("security_c")).SetAsString(QStringLiteral("S26A"));
    lines.FieldByName(QStringLiteral("security_q")).SetAsString(QStringLiteral("7"));
    // Completes the new line in the data set, so that the check and the save below work on a
    // finished record.
    lines.Post();
    EXPECT_TRUE(page->IsModified());
    EXPECT_TRUE(Check(*page).isEmpty()) << Check(*page).join(QLatin1Char('\n')).toStdString();
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());
    // The page is destroyed before the reading, so the values below come from the tables and the
    // reopened page cannot share its state.
    page.reset();

    // concat_ws leaves out nulls. Eight columns are named but seven values come back: dep_acc_c
    // was not filled and disappears between 10000001 and T26DEP2. An empty string stored in its
    // place would show as a double slash and fail the comparison.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('/', deponent_c, section_id, dep_acc_c, corr_code, corr_acc_c, "
                                    "corr_sec_c, deal_reference, to_char(date_deal, 'YYYY-MM-DD')) from order26 "
                                    "where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("T26DEP1/10000001/T26DEP2/MS0000000033/00000000000000003/REF26/2026-12-01"));
    EXPECT_EQ(Column(QStringLiteral("select security_c || '/' || security_q from order26_sec where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("S26A/7"));
    auto reopened = Open();
    EXPECT_EQ(reopened->Securities().RecordCount(), 1);
    // The line stores the security's code; its short name comes from the securities dictionary,
    // which shows that the lookup works on a reopened order too.
    EXPECT_EQ(reopened->frmSecurities->SecurityShortName(QStringLiteral("S26A")), QStringLiteral("Бумага А"));
    EXPECT_TRUE(Check(*reopened).isEmpty());
}

// The edit window saves its pages in one transaction; the lines, written
// after the body, fail at the database: nothing of the order changes, and
// the page keeps the line for the user to mend and save again.
TEST_F(Order26PageTest, ASaveFailingAtTheLinesLeavesTheOrderAsItWas)
{
    StoreValidOrder();
    // The trigger is created after StoreValidOrder, whose own insert into order26_sec it would
    // refuse. It fires before the insert of a line and raises an exception, so a save can write
    // the body and then fail.
    Exec(QStringLiteral("create function pg_temp.t26_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t26_refuse before insert on order26_sec for each row "
                        "execute function pg_temp.t26_refuse()"));
    // Packs the order's presence, its reference and its securities into one string, so a single
    // comparison covers the body and the lines.
    const QString orderRows = QStringLiteral(
        "select concat_ws('/', (select count(*) from orders where doc_id = %1), (select deal_reference from order26 "
        "where doc_id = %1), (select string_agg(security_c, ',') from order26_sec where doc_id = %1))")
                                  .arg(docId);
    const QString before = Column(orderRows);
    auto page = Open();
    // The reference is changed as well as the lines. If the body were kept after the failed save,
    // the string would show NEWREF.
    TypeIntoEdit(page->Control(QStringLiteral("edDealReference")), QStringLiteral("NEWREF"));
    page->frmSecurities->AddRecordWithKeys();
    page->Securities().FieldByName(QStringLiteral("security_c")).SetAsString(QStringLiteral("S26B"));
    page->Securities().FieldByName(QStringLiteral("security_q")).SetAsString(QStringLiteral("1"));
    page->Securities().Post();
    // The exception leaves the block before Commit is reached, and the transaction object goes out
    // of scope on the way. The page lives outside the block and can be examined afterwards.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(orderRows), before);
    // Pins down the starting value. Without it two empty results would count as an unchanged
    // order.
    EXPECT_EQ(before, QStringLiteral("1/REF1/S26A"));
    // The two records are the stored S26A and the new S26B, which exists on the page but not in
    // the table.
    EXPECT_EQ(page->Securities().RecordCount(), 2) << "the new line stays for the user";
    // The page must still count as modified, or the unsaved line could be lost without a further
    // save.
    EXPECT_TRUE(page->IsModified());
    // The trigger sits on the table itself and would refuse later inserts there. The expectations
    // above do not stop the test when they fail, so this line is reached in that case too.
    Exec(QStringLiteral("drop trigger t26_refuse on order26_sec"));
}

TEST_F(Order26PageTest, TheLineEditorFillsTheIsinOfAChosenCodeAndClearsItForAnUnknownOne)
{
    StoreValidOrder();
    auto page = Open();
    // Refers to the page's own data set, not a copy. The page is declared before the editor and so
    // outlives it.
    TKVBBatchQuery& lines = page->Securities();
    OpenDocument open(QStringLiteral("T26DEP1"));
    TOrder26SecurityForm editor;
    lines.First();
    // The line is put into edit before the editor receives the data set, so a typed code and the
    // ISIN found for it go into this line.
    lines.Edit();
    editor.SetDataSet(&lines);
    struct Case
    {
        const char* code;
        const char* isin;
    };
    // The order matters: the unknown code comes after a known one, so an empty ISIN shows it was
    // cleared, and S26A then has to fill it again. S26B is a known security without an ISIN, so it
    // too must leave the field empty and not keep the previous value.
    const Case cases[] = {{"S26A", "RU000A0JX0J2"}, {"NOSUCH", ""}, {"S26A", "RU000A0JX0J2"}, {"S26B", ""}};
    for (const Case& c : cases) {
        TypeIntoEdit(editor.edSecurityCode, QString::fromLatin1(c.code));
        // The value is read from the line's field, not from the control, so it is what a save
        // would take.
        EXPECT_EQ(lines.FieldByName(QStringLiteral("security_isin")).AsString(), QString::fromLatin1(c.isin))
            << c.code;
    }
    // The ISIN follows from the code, so the user can read it but not type one that disagrees.
    EXPECT_TRUE(editor.edIsin->isReadOnly());
    EXPECT_EQ(editor.edSecurityCode->CaptionDialog, QStringLiteral("Депозитарные коды ценных бумаг"));
    // Drops the trial codes, so the line leaves edit with its former values before the editor and
    // the page are destroyed.
    lines.Cancel();
}

} // namespace
