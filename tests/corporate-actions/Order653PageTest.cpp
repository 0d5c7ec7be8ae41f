// The page of the beneficiary disclosure instruction on a copy of the chain's
// database with CA313 requests, clients, intermediaries, accounts and
// sections of its own: the chain of intermediaries, the beneficiaries with
// their intermediaries deleted and restored, the names from the directories,
// the fill from the request, the account rules, the checks with their
// texts, the total kept to the sum, and a filled order saved and read back.
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653BeneficiaryForm.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediariesFrame.h"
#include "pages/corporate-actions/beneficiary/Order653IntermediaryForm.h"
#include "pages/corporate-actions/beneficiary/Order653Page.h"
#include "pages/corporate-actions/beneficiary/Order653Pages.h"

#include "../pages/OrderPageTestSupport.h"

#include <QApplication>
#include <QTimer>

#include <memory>
#include <tuple>

namespace {

constexpr int kBeneficiaryOrder = 247;

// The texts of the two chain checks, shared by several cases, as the page reports them word for
// word.
const QString kNumbering = QStringLiteral("Нарушена нумерация цепочки посредников");
const QString kUniqueness = QStringLiteral("Нарушена уникальность кодов посредников");
// Joins the twelve fields that a request fills into one line, so a single comparison covers them.
// concat_ws leaves nulls out, which would shift the later values, so the columns expected to be
// empty in some test are turned into "-" to hold their place.
const QString kFillColumns = QStringLiteral(
    "select concat_ws('|', deponent, coalesce(section_id, '-'), coalesce(account, '-'), coalesce(section, '-'), "
    "account_euroclear, action_type, reference, coalesce(to_char(fixation_date, 'YYYY-MM-DD'), '-'), security_code, "
    "isin, option_number, option_type) from beneficiary_order where doc_id = %1");

// Keeps the part of a reported text before " @", so the expected lists hold the wording alone. A
// text without that mark stays whole.
QStringList Texts_Order653PageTest(const QStringList& reported)
{
    QStringList texts;
    for (const QString& text : reported)
        texts << text.section(QStringLiteral(" @"), 0, 0);
    return texts;
}

// The fixture stores its own directory rows and requests, then offers three steps to the tests:
// StoreValidOrder writes a passing order, Open loads it into a page, and Check runs the checks and
// returns their texts. Most cases store the valid order, spoil one thing in it and compare the
// reported list, so an unexpected extra message fails the case as well.
class Order653PageTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // The inserts below need the database that the base class prepares, so nothing is stored
        // when the base has skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The expected texts rest on who owns what: B653DEP holds MS0000000011 with section
        // 10000001 and the account ZQ0000000001, and B653DEP2 holds MS0000000022 with section
        // 20000002. The type ZQ and the group HHHH may already be in the copied database, so those
        // two rows are inserted in a way that tolerates an existing one.
        Exec(QStringLiteral(
            "insert into persons (person_code, short_name, is_deponent, is_client, is_entrustor) values "
            "('B653DEP', 'Депонент раскрытия', 'Y', 'N', 'Y'), ('B653DEP2', 'Депонент второй', 'Y', 'N', 'Y'), "
            "('B653CLI1', 'Клиент один', 'N', 'Y', 'N'), ('B653CLI2', 'Клиент два', 'N', 'Y', 'N');"
            "insert into accounts (account_code, person_code) values ('MS0000000011', 'B653DEP'), "
            "('ZQ0000000001', 'B653DEP'), ('MS0000000022', 'B653DEP2');"
            "insert into sections (person_code, account_code, section_code, section_id) values "
            "('B653DEP', 'MS0000000011', '00000000000000001', '10000001'), "
            "('B653DEP2', 'MS0000000022', '00000000000000002', '20000002');"
            "insert into intermediaries (intm_code, intm_name) values ('INT1', 'Брокер один'), "
            "('INT2', 'Брокер два'), ('INT3', 'Брокер три');"
            "insert into securities (security_c, short_name, isin_code, dc, isactive) values "
            "('S653', 'Акции США', 'US0000000001', 'KVB', 'Y'), ('S653B', 'Другие акции', 'US0000000002', 'KVB', 'Y');"
            // A clearing account: its type in the group HHHH.
            "insert into account_types (account_type, description, in_use) values ('ZQ', 'Клиринговый', 'Y') "
            "on conflict do nothing;"
            "insert into account_type_groups (code, item_name) select 'HHHH', 'Клиринговые' "
            "where not exists (select 1 from account_type_groups where code = 'HHHH');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code) values ('ZQ', 'HHHH')"));
        docId = AddEditOrder(kBeneficiaryOrder, QStringLiteral("653"));
        // Two requests share the number REQ-1, the document date and the values, and differ in
        // their reference. The one inserted later, REF-1, is the one the page is expected to pick,
        // so the order of these two calls matters.
        AddRequest(QStringLiteral("REQ-1"), QStringLiteral("'MS0000000011'"), QStringLiteral("null"),
                   QStringLiteral("timestamp '2026-11-30'"), QStringLiteral("REF-OLD"));
        AddRequest(QStringLiteral("REQ-1"), QStringLiteral("'MS0000000011'"), QStringLiteral("null"),
                   QStringLiteral("timestamp '2026-11-30'"), QStringLiteral("REF-1"));
    }

    // A CA313 request of the number to the depositor B653DEP; its id.
    int AddRequest(const QString& number, const QString& account, const QString& sectionId, const QString& fixation,
                   const QString& reference)
    {
        // The id is taken from the insert itself through "returning", because the rows in reports
        // and tax_disclosure_reports must carry the same doc_id.
        const int request = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                  "keep_status, doc_read, user_created) values (timestamp "
                                                  "'2026-12-01 09:00:00', 'REPORT', '%1', 'RCVD', 'WORK', 'N', 'N') "
                                                  "returning doc_id")
                                   .arg(number))
                                .toInt();
        // account, sectionId and fixation are spliced in as SQL, so the caller passes quoted text
        // or the word null. The reference is plain text, since its quotes stand in the statement.
        // The section column is null in each request made here.
        Exec(QStringLiteral("insert into reports (doc_id, out_form, reciv_code) values (%1, 'CA313', 'B653DEP');"
                            "insert into tax_disclosure_reports (doc_id, account_code, section_id, section, "
                            "account_euroclear, action_type, reference, fixation_date, security_code, isin, "
                            "option_number, option_type) values (%1, %2, %3, null, 'EC-1', 'DVCA', '%5', %4, 'S653', "
                            "'US0000000001', '001', 'CASH')")
                 .arg(request)
                 .arg(account, sectionId, fixation, reference));
        return request;
    }

    // A whole order that passes: the request's values, two beneficiaries and
    // a chain of two intermediaries of the first.
    void StoreValidOrder()
    {
        // Old rows are removed from the children up to the order, so this can be called again for
        // the same docId in a loop of cases. The ids are docId * 10 + 1 and docId * 10 + 2, used
        // once for the beneficiaries and once for the intermediaries; both intermediaries hang on
        // the first beneficiary. The total of 150 is the sum of 100 and 50, as the sum check
        // demands.
        Exec(QStringLiteral(
                 "delete from beneficiary_order_intermediaries where doc_id = %1;"
                 "delete from beneficiary_order_beneficiaries where doc_id = %1;"
                 "delete from beneficiary_order where doc_id = %1;"
                 "insert into beneficiary_order (doc_id, outgoing_number, deponent, account, account_euroclear, "
                 "total_quantity, action_type, reference, fixation_date, security_code, isin, option_number, "
                 "option_type) values (%1, 'REQ-1', 'B653DEP', 'MS0000000011', 'EC-1', '150', 'DVCA', 'REF-1', "
                 "timestamp '2026-11-30', 'S653', 'US0000000001', '001', 'CASH');"
                 "insert into beneficiary_order_beneficiaries (beneficiary_order_beneficiaries_id, doc_id, "
                 "beneficiary_code, beneficiary_name, quantity) values (%2, %1, 'B653CLI1', 'Клиент один', '100'), "
                 "(%3, %1, 'B653CLI2', 'Клиент два', '50');"
                 "insert into beneficiary_order_intermediaries (beneficiary_order_intermediaries_id, doc_id, "
                 "beneficiary_order_beneficiaries_id, intermediary_number, intermediary_code, intermediary_name) "
                 "values (%2, %1, %2, '1', 'INT1', 'Брокер один'), (%3, %1, %2, '2', 'INT2', 'Брокер два')")
                 .arg(docId)
                 .arg(docId * 10 + 1)
                 .arg(docId * 10 + 2));
    }

    // Takes a page through its opening in a fixed order: the parameters first, then the body of
    // the order, the default values, the checks and the entry to the page. With readOnly the same
    // steps run on a page that is told not to edit.
    std::unique_ptr<TfrmOrder653View1> Open(bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        params.SetPBNB(QStringLiteral("SetDefaultValue"), true);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        // The initiator is what an order without a deponent takes as its deponent; the test of the
        // filled order relies on it.
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("B653DEP"));
        auto page = std::make_unique<TfrmOrder653View1>(Order653Description());
        // The page gets a pointer to the fixture's own store, so the store has to outlive the
        // page. It does, because the pages are locals of the test bodies. Two pages opened in one
        // test share this store.
        page->DocParamStore = &params;
        page->PageIndex = 1;
        page->OpenBodyOrder(docId);
        page->SetDefaultValue();
        page->SetChecks();
        page->OnPageEnter();
        return page;
    }

    // BeginChecking comes first so that Reported afterwards yields the messages of this run.
    // SetChecks is called again because the data may have been changed since Open made its own
    // call. The order of the texts is kept, and the tests compare it too.
    QStringList Check(TfrmOrder653View1& page)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SetChecks();
        page.SyntaxCheck(docId);
        return Texts_Order653PageTest(Reported());
    }

    // Reads what the control shows, not the field behind it, so a test can see a fill or a
    // clearing before anything is saved.
    static QString Text(TfrmOrder653View1& page, const char* control)
    {
        return GetTextFromComponent(page.Control(QString::fromLatin1(control))).trimmed();
    }

    int docId = 0;
    TParamStore params;
    // Stands in for the message boxes, so a question is answered by the value given to Answer
    // instead of waiting for a user. The answer has to be set before the action that asks.
    RecordingMessageService messages;
    // Declared after messages because it is built on it: members are destroyed in reverse order,
    // so the scope ends while the service still exists.
    ScopedMessageService messageScope{messages};
};

