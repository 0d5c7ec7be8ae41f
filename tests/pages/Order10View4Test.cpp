// The order 10 page of the fourth format on orders of the chain's database:
// the mark that the securities are encumbered and the list of encumbrances,
// opened, asked about, checked, saved and cancelled with the order.
#include "Order10TestSupport.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/EncumbrancesList.h"
#include "editing/frames/SecList.h"

namespace {

// Runs the 10_4 page against real rows. A test stores the order's body and encumbrances by SQL,
// opens the page on them, works its check box, edits or datasets, and compares the fields and the
// encumbrance list with the tables. The tests share docId and the message recorder of the base
// fixture. The rows go in before Open, which has the page read the order, and an answer is handed
// to the recorder before the click that asks the question.
class Order10View4Test : public Order10PageTest
{
protected:
    void SetUp() override
    {
        Order10PageTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // asked about again here; going on would insert a line for an order that was never made.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The save test counts on exactly this one line: its starting state reads "SEC1/0".
        AddLines({QStringLiteral("SEC1")});
    }

    // The order's body with the mark (null: none stored).
    void AddBody(const char* promise)
    {
        // A null pointer becomes the bare SQL word null and other text is put in quotes, so " " is
        // stored as a blank. The page treats the two differently: null is a mark never set, a
        // blank is one cleared.
        Exec(QStringLiteral("insert into order10 (doc_id, promise_ch) values (%1, %2)")
                 .arg(docId)
                 .arg(promise ? QStringLiteral("'%1'").arg(QLatin1String(promise)) : QStringLiteral("null")));
    }

    // The caller chooses encum_id, so a test adding several rows must count it up itself.
    void AddEncumbrance(int id)
    {
        Exec(QStringLiteral("insert into encumbrances (encum_id, doc_id, encum_code) values (%1, %2, 'PLED')")
                 .arg(id)
                 .arg(docId));
    }