TEST_F(Order653PageTest, AWholeOrderPassesAndTheChainIsNumberedWithoutGapsAndUniqueCodes)
{
    // Each chain is written as number:code pairs. A valid chain starts at 1 and rises by one, so
    // 1,3 has a gap, 2,3 has a wrong start and 1,1 repeats a number; all three give the numbering
    // text. Codes are judged separately, so "1:INT1,3:INT1" reports both faults, numbering first.
    const struct
    {
        const char* chain; // number:code, ...
        QStringList errors;
    } cases[] = {
        {"1:INT1,2:INT2,3:INT3", {}},
        {"1:INT1,3:INT2", {kNumbering}},
        {"2:INT1,3:INT2", {kNumbering}},
        {"1:INT1,1:INT2", {kNumbering}},
        {"1:INT1,2:INT1", {kUniqueness}},
        {"1:INT1,3:INT1", {kNumbering, kUniqueness}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chain);
        // Restores the valid order and then empties the chain, so a case does not inherit links
        // from the one before it.
        StoreValidOrder();
        Exec(QStringLiteral("delete from beneficiary_order_intermediaries where doc_id = %1").arg(docId));
        // The counter is raised before use, so the first link gets docId * 100 + 1. The links are
        // attached to docId * 10 + 1, the first beneficiary of the stored order.
        int id = docId * 100;
        for (const QString& link : QString::fromLatin1(c.chain).split(QLatin1Char(','))) {
            Exec(QStringLiteral("insert into beneficiary_order_intermediaries (beneficiary_order_intermediaries_id, "
                                "doc_id, beneficiary_order_beneficiaries_id, intermediary_number, intermediary_code, "
                                "intermediary_name) values (%1, %2, %3, '%4', '%5', 'Посредник')")
                     .arg(++id)
                     .arg(docId)
                     .arg(docId * 10 + 1)
                     .arg(link.section(QLatin1Char(':'), 0, 0), link.section(QLatin1Char(':'), 1, 1)));
        }
        auto page = Open();
        const QStringList errors = Check(*page);
        EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order653PageTest, DeletingABeneficiaryTakesItsIntermediariesAndCancelRestoresBoth)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& beneficiaries = page->BeneficiariesQuery();
    TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
    // Moving in the beneficiaries refilters the intermediaries: the count goes from 2 to 0 and
    // back without the intermediaries being touched here.
    beneficiaries.First();
    EXPECT_EQ(intermediaries.RecordCount(), 2) << "the first beneficiary's chain is shown";
    beneficiaries.Next();
    EXPECT_EQ(intermediaries.RecordCount(), 0) << "the second has none";
    beneficiaries.First();
    // The delete command asks for confirmation, so the answer is queued before the click.
    messages.Answer(IDYES);
    page->BeneficiariesFrame->bt_DelClick();
    EXPECT_EQ(beneficiaries.RecordCount(), 1);
    // 150 less the 100 of the deleted beneficiary leaves 50. The total is read from the order's
    // body, so it is the stored field that must follow, not just a label.
    EXPECT_EQ(page->BodyText(QStringLiteral("total_quantity")), QStringLiteral("50")) << "the total follows";
    // With the filter on, links left behind by the deleted beneficiary would be hidden and the
    // count would be 0 anyway. Switching it off makes the zero mean that the rows are really gone.
    intermediaries.SetFiltered(false);
    EXPECT_EQ(intermediaries.RecordCount(), 0) << "the chain went with its beneficiary";
    page->CancelEdit();
    EXPECT_EQ(beneficiaries.RecordCount(), 2);
    // The filter is switched off once more so that the count covers the whole order, whichever
    // beneficiary is current after the cancel.
    intermediaries.SetFiltered(false);
    EXPECT_EQ(intermediaries.RecordCount(), 2);
    EXPECT_FALSE(page->IsModified());
    // The database still has both links, since the deletion lived in the page's data sets and was
    // cancelled before any saving.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from beneficiary_order_intermediaries where doc_id = %1").arg(docId)),
              QStringLiteral("2"));
}

// The beneficiary's editor is cancelled after its list got a third
// intermediary and lost the first: the chain is as it was before the editor.
TEST_F(Order653PageTest, ACancelledBeneficiaryEditorLeavesTheChainAsItWas)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& beneficiaries = page->BeneficiariesQuery();
    TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
    // Stops on the first beneficiary by its code, as the order of the rows is not to be relied on.
    // The loop has no end test of its own and depends on StoreValidOrder having stored that code.
    for (beneficiaries.First(); beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).AsString()
                                != QLatin1String("B653CLI1");
         beneficiaries.Next()) {
    }
    // Starts at -1, a count that no data set gives, so the check after the editor also fails if
    // the lambda found no editor.
    int shownInEditor = -1;
    // EditItem opens a modal dialog and does not return until it closes, so the work inside it
    // must be scheduled beforehand. The zero timer fires once the dialog's own event loop runs,
    // and by then the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* editor = dynamic_cast<TOrder653BeneficiaryForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        shownInEditor = intermediaries.RecordCount();
        editor->IntermediariesFrame->AddRecordWithKeys();
        intermediaries.FieldByName(QStringLiteral("intermediary_number")).SetAsString(QStringLiteral("3"));
        intermediaries.FieldByName(QStringLiteral("intermediary_code")).SetAsString(QStringLiteral("INT3"));
        intermediaries.Post();
        // The rows were changed directly in the data set, past the list's commands, so the frame
        // has to be told; the question about saving depends on the editor knowing of a change.
        editor->IntermediariesFrame->SetModified(true);
        intermediaries.First();
        intermediaries.Delete();
        // Cancel, and "No" to saving the changes.
        messages.Answer(IDNO);
        editor->reject();
    });
    EXPECT_FALSE(page->BeneficiariesFrame->EditItem());
    EXPECT_EQ(shownInEditor, 2);
    // Shows the links of the whole order, so that neither an added INT3 nor a lost INT1 can hide
    // behind the filter.
    intermediaries.SetFiltered(false);
    QStringList chain;
    for (intermediaries.First(); !intermediaries.Eof(); intermediaries.Next())
        chain << intermediaries.FieldByName(QStringLiteral("intermediary_code")).AsString();
    // Restored rows may come back in another order, so the codes are sorted before they are
    // compared.
    chain.sort();
    EXPECT_EQ(chain, (QStringList{QStringLiteral("INT1"), QStringLiteral("INT2")}));
    // The right rows alone are not enough: a leftover insert or delete would still be written at
    // the next save, so nothing may be pending either.
    EXPECT_FALSE(intermediaries.HasPendingChanges());
}