    // Counts the rows of the table, while EncumCount() tells what the open page holds. The two
    // differ as long as a drop is not saved.
    int StoredEncumbrances()
    {
        return Scalar(QStringLiteral("select count(*) from encumbrances where doc_id = %1").arg(docId)).toInt();
    }
};

// Both the mark shown and the read-only state of the list are checked, since the second depends on
// the mark and on the order's own read-only state together.
TEST_F(Order10View4Test, AnUnsetMarkFollowsTheEncumbrancesAndAReadOnlyOrderListsThemReadOnly)
{
    struct Case
    {
        const char* what;
        const char* promise;
        int encumbrances;
        bool readOnly;
        const char* shownPromise;
        bool listReadOnly;
    };
    // Only a null mark is derived: one encumbrance gives "Y" and an open list, none gives a blank
    // and a closed one. A stored blank stays a blank even with an encumbrance there. On a
    // read-only order null is left as it is and shows as empty text.
    const Case cases[] = {
        {"never set, with encumbrances", nullptr, 1, false, "Y", false},
        {"never set, without", nullptr, 0, false, " ", true},
        {"set", "Y", 1, false, "Y", false},
        {"cleared", " ", 1, false, " ", true},
        {"read-only and set", "Y", 1, true, "Y", true},
        {"read-only and never set", nullptr, 1, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse one docId, so the rows of the case before have to go first. The delete
        // on order10 has no condition and empties the table; only the encumbrances are limited to
        // this order.
        Exec(QStringLiteral("delete from order10; delete from encumbrances where doc_id = %1").arg(docId));
        AddBody(c.promise);
        for (int i = 0; i < c.encumbrances; ++i)
            AddEncumbrance(900 + i);
        auto page = Open("10_4", c.readOnly);
        EXPECT_EQ(Field(*page, "promise_ch"), QString::fromLatin1(c.shownPromise));
        EXPECT_EQ(page->EncumbrancesListFrame->ReadOnly(), c.listReadOnly);
        EXPECT_EQ(page->EncumbrancesListFrame->EncumCount(), c.encumbrances);
        EXPECT_EQ(page->EncumbrancesListFrame->OrderType(), QStringLiteral("10"));
    }
}

// The question depends on there being something to lose: the same click over an empty list clears
// the mark silently.
TEST_F(Order10View4Test, ClearingTheMarkOverEncumbrancesAsksFirst)
{
    struct Case
    {
        const char* what;
        int encumbrances;
        int answer; // 0: no question expected
        const char* promise;
        int left;
        bool listReadOnly;
    };
    // With two encumbrances, IDYES leaves a blank mark, no rows and a closed list; IDNO leaves
    // "Y", both rows and an open list.
    const Case cases[] = {
        {"yes drops them", 2, IDYES, " ", 0, true},
        {"no sets the mark again", 2, IDNO, "Y", 2, false},
        {"nothing to drop, nothing asked", 0, 0, " ", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(QStringLiteral("delete from order10; delete from encumbrances where doc_id = %1").arg(docId));
        AddBody("Y");
        for (int i = 0; i < c.encumbrances; ++i)
            AddEncumbrance(900 + i);
        auto page = Open("10_4");
        page->Showing();
        // The recorder belongs to the fixture and keeps the messages of earlier cases, so the
        // click is judged by the growth of the count and not by the count itself.
        const size_t asked = messages.Messages().size();
        if (c.answer)
            messages.Answer(c.answer);
        page->EncumbrancesFrameEnableCheckBox->click();
        ASSERT_EQ(messages.Messages().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) {
            const auto& question = messages.Messages().back();
            EXPECT_EQ(question.text,
                      QStringLiteral("Снятие флага приведет к удалению всех обременений.\r\nСнять флаг?"));
            // Of the Yes and No buttons the second is the default, so pressing Enter without
            // reading keeps the encumbrances.
            EXPECT_EQ(question.flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        }
        EXPECT_EQ(Field(*page, "promise_ch"), QString::fromLatin1(c.promise));
        // The box has to follow the field: after a "no" the click has already unchecked it, and
        // the page must check it again.
        EXPECT_EQ(page->EncumbrancesFrameEnableCheckBox->isChecked(), QLatin1String(c.promise) == QLatin1String("Y"));
        EXPECT_EQ(page->EncumbrancesListFrame->EncumCount(), c.left);
        EXPECT_EQ(page->EncumbrancesListFrame->ReadOnly(), c.listReadOnly);
        // Setting the mark again opens the list for editing.
        if (!page->EncumbrancesFrameEnableCheckBox->isChecked()) {
            page->EncumbrancesFrameEnableCheckBox->click();
            EXPECT_FALSE(page->EncumbrancesListFrame->ReadOnly());
        }
    }
}

// Dropping is a pending change of the page until UpdateEdit. The first half cancels it and finds
// the row in the list and the table, the second half saves it and finds the row gone.
TEST_F(Order10View4Test, DroppedEncumbrancesGoOnSaveAndComeBackOnCancel)
{
    AddBody("Y");
    AddEncumbrance(901);
    auto page = Open("10_4");
    page->Showing();
    messages.Answer(IDYES);
    page->EncumbrancesFrameEnableCheckBox->click();
    EXPECT_TRUE(page->IsModified());
    page->CancelEdit();
    EXPECT_EQ(page->EncumbrancesListFrame->EncumCount(), 1);
    EXPECT_EQ(StoredEncumbrances(), 1);

    // A new page reads the order afresh, so the second half does not lean on what the cancelled
    // page still holds.
    auto again = Open("10_4");
    again->Showing();
    messages.Answer(IDYES);
    again->EncumbrancesFrameEnableCheckBox->click();
    again->UpdateEdit();
    EXPECT_EQ(StoredEncumbrances(), 0);
    // The saved mark is a blank and not null, so the next opening takes it as cleared instead of
    // deriving it from the encumbrances.
    EXPECT_EQ(Column(QStringLiteral("select promise_ch from order10 where doc_id = %1").arg(docId)),
              QStringLiteral(" "));
}

// The lines go before the body and the encumbrances after it, in one
// transaction: when the encumbrances are refused, the lines written before
// are taken back by the database and stay the user's pending changes, so the
// next save writes them.
TEST_F(Order10View4Test, ASaveFailingAtTheEncumbrancesKeepsTheNewLinesForTheNextSave)
{
    AddBody("Y");
    // The trigger refuses inserts into encumbrances only, so the securities line is accepted first
    // and the save breaks at a later step. The function sits in the session's temporary schema and
    // leaves nothing behind in the copy.
    Exec(QStringLiteral("create function pg_temp.t10_refuse() returns trigger language plpgsql as $$ begin "
                        "raise exception 'строка отвергнута'; end $$;"
                        "create trigger t10_refuse before insert on encumbrances for each row "
                        "execute function pg_temp.t10_refuse()"));
    // One text holds both tables: the codes in order, a slash, the number of encumbrances. Both
    // places marked %1 are filled by the single arg call.
    const QString stored = QStringLiteral("select concat_ws('/', (select string_agg(sec_code, ',' order by sec_code) "
                                          "from order_sec where doc_id = %1), (select count(*) from encumbrances "
                                          "where doc_id = %1))")
                               .arg(docId);
    ASSERT_EQ(Column(stored), QStringLiteral("SEC1/0"));
    auto page = Open("10_4");
    TKVBBatchQuery& lines = page->frmSecList1->tblSecList();
    lines.Append();
    lines.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    lines.FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("SEC2"));
    lines.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("5"));
    lines.Post();
    // The line was added through the dataset and not through the frame's controls, so the test
    // marks the frame as modified itself.
    page->frmSecList1->SetModified();
    TKVBBatchQuery& encumbrances = page->EncumbrancesListFrame->DataSet();
    encumbrances.Append();
    encumbrances.FieldByName(QStringLiteral("encum_id")).SetAsInteger(902);
    encumbrances.FieldByName(QStringLiteral("doc_id")).SetAsInteger(docId);
    encumbrances.FieldByName(QStringLiteral("encum_code")).SetAsString(QStringLiteral("PLED"));
    encumbrances.Post();

    // The exception leaves the block before Commit, so the transaction ends uncommitted and SEC2
    // is taken back with it.
    EXPECT_ANY_THROW({
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    });
    EXPECT_EQ(Column(stored), QStringLiteral("SEC1/0"));
    EXPECT_TRUE(page->IsModified());

    Exec(QStringLiteral("drop trigger t10_refuse on encumbrances"));
    {
        // Nothing is entered again before this save: SEC2 and encumbrance 902 can reach the tables
        // only from the changes the page kept after the failure.
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    EXPECT_EQ(Column(stored), QStringLiteral("SEC1,SEC2/1"));
}

TEST_F(Order10View4Test, ASetMarkWantsOneEncumbranceAtLeastAndTheCheckFailsOnIt)
{
    // Everything else in order: the missing encumbrance alone fails the check.
    Exec(QStringLiteral("insert into order10 (doc_id, promise_ch, deponent_c, dep_acc_c, sec_c, corr_code, "
                        "cor_acc_c, cor_sec_c) values (%1, 'Y', 'T10DEP1', 'MS0000000011', '00000000000000001', "
                        "'T10DEP2', 'MS0000000033', '00000000000000003')")
             .arg(docId));
    auto page = Open("10_4", false, QStringLiteral("KVB000000000"), QString());
    // The whole list is compared, so a further message from another rule would fail the test too.
    // The ending @1 is the PageIndex that Open gives the page.
    EXPECT_EQ(Check(*page), QStringList{QStringLiteral("Не создано ни одного обременения ценной бумаги @1")});
    // Check returns only the texts, so the check is run once more for its result code.
    EXPECT_EQ(page->SyntaxCheck(docId), etError);
    // Still no encumbrance exists; blanking the mark alone must silence the rule.
    page->tblOrder().FieldByName(QStringLiteral("promise_ch")).SetAsString(QStringLiteral(" "));
    EXPECT_TRUE(Check(*page).isEmpty());
    EXPECT_EQ(page->SyntaxCheck(docId), etSuccess);
}

TEST_F(Order10View4Test, TheListFollowsTheTargetSectionAndAccountChosen)
{
    // The account has no type after SetUp. A type of its own makes sure the value read below was
    // looked up for this account.
    Exec(QStringLiteral("insert into account_types (account_type, description) values ('T10A', 'Тест') "
                        "on conflict do nothing;"
                        "update accounts set account_type = 'T10A' where account_code = 'MS0000000033'"));
    AddBody("Y");
    auto page = Open("10_4");
    // Depositor, account and section are set in this order because the account is looked up within
    // the depositor chosen.
    page->edDeponent2_code->SetCodeStr(QStringLiteral("T10DEP2"));
    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000033"));
    page->edAccount2_part2->SetCodeStr(QStringLiteral("DR000000000000003"));
    EXPECT_EQ(page->EncumbrancesListFrame->AccountType(), QStringLiteral("T10A"));
    EXPECT_EQ(page->EncumbrancesListFrame->SectionCode(), QStringLiteral("DR000000000000003"));
    // The section type is the start of the code, "DR" out of "DR000000000000003". No such section
    // is stored by SetUp, so the list takes the code as typed.
    EXPECT_EQ(page->EncumbrancesListFrame->SectionType(), QStringLiteral("DR"));
    // This account exists with type S but belongs to T10DEP1, while the side names T10DEP2. The
    // type must become empty and neither stay T10A nor turn to S.
    page->edDeponent2->SetCodeStr(QStringLiteral("MS0000000011"));
    EXPECT_EQ(page->EncumbrancesListFrame->AccountType(), QString()) << "not the depositor's account";
}

} // namespace