TEST_F(Order653PageTest, TheBeneficiaryNameComesOnFastSearchTheIntermediaryNameOnlyAfterTheDialog)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& beneficiaries = page->BeneficiariesQuery();
    beneficiaries.First();
    // The record is put into edit mode because the editor writes the name into the current record.
    // The checks read the field before any Post, and the Cancel below drops the changes.
    beneficiaries.Edit();
    TOrder653BeneficiaryForm beneficiary;
    // The intermediaries are handed over before the beneficiary's own data set, the same order as
    // in the test of the filled order. The two rows in the grid show that the editor lists the
    // current beneficiary's chain.
    beneficiary.SetIntermediariesDataSet(&page->IntermediariesQuery());
    beneficiary.SetDataSet(&beneficiaries);
    EXPECT_EQ(beneficiary.IntermediariesFrame->GetGrid()->model()->rowCount(), 2);
    TypeIntoEdit(beneficiary.BeneficiaryCodeCodeEdit, QStringLiteral("B653CLI2"));
    EXPECT_EQ(beneficiaries.FieldByName(QStringLiteral("beneficiary_name")).AsString(), QStringLiteral("Клиент два"));
    // A code that is not in the directory empties the name, so the name of the earlier code cannot
    // stay beside a code it does not belong to.
    TypeIntoEdit(beneficiary.BeneficiaryCodeCodeEdit, QStringLiteral("NOSUCH"));
    EXPECT_EQ(beneficiaries.FieldByName(QStringLiteral("beneficiary_name")).AsString(), QString());
    beneficiaries.Cancel();

    TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
    intermediaries.First();
    intermediaries.Edit();
    TOrder653IntermediaryForm intermediary;
    intermediary.SetDataSet(&intermediaries);
    // Typing changes the code to INT3 while the name remains that of INT1; the beneficiary's
    // editor above behaves differently for the same action.
    TypeIntoEdit(intermediary.IntermediaryCodeCodeEdit, QStringLiteral("INT3"));
    EXPECT_EQ(intermediaries.FieldByName(QStringLiteral("intermediary_name")).AsString(), QStringLiteral("Брокер один"))
        << "a code typed leaves the name";
    // Calls the handler with the reason ccAfterDialog, which takes the path of a choice in the
    // dialog without opening one.
    intermediary.IntermediaryCodeCodeEdit->OnCodeChange(intermediary.IntermediaryCodeCodeEdit, ccAfterDialog);
    EXPECT_EQ(intermediaries.FieldByName(QStringLiteral("intermediary_name")).AsString(), QStringLiteral("Брокер три"))
        << "a code chosen in the dialog brings its name";
    intermediaries.Cancel();
}

TEST_F(Order653PageTest, TheNewestRequestOfTheNumberFillsTheTwelveFieldsWhenTheNumberChanges)
{
    // The stored values differ from those of the request on purpose, so that a field which the
    // fill misses shows up with its old value, such as MINE or 999.
    Exec(QStringLiteral("insert into beneficiary_order (doc_id, deponent, account, section, reference, option_number) "
                        "values (%1, 'B653DEP2', 'MS0000000022', '00000000000000002', 'MINE', '999')")
             .arg(docId));
    auto page = Open();
    TypeIntoEdit(page->OutgoingNumberEdit, QStringLiteral("REQ-1"));
    // The page keeps the id of the request it filled from; a positive value means that one was
    // found.
    EXPECT_GT(page->SourceCA313DocId(), 0);
    EXPECT_EQ(Text(*page, "ReferenceEdit"), QStringLiteral("REF-1")) << "the newest request of the number";
    // An empty value in the request overwrites too: the section 00000000000000002 stored above
    // must not survive beside the new account.
    EXPECT_EQ(Text(*page, "SectionCodeEdit"), QString()) << "the request has no section: cleared";
    // UpdateEdit writes the page to the database, and the query then reads the row from there, so
    // the expected line covers the fill and the saving together.
    page->UpdateEdit();
    EXPECT_EQ(Column(kFillColumns.arg(docId)),
              QStringLiteral("B653DEP|-|MS0000000011|-|EC-1|DVCA|REF-1|2026-11-30|S653|US0000000001|001|CASH"));

    // Left with its number unchanged, the edit fills nothing.
    auto again = Open();
    // A typed reference serves as a marker. The number REQ-1 was saved by the first page, so
    // typing it again is no change; if the fill ran all the same, TYPED would turn back into
    // REF-1.
    TypeIntoEdit(again->Control(QStringLiteral("ReferenceEdit")), QStringLiteral("TYPED"));
    TypeIntoEdit(again->OutgoingNumberEdit, QStringLiteral("REQ-1"));
    EXPECT_EQ(Text(*again, "ReferenceEdit"), QStringLiteral("TYPED"));
}

TEST_F(Order653PageTest, ADeponentComesFromTheSectionsAndAZeroFixationDateIsStoredAsNull)
{
    // The request names no account, just section 20000002, which belongs to B653DEP2. It was sent
    // to B653DEP, so a deponent taken from the receiver would differ from the expected one.
    AddRequest(QStringLiteral("REQ-S"), QStringLiteral("null"), QStringLiteral("'20000002'"),
               QStringLiteral("timestamp '1899-12-30'"), QStringLiteral("REF-S"));
    auto page = Open();
    TypeIntoEdit(page->OutgoingNumberEdit, QStringLiteral("REQ-S"));
    page->UpdateEdit();
    // The "-" in the eighth place is the fixation date: 1899-12-30, the zero of this date type,
    // arrives as null and not as a day in 1899.
    EXPECT_EQ(Column(kFillColumns.arg(docId)),
              QStringLiteral("B653DEP2|20000002|-|-|EC-1|DVCA|REF-S|-|S653|US0000000001|001|CASH"));

    // A zero date typed or loaded is no date either.
    page = Open();
    page->tblOrder().Edit();
    // The zero date is put straight into the order's field here, past the request and its fill, so
    // it is the saving in UpdateEdit that must turn it into null.
    page->tblOrder().FieldByName(QStringLiteral("fixation_date")).SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime()));
    page->tblOrder().Post();
    page->UpdateEdit();
    EXPECT_EQ(Column(QStringLiteral("select coalesce(to_char(fixation_date, 'YYYY-MM-DD'), 'NULL') from "
                                    "beneficiary_order where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("NULL"));
}

TEST_F(Order653PageTest, TheAccountIsAnIdentifierOrAnAccountWithOrWithoutSectionOfExactLength)
{
    // Each change is the SET part of an update on the valid order. A section identifier has
    // exactly 8 characters and an account exactly 12, so 1000001 with 7 and MS000000001 with 11
    // fail on length. They also fail on ownership and on the comparison with the request, which
    // gives three texts. A correct section identifier still reports the difference from the
    // request, because REQ-1 names an account.
    const struct
    {
        const char* change;
        QStringList errors;
    } cases[] = {
        {"", {}},
        {"account = 'MS0000000011', section = '00000000000000001'", {}},
        {"account = null, section_id = '10000001'",
         {QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие")}},
        // Both given, as a loaded order may be: both are reported, neither emptied.
        {"section_id = '10000001'",
         {QStringLiteral("Поле \"Идентификатор раздела\" не должно быть заполнено"),
          QStringLiteral("Поле \"Номер счета депо\" не должно быть заполнено")}},
        {"account = null, section_id = '1000001'",
         {QStringLiteral("Поле \"Идентификатор раздела\" должно содержать строго 8 символов"),
          QStringLiteral("Указанный идентификатор раздела \"1000001\" не принадлежит указанному депоненту"),
          QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие")}},
        {"account = 'MS000000001'",
         {QStringLiteral("Поле \"Номер счета депо\" должно содержать строго 12 символов"),
          QStringLiteral("Указанный счет депо \"MS000000001\" не принадлежит указанному депоненту"),
          QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        StoreValidOrder();
        // The empty change stands for the untouched order and is skipped, since an update without
        // a SET part is not valid SQL.
        if (*c.change)
            Exec(QStringLiteral("update beneficiary_order set %1 where doc_id = %2").arg(QLatin1String(c.change)).arg(docId));
        auto page = Open();
        const QStringList errors = Check(*page);
        EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order653PageTest, TheChecksReportWithThePartsTexts)
{
    const QString mismatch = QStringLiteral("Суммарное количество раскрытых ц/б в поручении не сходится");
    const QString tooLarge = QStringLiteral("Суммарное количество раскрытых ц/б превышает максимально допустимое значение");
    // The statements are whole SQL texts in which %1 becomes the order's id, and several may
    // follow one another. Cases are built so that other rules stay satisfied: ZQ0000000001 belongs
    // to the deponent, so it is reported as a clearing account and not as a foreign one, and the
    // order without beneficiaries has its total set to 0, so no mismatch is added. An unknown
    // number gives a single text, as there is no request to compare with.
    const struct
    {
        const char* statement;
        QStringList errors;
    } cases[] = {
        {"update beneficiary_order set account = null where doc_id = %1",
         {QStringLiteral("Необходимо указать \"Идентификатор раздела\" или \"Номер счета депо\""),
          QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие")}},
        {"update beneficiary_order set account = 'MS0000000022' where doc_id = %1",
         {QStringLiteral("Указанный счет депо \"MS0000000022\" не принадлежит указанному депоненту"),
          QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие")}},
        {"update beneficiary_order set account = 'ZQ0000000001' where doc_id = %1",
         {QStringLiteral("Номер счета депо \"ZQ0000000001\" является клиринговым счетом."),
          QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие")}},
        {"update beneficiary_order set option_number = '0A1' where doc_id = %1",
         {QStringLiteral("Значение поля \"Номер варианта\" должно быть цифровым"),
          QStringLiteral("В поле \"Номер варианта\" указаны недопустимые символы")}},
        {"update beneficiary_order set outgoing_number = 'NOSUCH' where doc_id = %1",
         {QStringLiteral("Указанный запрос на раскрытие под номером \"NOSUCH\" не найден")}},
        {"update beneficiary_order set deponent = 'B653DEP2', account = 'MS0000000022', account_euroclear = 'EC-2', "
         "action_type = 'INTR', reference = 'REF-2', fixation_date = timestamp '2026-11-29' where doc_id = %1",
         {QStringLiteral("Инициатор поручения на раскрытие не совпадает с получателем запроса на раскрытие"),
          QStringLiteral("Указанный номер счета депо отличен от номера счета депо в запросе на раскрытие"),
          QStringLiteral("Указанный номер счета депо КВБ отличен от номера счета депо КВБ , указанного в запросе на "
                         "раскрытие"),
          QStringLiteral("Указанный тип КД \"INTR\" не соответствует типу КД в запросе на раскрытие"),
          QStringLiteral("Указанный Референс КД \"REF-2\" отличается от Референса КД в запросе на раскрытие"),
          QStringLiteral("Указанная дата фиксации отличается от даты фиксации в запросе на раскрытие")}},
        {"update beneficiary_order set total_quantity = '151' where doc_id = %1", {mismatch}},
        {"update beneficiary_order set total_quantity = '1000000000000000000' where doc_id = %1;"
         "update beneficiary_order_beneficiaries set quantity = '999999999999999999' where doc_id = %1 and "
         "beneficiary_code = 'B653CLI1';"
         "update beneficiary_order_beneficiaries set quantity = '1' where doc_id = %1 and beneficiary_code = 'B653CLI2'",
         {tooLarge}},
        {"delete from beneficiary_order_intermediaries where doc_id = %1;"
         "delete from beneficiary_order_beneficiaries where doc_id = %1;"
         "update beneficiary_order set total_quantity = '0' where doc_id = %1",
         {QStringLiteral("Нет данных о зарегистрированном с W8TX Бенефициаре")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        StoreValidOrder();
        // The statement is a plain character array and not a QStringLiteral, so it is converted at
        // run time; arg then replaces each %1 in it, including those of a text with several
        // statements.
        Exec(QString::fromUtf8(c.statement).arg(docId));
        // The page is opened read-only here, which shows that the checks report on such a page as
        // well.
        auto page = Open(true);
        const QStringList errors = Check(*page);
        EXPECT_EQ(errors, c.errors) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Order653PageTest, TheTotalFollowsTheBeneficiariesAndANineteenDigitTotalIsRefusedBeforeSaving)
{
    StoreValidOrder();
    auto page = Open();
    TKVBBatchQuery& beneficiaries = page->BeneficiariesQuery();
    // Makes the beneficiary with the given code the current record, because adding and deleting
    // rows moves the position. A code that is not found is recorded as a failure instead of
    // leaving the test on some other row unnoticed.
    const auto goTo = [&beneficiaries](const char* code) {
        for (beneficiaries.First(); !beneficiaries.Eof(); beneficiaries.Next())
            if (beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).AsString() == QLatin1String(code))
                return;
        ADD_FAILURE() << code;
    };
    // Added, changed and deleted as the list's commands do, each followed by the list's event.
    page->BeneficiariesFrame->AddRecordWithKeys();
    beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).SetAsString(QStringLiteral("B653NEW"));
    beneficiaries.FieldByName(QStringLiteral("beneficiary_name")).SetAsString(QStringLiteral("Новый"));
    beneficiaries.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("25"));
    beneficiaries.Post();
    // Changing the data set does not by itself run the list's handlers, so the test marks the list
    // as modified and calls its event. The event is what brings the total up to date: 100 + 50 +
    // 25 = 175.
    page->BeneficiariesFrame->SetModified(true);
    page->BeneficiariesFrame->OnAfterInsert(page->BeneficiariesFrame);
    EXPECT_EQ(page->BodyText(QStringLiteral("total_quantity")), QStringLiteral("175"));
    goTo("B653CLI1");
    beneficiaries.Edit();
    beneficiaries.FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("999999999999999900"));
    beneficiaries.Post();
    page->BeneficiariesFrame->OnAfterUpdate(page->BeneficiariesFrame);
    // 999999999999999900 + 50 + 25 = 999999999999999975. A double cannot hold a number of this
    // size to the last digit, so the exact text shows that the sum is kept in decimal.
    EXPECT_EQ(page->BodyText(QStringLiteral("total_quantity")), QStringLiteral("999999999999999975"));
    goTo("B653NEW");
    messages.Answer(IDYES);
    page->BeneficiariesFrame->bt_DelClick();
    // Without the 25 of the new row the total is 999999999999999950. That has 18 digits, still
    // within the limit, so ValidCheck below must accept it.
    EXPECT_EQ(page->BodyText(QStringLiteral("total_quantity")), QStringLiteral("999999999999999950"));
    QString text;
    EXPECT_TRUE(page->ValidCheck(text)) << text.toStdString();

    goTo("B653CLI1");
    page->BeneficiariesQuery().Edit();
    page->BeneficiariesQuery().FieldByName(QStringLiteral("quantity")).SetAsString(QStringLiteral("999999999999999999"));
    page->BeneficiariesQuery().Post();
    page->BeneficiariesFrame->OnAfterUpdate(page->BeneficiariesFrame);
    // 999999999999999999 + 50 = 1000000000000000049, which has 19 digits. The total is still
    // worked out and shown in full; it is ValidCheck that refuses it and gives the reason in text.
    EXPECT_EQ(page->BodyText(QStringLiteral("total_quantity")), QStringLiteral("1000000000000000049"));
    EXPECT_FALSE(page->ValidCheck(text));
    EXPECT_EQ(text, QStringLiteral("Суммарное количество раскрытых ц/б превышает максимально допустимое значение"));
}

TEST_F(Order653PageTest, AFilledOrderIsSavedWithItsBeneficiariesAndIntermediariesAndReadBack)
{
    // No valid order is stored first, so the deponent seen below can come from the default values
    // alone, that is from the Initiator parameter.
    auto page = Open();
    page->resize(1000, 760);
    EXPECT_EQ(page->BodyText(QStringLiteral("deponent")), QStringLiteral("B653DEP")) << "the initiator";
    TypeIntoEdit(page->OutgoingNumberEdit, QStringLiteral("REQ-1"));
    TKVBBatchQuery& beneficiaries = page->BeneficiariesQuery();
    TKVBBatchQuery& intermediaries = page->IntermediariesQuery();
    // Adds the two beneficiaries with the same calls as the list's insert: keys, values, Post and
    // then the event that renews the total. The names hold Cyrillic and are read as UTF-8, while
    // the codes and quantities are plain Latin text.
    for (const auto& [code, name, quantity] :
         {std::tuple{"B653CLI1", "Клиент один", "100"}, std::tuple{"B653CLI2", "Клиент два", "50"}}) {
        page->BeneficiariesFrame->AddRecordWithKeys();
        beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).SetAsString(QLatin1String(code));
        beneficiaries.FieldByName(QStringLiteral("beneficiary_name")).SetAsString(QString::fromUtf8(name));
        beneficiaries.FieldByName(QStringLiteral("quantity")).SetAsString(QLatin1String(quantity));
        beneficiaries.Post();
        page->BeneficiariesFrame->SetModified(true);
        page->BeneficiariesFrame->OnAfterInsert(page->BeneficiariesFrame);
    }
    // The chain of the first, as its editor adds it.
    for (beneficiaries.First(); beneficiaries.FieldByName(QStringLiteral("beneficiary_code")).AsString()
                                != QLatin1String("B653CLI1");
         beneficiaries.Next()) {
    }
    // The editor is used here without being run as a modal dialog, so the test can drive its list
    // directly and no timer is needed.
    TOrder653BeneficiaryForm editor;
    editor.SetIntermediariesDataSet(&intermediaries);
    editor.SetDataSet(&beneficiaries);
    for (const auto& [number, code, name] :
         {std::tuple{"1", "INT1", "Брокер один"}, std::tuple{"2", "INT2", "Брокер два"}}) {
        editor.IntermediariesFrame->AddRecordWithKeys();
        intermediaries.FieldByName(QStringLiteral("intermediary_number")).SetAsString(QLatin1String(number));
        intermediaries.FieldByName(QStringLiteral("intermediary_code")).SetAsString(QLatin1String(code));
        intermediaries.FieldByName(QStringLiteral("intermediary_name")).SetAsString(QString::fromUtf8(name));
        intermediaries.Post();
    }
    // The links were added past the page, so its filter is applied again before the page is shown
    // and checked.
    page->FilterIntermediaries();
    page->show();
    QApplication::processEvents();
    // Pictures are saved just when the variable names a folder; an ordinary run skips this block,
    // and no expectation depends on it.
    if (const QString folder = qEnvironmentVariable("ZELT_SCREENSHOT_DIR"); !folder.isEmpty()) {
        page->grab().save(folder + QStringLiteral("/order653-page.png"));
        editor.resize(720, 420);
        editor.show();
        QApplication::processEvents();
        editor.grab().save(folder + QStringLiteral("/order653-beneficiary.png"));
        editor.hide();
    }
    EXPECT_EQ(Check(*page), QStringList());
    page->UpdateEdit();
    EXPECT_FALSE(page->IsModified());
    // The page is destroyed before the reading, so what follows rests on the database and not on
    // data the page still holds.
    page.reset();

    EXPECT_EQ(Column(kFillColumns.arg(docId)),
              QStringLiteral("B653DEP|-|MS0000000011|-|EC-1|DVCA|REF-1|2026-11-30|S653|US0000000001|001|CASH"));
    EXPECT_EQ(Column(QStringLiteral("select outgoing_number || ':' || total_quantity from beneficiary_order "
                                    "where doc_id = %1")
                         .arg(docId)),
              QStringLiteral("REQ-1:150"));
    // Builds one line for the whole order: code, quantity and chain of each beneficiary, sorted so
    // that the result does not depend on the row order. The first gives
    // "B653CLI1:100:1INT1>2INT2". The second has no chain, and its null is turned into an empty
    // text; otherwise the joined value would be null and string_agg would leave that beneficiary
    // out.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(b.beneficiary_code || ':' || b.quantity || ':' || "
                                    "coalesce((select string_agg(i.intermediary_number || i.intermediary_code, '>' "
                                    "order by i.intermediary_number) from beneficiary_order_intermediaries i where "
                                    "i.beneficiary_order_beneficiaries_id = b.beneficiary_order_beneficiaries_id and "
                                    "i.doc_id = b.doc_id), ''), ',' order by b.beneficiary_code) from "
                                    "beneficiary_order_beneficiaries b where b.doc_id = %1")
                         .arg(docId)),
              QStringLiteral("B653CLI1:100:1INT1>2INT2,B653CLI2:50:"));
    // A fresh page loads the saved order and must pass the same checks, so a value that changed on
    // its way through the database would show up here.
    auto reopened = Open(true);
    EXPECT_EQ(Check(*reopened), QStringList());
}

} // namespace
