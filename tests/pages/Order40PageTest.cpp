// The request base page and order 40's pages on a copy of the chain's
// database: what a new request takes, stored codes the items do not know,
// the kinds offered to a receiver, the checks of kind and period, the report
// addresses tied to the output form and saved after the body.
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/CustomList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-operations/requests/Order40BaseView.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "pages/orders-operations/requests/OrderEmailForm.h"
#include "pages/orders-operations/requests/Order40Pages.h"
#include "pages/orders-operations/requests/OrderEmailFrame.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"

#include "OrderPageTestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QDir>

#include <memory>

namespace {

// The two receivers the tests switch between. For the first the statement kinds "M" and "D" are
// offered and a new request takes the registry date; for the second neither holds. Passing the
// wrong one to Open therefore changes which kinds are allowed, not just a label.
const char* const kDepository = "KVB000000000";
const char* const kParticipant = "PART00000040";

class Order40PageTest : public OrderPageTest
{
protected:
    // Leaves a set of order 40 kinds in the database that does not depend on what the copy held.
    // Rows already present under the same key are kept with their own descriptions, because the
    // insert skips conflicts.
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A skip or a fatal failure in the base's SetUp only leaves that function, so its outcome
        // must be asked here. Without this return the statements below would run although the base
        // has given up preparing the test.
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral(
            "insert into o_rep_forms (rep_form, order_type, description) values ('1', '40', 'По разделам'), "
            "('3', '40', 'Одного выпуска'), ('8', '40', 'Подтверждение'), ('M', '40', 'Стандартный ежемесячный'), "
            "('D', '40', 'Стандартный по счету') on conflict do nothing;"
            // The kinds of every descriptor of order 40 offered to the test's one.
            "update o_rep_forms set order_desc_id = null where order_type = '40'"));
    }

    // The page among the document's pages; the registration page's body (the
    // document's orders row) stands for it when asked, executed from 15.12.2026 10:00 for three days.
    std::unique_ptr<TfrmOrder40BaseView> Open(int doc, const char* id, const char* receiver = kParticipant,
                                              bool withRegform = true)
    {
        // The list is emptied before the registration page is destroyed, because it was filled
        // with plain pointers that the unique_ptrs own. In "page = Open(...)" the old page also
        // lives until the new one is returned, and for that time both use the same params and
        // pages.
        pages = TOrderViewList();
        regform.reset();
        // Written at each opening, so that the dates a test expects are counted from the same
        // start: 15.12 10:00 to 18.12 10:00 is exactly three days. The row must be set before the
        // registration page below reads it.
        Exec(QStringLiteral("update orders set execute_dt = timestamp '2026-12-15 10:00', "
                            "expirat_dt = timestamp '2026-12-18 10:00' where doc_id = %1")
                 .arg(doc));
        // The store is a fixture member that survives from one opening to the next. Keys that
        // vary, such as DocID, Receiver and OrderType, are therefore written anew here, and a test
        // that changes orderType must do so before it calls Open.
        params.SetPBNI(QStringLiteral("DocID"), doc);
        params.SetPBNB(QStringLiteral("ReadOnly"), false);
        // A request read from the database takes no defaults.
        params.SetPBNB(QStringLiteral("SetDefaultValue"),
                       Scalar(QStringLiteral("select count(*) from order40 where doc_id = %1").arg(doc)).toInt() == 0);
        params.SetPBNS(QStringLiteral("OrderType"), orderType);
        params.SetPBNI(QStringLiteral("OrderDescID"), 193);
        params.SetPBNS(QStringLiteral("Receiver"), QString::fromLatin1(receiver));
        // The apostrophe is deliberate test data: a statement that pasted this code into its text
        // unescaped would fail to parse.
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("T40'I"));
        // The same two moments as in the update of the orders row above, here as text. Change them
        // together, or the page and the registration page would start from different dates.
        params.SetPBNS(QStringLiteral("execute_dt"), QStringLiteral("15.12.2026 10:00:00"));
        params.SetPBNS(QStringLiteral("expirat_dt"), QStringLiteral("18.12.2026 10:00:00"));
        // Without the registration page regform stays null after the reset above. For a periodic
        // request Open then ends in an exception, which the monthly test relies on.
        if (withRegform) {
            regform = std::make_unique<TfrmBaseOrderView>();
            // The name by which a page missing from the list is reported: the exception text
            // expected by the monthly test quotes "regform".
            regform->UID = QStringLiteral("regform");
            regform->DocParamStore = &params;
            regform->OpenBodyOrder(doc);
            // Must be in the list before the order 40 page is opened, because opening a monthly
            // request already moves the execution dates held by this page.
            pages.Add(regform.get());
        }
        auto page = std::make_unique<TfrmOrder40BaseView>(Order40Description(QString::fromLatin1(id)));
        // The page is given pointers to the fixture's store and list. It is handed to the test
        // body, whose locals are destroyed before the fixture, so both outlive it.
        page->DocParamStore = &params;
        page->BodyList = &pages;
        pages.Add(page.get());
        // The errors a check reports end with the index of the page's tab, which is why the
        // expected texts in this file end with " @1".
        page->PageIndex = 1;
        // The body is read first, then the page is entered and shown. Values changed during these
        // calls, such as the list set to "A" for kind "3", are in the page's row when Open
        // returns, but not yet in the database.
        page->OpenBodyOrder(doc);
        page->OnPageEnter();
        page->Showing();
        return page;
    }

    // Reads the page's current row, not the stored one, so a test sees a change before it is
    // saved. Null comes back as "<null>" and cannot be mistaken for an empty string.
    QString Body(TfrmOrder40BaseView& page, const char* column)
    {
        const TField& field = page.tblOrder().FieldByName(QString::fromLatin1(column));
        return field.IsNull() ? QStringLiteral("<null>") : field.AsString();
    }

    QStringList Check(TfrmOrder40BaseView& page, int doc)
    {
        // The checker is shared and keeps its errors between pages, so a check has to begin it
        // anew. Otherwise an error of the previous page would still be found where a test expects
        // it to be gone.
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(doc);
        return Reported();
    }

    // Presses the real button instead of setting the item, so the page reacts as it does to the
    // user, questions included. Qt ignores click() on a disabled button, so a closed group would
    // leave the item as it was.
    void Click(TRequestRadioGroup* group, int item)
    {
        group->Button(item)->click();
    }

    TParamStore params;
    // Reaches the page through params at the next Open. StoreRequest does not use it: the document
    // it makes is registered as order 40 whatever is set here.
    QString orderType = QStringLiteral("40");
    TOrderViewList pages;
    // Kept in the fixture because tests read the dates the order 40 page has moved in it. Open
    // replaces the object, so take its tblOrder() again after another opening.
    std::unique_ptr<TfrmBaseOrderView> regform;

    // Stores the order40 row beforehand, so that Open counts one row and asks for no defaults.
    // Both arguments go into the statement as they stand: values must be quoted SQL literals in
    // the order of the columns, and the column "full" needs its double quotes because FULL is a
    // reserved word in PostgreSQL.
    int StoreRequest(const QString& columns, const QString& values)
    {
        const int doc = AddEditOrder(193, QStringLiteral("40"));
        // The first arg() fills %1 with the number, the second fills %2 and %3 in one step, so a
        // percent sign inside the columns or values is not taken for a placeholder.
        Exec(QStringLiteral("insert into order40 (doc_id, %2) values (%1, %3)").arg(doc).arg(columns, values));
        return doc;
    }
};

} // namespace

TEST_F(Order40PageTest, ANewRequestTakesTheDefaultsOfItsPage)
{
    // Page, expected OPEN_CLOSE, expected DPARAM and expected period item. The period -1 means
    // that no item is chosen, as on page "40", while the other two pages start at piOnce.
    const std::tuple<const char*, const char*, const char*, int> cases[] = {
        // The base page leaves its open/closed selector open: it asks for 0.
        {"40", "0", "N", -1},
        {"40_1", "<null>", "Y", piOnce},
        {"40_6", "<null>", "Y", piOnce},
    };
    for (const auto& [id, openClose, dparam, period] : cases) {
        // A fresh document for each case. It has no order40 row, and this is what makes Open ask
        // for the defaults.
        const int doc = AddEditOrder(193, QStringLiteral("40"));
        auto page = Open(doc, id, kDepository);
        EXPECT_EQ(Body(*page, "REP_FORM"), QStringLiteral("1")) << id;
        EXPECT_EQ(Body(*page, "OPEN_CLOSE"), QString::fromLatin1(openClose)) << id;
        EXPECT_EQ(Body(*page, "DPARAM"), QString::fromLatin1(dparam)) << id;
        EXPECT_EQ(page->PeriodItem(), period) << id;
    }
    // Another receiver's balance request takes no registry date.
    auto page = Open(AddEditOrder(193, QStringLiteral("40")), "40_6", kParticipant);
    // The counterpart of the "Y" that the same page took in the loop for the depository: only the
    // receiver differs, and the date's panel is closed with it.
    EXPECT_EQ(Body(*page, "DPARAM"), QStringLiteral("N"));
    EXPECT_FALSE(page->Control(QStringLiteral("pnlRegDate"))->isEnabled());
}

TEST_F(Order40PageTest, StoredCodesTheItemsDoNotKnowOpenAsNoneOrOnce)
{
    // Neither "X" as an output form nor "x" as a period is known to the items. The two fall back
    // differently: the output form to no item, the period to piOnce.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'X', 'x', 'A'"));
    auto page = Open(doc, "40_6");
    EXPECT_EQ(page->OutputItem(), -1);
    EXPECT_EQ(page->PeriodItem(), int(piOnce));
    // Falling back on opening does not count as the user's change, so closing such a request gives
    // no reason to ask about saving.
    EXPECT_FALSE(page->IsModified());
    {
        TBatchTransaction transaction(db());
        // The save writes the row although the page reports no modification. The stored "X" and
        // "x" become null and "0", as the query below shows.
        page->UpdateEdit();
        transaction.Commit();
    }
    page.reset();
    // PostgreSQL's concat skips nulls, so without the coalesce a null output form would read "/0"
    // and look the same as an empty one.
    EXPECT_EQ(Column(QStringLiteral("select concat(coalesce(\"full\", '<null>'), '/', period) from order40 "
                                    "where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("<null>/0"));
}

TEST_F(Order40PageTest, TheDepositoryStatementsAreOfferedAndAllowedByTheReceiver)
{
    auto kinds = [](const char* receiver) {
        QStringList codes;
        // Order type, descriptor and receiver are passed as parameters in this order. That is why
        // a receiver with an apostrophe can be looked up below without quoting.
        const auto rows = OpenParamQuery(RequestKindsSql(true), {QStringLiteral("40"), 193, QString::fromLatin1(receiver)});
        for (; !rows->Eof(); rows->Next())
            codes << rows->Fields(0).AsString().trimmed();
        return codes;
    };
    EXPECT_TRUE(kinds(kDepository).contains(QStringLiteral("M")));
    EXPECT_TRUE(kinds(kDepository).contains(QStringLiteral("D")));
    EXPECT_FALSE(kinds(kParticipant).contains(QStringLiteral("M")));
    EXPECT_FALSE(kinds(kParticipant).contains(QStringLiteral("D")));
    // A receiver with an apostrophe finds what any other participant finds.
    EXPECT_EQ(kinds("PART'0040"), kinds(kParticipant));

    // One stored request is opened for both receivers, so the error that comes and goes below can
    // depend on the receiver alone. Opening and checking do not save, and the second opening reads
    // the same row.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, depo_acc_c, end_date"),
                                 QStringLiteral("'M', 'N', '3', 'A', 'MS0000004001', timestamp '2026-12-31'"));
    auto page = Open(doc, "40_1");
    // The stored period "3" is the monthly item.
    EXPECT_EQ(page->PeriodItem(), int(piMonthly));
    EXPECT_TRUE(Check(*page, doc).contains(KindNotAllowedMessage() + QStringLiteral(" @1")));
    page = Open(doc, "40_1", kDepository);
    EXPECT_FALSE(Check(*page, doc).contains(KindNotAllowedMessage() + QStringLiteral(" @1")));
}

TEST_F(Order40PageTest, AStartAfterTheEndIsOneErrorOnBothDates)
{
    // A single request of order 41 takes its start date (order 40's is always empty).
    orderType = QStringLiteral("41");
    // The start, 10 May, is one day past the end, 9 May: the smallest step in whole days that
    // breaks the order of the dates.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, start_date, end_date"),
                                 QStringLiteral("'1', 'N', '0', 'A', timestamp '2026-05-10', timestamp '2026-05-09'"));
    auto page = Open(doc, "40");
    // The returned texts are not used, because they do not tell which controls an error belongs
    // to. The loop below reads the checker's own list, which this call has filled.
    Check(*page, doc);
    int found = 0;
    for (const TErrorInfo& info : OrderSyntaxChecker().ListError())
        if (info.Description == PeriodOrderMessage()) {
            ++found;
            // The controls are known only to the derived type. The assertion ends the test if the
            // cast fails, before the pointer is used.
            const auto* error = dynamic_cast<const TDefaultErrorInfo*>(&info);
            ASSERT_NE(error, nullptr);
            // One error carries both date controls. Reporting each date by itself would give two
            // errors and fail the count below.
            EXPECT_EQ(error->ResponsibleControls().size(), 2);
        }
    EXPECT_EQ(found, 1) << Reported().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Order40PageTest, KindThreeTakesTheListAAndKindEightWantsAnAccount)
{
    // The list "G" is stored on purpose: had it been "A" already, the replacement on opening would
    // not show.
    const int three = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                   QStringLiteral("'3', 'N', '0', 'G'"));
    auto page = Open(three, "40_1", kDepository);
    EXPECT_EQ(Body(*page, "SEC_LIST"), QStringLiteral("A"));
    // The list is closed together with the replacement, so the user cannot turn a request of kind
    // "3" back to another list.
    EXPECT_FALSE(page->Control(QStringLiteral("pnlSecList"))->isEnabled());
    const int eight = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                   QStringLiteral("'8', 'N', '0', 'A'"));
    // Kind "8" leaves the list open. The request has neither a section identifier nor a depo
    // account, so the check must ask for the account.
    page = Open(eight, "40_6", kDepository);
    EXPECT_TRUE(page->Control(QStringLiteral("pnlSecList"))->isEnabled());
    EXPECT_TRUE(Check(*page, eight).contains(
        QStringLiteral("Если не заполнен идентификатора раздела, то должен быть указан номер счета депо @1")));
}

// The address editor over the page's list takes a typed address whether or
// not the page requires it, and none on a request sent on paper.
TEST_F(Order40PageTest, TheAddressEditorTakesATypedAddress)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'Y', '0', 'A'"));
    auto page = Open(doc, "40_6");
    // The query belongs to the page, so the reference is good only while this page lives.
    TKVBBatchQuery& rows = *page->EmailsQuery();
    for (const bool required : {false, true}) {
        // The editor works on a row being added. Cancel at the end of the round drops it, so the
        // second round starts from the same list and no empty address is left behind.
        rows.Append();
        TOrderEmailForm editor;
        editor.SetEMailIsRequired(required);
        editor.SetDataSet(&rows);
        EXPECT_FALSE(editor.EmailEdit->ReadOnly()) << "required " << required;
        rows.Cancel();
    }
}

TEST_F(Order40PageTest, LeavingEmailAsksOnceAndClearsTheAddressesOnlyOnYes)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'Y', '0', 'A'"));
    // The ids are ten times the document number and the next one, for example 120 and 121 for
    // document 12, so addresses of different documents cannot collide.
    Exec(QStringLiteral("insert into order_emails (email_id, doc_id, email_name) values (%1, %2, 'a@bank.ru'), "
                        "(%3, %2, 'b@bank.ru')")
             .arg(doc * 10)
             .arg(doc)
             .arg(doc * 10 + 1));
    // Service, scope and page are declared in this order so that they are destroyed in reverse:
    // the page goes first, while the recording service still stands in for the dialogs.
    RecordingMessageService messages;
    ScopedMessageService scope{messages};
    auto page = Open(doc, "40_6");
    EXPECT_FALSE(page->OrderEmailFrame->ReadOnly());
    // The page as the user sees it, its addresses under the output form.
    page->resize(900, 1100);
    // The picture goes to the directory named by the variable, or to the temporary one.
    // QPixmap::save does not create directories, so a variable naming a missing one fails the test
    // here.
    EXPECT_TRUE(page->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                  + QStringLiteral("/order40_6.png")));

    // Answer 7 is No and 6 is Yes. After No the item has to return to e-mail with both addresses
    // kept, and that return must not raise the question a second time, hence exactly one text.
    messages.Answer(7);
    Click(page->rgFULL, oiPaper);
    EXPECT_EQ(messages.Texts(), QStringList({ClearEmailsQuestion()}));
    EXPECT_EQ(page->OutputItem(), int(oiEmail));
    EXPECT_EQ(page->EmailsQuery()->RecordCount(), 2);
    EXPECT_FALSE(page->OrderEmailFrame->ReadOnly());

    messages.Answer(6);
    Click(page->rgFULL, oiPaper);
    // The service collects texts over the whole test, so two means one question for each of the
    // two clicks.
    EXPECT_EQ(messages.Texts().size(), 2);
    EXPECT_EQ(page->OutputItem(), int(oiPaper));
    EXPECT_EQ(page->EmailsQuery()->RecordCount(), 0);
    // Once the addresses are gone and paper is chosen, the frame closes, so no address can be
    // added to a form that does not use one.
    EXPECT_TRUE(page->OrderEmailFrame->ReadOnly());
    EXPECT_TRUE(page->IsModified());
    {
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    page.reset();
    // Read from the database after the page is gone: paper is stored as "N", and the deleted
    // addresses count 0.
    EXPECT_EQ(Column(QStringLiteral("select concat(\"full\", '/', (select count(*) from order_emails where doc_id = %1)) "
                                    "from order40 where doc_id = %1")
                         .arg(doc)),
              QStringLiteral("N/0"));

    // Paper again with no addresses: nothing asked.
    page = Open(doc, "40_6");
    // The count stays at the two questions asked before: the page asks because there are addresses
    // to lose, not because the output form changes.
    Click(page->rgFULL, oiSwift);
    EXPECT_EQ(messages.Texts().size(), 2);
}

// The addresses are written after the body, in the same transaction: the
// output form each address finds stored as it is inserted is the new one.
TEST_F(Order40PageTest, TheBodyIsSavedBeforeItsAddresses)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'N', '0', 'A'"));
    // The trigger notes, for each address being inserted, the output form stored at that moment.
    // It runs in the saving transaction and so sees the body's uncommitted update. Were the
    // addresses written first, it would note the old "N".
    Exec(QStringLiteral(
        "create table email_saw (email_name text, full_then text);"
        "create function email_saw() returns trigger language plpgsql as $$ begin insert into email_saw select "
        "new.email_name, \"full\" from order40 where doc_id = new.doc_id; return new; end $$;"
        "create trigger email_saw before insert on order_emails for each row execute function email_saw()"));
    auto page = Open(doc, "40_6");
    // The stored form is "N", so this click makes the change whose time of writing is tested.
    // Leaving paper without addresses raises no question.
    Click(page->rgFULL, oiEmail);
    TKVBBatchQuery& rows = *page->EmailsQuery();
    for (int i = 1; i <= 2; ++i) {
        rows.Append();
        // The rows go straight into the query, past the frame's own editing, so the keys are
        // filled by hand: 121 and 122 for document 12.
        rows.FieldByName(QStringLiteral("email_id")).SetAsInteger(doc * 10 + i);
        rows.FieldByName(QStringLiteral("doc_id")).SetAsInteger(doc);
        rows.FieldByName(QStringLiteral("email_name")).SetAsString(QStringLiteral("r%1@bank.ru").arg(i));
        rows.Post();
    }
    // The frame took no part in adding the rows and is told of the change by hand before the save.
    page->OrderEmailFrame->SetModified(true);
    {
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    page.reset();
    // Sorted by name inside the aggregate, so the expected text does not depend on the order of
    // insertion.
    EXPECT_EQ(Column(QStringLiteral("select string_agg(email_name || ':' || full_then, ',' order by email_name) "
                                    "from email_saw")),
              QStringLiteral("r1@bank.ru:Y,r2@bank.ru:Y"));
}

TEST_F(Order40PageTest, AnEmptyAddressIsRefusedWithItsText)
{
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'Y', '0', 'A'"));
    // One empty and one proper address: the single error counted below shows that the proper one
    // is not reported.
    Exec(QStringLiteral("insert into order_emails (email_id, doc_id, email_name) values (%1, %2, ''), "
                        "(%3, %2, 'ivanov@bank.ru')")
             .arg(doc * 10)
             .arg(doc)
             .arg(doc * 10 + 1));
    auto page = Open(doc, "40_6");
    const QStringList reported = Check(*page, doc);
    EXPECT_EQ(reported.filter(QStringLiteral("Не корректный адрес")).size(), 1) << reported.join(QLatin1Char('\n')).toStdString();
    // Compared by its beginning, because the reported text goes on after the message with the
    // page's tab.
    EXPECT_TRUE(reported.filter(QStringLiteral("Не корректный адрес: ")).first().startsWith(InvalidEmailMessage(QString())));
}

TEST_F(Order40PageTest, AMonthlyRequestMovesTheExecutionToTheMonthsEnd)
{
    // Formats down to the minute, since the time of day matters here: the execution moves to
    // midnight while the expiry keeps 10:00.
    auto text = [](const TKVBBatchQuery& body, const char* column) {
        return body.FieldByName(QString::fromLatin1(column)).AsDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    };
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'2', 'N', '3', 'A'"));
    auto page = Open(doc, "40_1", kDepository);
    // The execution period keeps its length: three days and ten hours past the execution date.
    EXPECT_EQ(text(regform->tblOrder(), "EXECUTE_DT"), QStringLiteral("31.12.2026 00:00"));
    // Counted from the start of the execution day: from 15.12 00:00 to 18.12 10:00 is three days
    // and ten hours, and 31.12 00:00 plus that gives 03.01.2027 10:00.
    EXPECT_EQ(text(regform->tblOrder(), "EXPIRAT_DT"), QStringLiteral("03.01.2027 10:00"));
    // The end of a periodic request is derived again as it is saved.
    {
        TBatchTransaction transaction(db());
        page->UpdateEdit();
        transaction.Commit();
    }
    // The request was stored without an end date, so the value found here can only come from the
    // save.
    EXPECT_EQ(Column(QStringLiteral("select to_char(end_date, 'DD.MM.YYYY') from order40 where doc_id = %1").arg(doc)),
              QStringLiteral("31.12.2026"));
    // Kind "M" leaves the execution where it is.
    const int standard = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                      QStringLiteral("'M', 'N', '3', 'A'"));
    page = Open(standard, "40_1", kDepository);
    // Open has built a new registration page from the row it set back to 15.12, so this is not a
    // leftover of the shift above.
    EXPECT_EQ(text(regform->tblOrder(), "EXECUTE_DT"), QStringLiteral("15.12.2026 10:00"));
    // Without a registration page a periodic request cannot be adjusted.
    try {
        Open(doc, "40_1", kDepository, false);
        // Reached only if Open returns. The failure is recorded here because a missing exception
        // would otherwise pass unnoticed.
        ADD_FAILURE() << "opened without the registration page";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Форма \"regform\" не найдена"));
    }
}

TEST_F(Order40PageTest, TheBalanceRequestsWantTheListAAndAShortClientName)
{
    // One request with the list "G" serves three pages. None of them is saved, so each opening
    // reads the same stored row.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'N', '0', 'G'"));
    auto page = Open(doc, "40_2", kDepository);
    EXPECT_FALSE(Check(*page, doc).contains(SecListMessage() + QStringLiteral(" @1")));
    page = Open(doc, "40_3", kDepository);
    // The same row that page "40_2" accepts is refused on "40_3": the rule belongs to the page,
    // not to the stored request.
    EXPECT_TRUE(Check(*page, doc).contains(SecListMessage() + QStringLiteral(" @1")));

    page = Open(doc, "40_4", kDepository);
    QString error;
    // The two sides of the limit: 254 characters pass and 255 are refused with the length message.
    page->tblOrder().FieldByName(QStringLiteral("client_name")).SetAsString(QString(254, QLatin1Char('N')));
    EXPECT_TRUE(page->ValidCheck(error)) << error.toStdString();
    page->tblOrder().FieldByName(QStringLiteral("client_name")).SetAsString(QString(255, QLatin1Char('N')));
    EXPECT_FALSE(page->ValidCheck(error));
    EXPECT_EQ(error, ClientNameLengthMessage());
}

TEST_F(Order40PageTest, TheSixthVersionWantsAnIdentifierOrAnAccountWithItsSection)
{
    // The account is given without its section, and the identifier is missing too. Half of the
    // pair does not satisfy the rule.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, depo_acc_c"),
                                 QStringLiteral("'4', 'N', '0', 'A', 'MS0000004001'"));
    auto page = Open(doc, "40_6", kDepository);
    EXPECT_TRUE(Check(*page, doc).contains(
        QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо @1")));
}

TEST_F(Order40PageTest, TheReceiversBicIsKeptForTheSwiftFormsOnly)
{
    // The stored output form and what is left of the BIC after opening. "N" and "Y" are the paper
    // and e-mail forms used by the tests above.
    const std::pair<const char*, const char*> cases[] = {
        {"S", "SABRRUMM"}, {"F", "SABRRUMM"}, {"N", "<null>"}, {"Y", "<null>"}};
    for (const auto& [form, kept] : cases) {
        const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, reciv_bik"),
                                     QStringLiteral("'1', '%1', '0', 'A', 'SABRRUMM'").arg(QString::fromLatin1(form)));
        auto page = Open(doc, "40_5", kDepository);
        // The BIC is cleared in the page's row during opening. Nothing has been saved here, so the
        // stored row still has it.
        EXPECT_EQ(Body(*page, "reciv_bik"), QString::fromLatin1(kept)) << form;
    }
}

// The deponent's client chosen by name offers the requisites of his
// questionnaire once the user is done with the name: not while he types, not
// when they already match; No keeps the body's, Yes copies all three.
TEST_F(Order40PageTest, TheClientsRequisitesAreOfferedOnceHisNameIsChosen)
{
    Exec(QStringLiteral(
        "insert into persons (person_code, short_name, name, is_client, f_or_p, registr_c, regist_dat, regist_org, "
        "jury_addr, post_addr) values ('CLI0000040', 'Клиент', 'ООО \"Клиент сорок\"', 'Y', 'J', '1027700000040', "
        "date '2001-02-03', 'МНС N 40', 'Москва, Лесная 1', 'Москва, а/я 40');"
        // The client block is open for a balance request on an account of the LACP group only.
        "insert into account_types (account_type, description) values ('LC', 'Счет клиента');"
        "insert into account_type_groups (code, item_name) values ('LACP', 'Счета клиентов');"
        "insert into rmm_depo_acc_type_group (type_code, type_group_code) values ('LC', 'LACP')"));
    // The account begins with "LC", the type just put into the LACP group. The three requisites
    // are stored with old texts, so that they differ from the questionnaire's and there is
    // something to offer.
    const int doc = StoreRequest(
        QStringLiteral("rep_form, \"full\", period, sec_list, depo_acc_c, reg_document, jury_addr, post_addr"),
        QStringLiteral("'A', 'N', '0', 'A', 'LC0000000040', 'старый документ', 'старый адрес', 'старый адрес'"));
    RecordingMessageService messages;
    ScopedMessageService scope{messages};
    auto page = Open(doc, "40_4", kDepository);
    auto* client = page->Control<TDBCodeEdit>(QStringLiteral("edClientName"));
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(page->Control(QStringLiteral("pnClientInfo"))->isEnabled());
    // Sends the inner edit the event of losing the focus, so the test does not depend on a window
    // being active. sendEvent delivers it before returning, and the result can be checked on the
    // next line.
    const auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(client->Edit(), &out);
    };
    const QString name = QStringLiteral("ООО \"Клиент сорок\"");
    // The first part is put together from three columns of the person: number, date and issuing
    // body, with 2001-02-03 written as 03.02.2001. The two addresses are copied as they are.
    const QString requisites = QStringLiteral("1027700000040 выдан 03.02.2001 МНС N 40|Москва, Лесная 1|Москва, а/я 40");
    const auto body = [&] {
        return QStringList{Body(*page, "reg_document"), Body(*page, "jury_addr"), Body(*page, "post_addr")}.join(
            QLatin1Char('|'));
    };

    // Typed letter by letter: every step is looked up, nothing is asked.
    for (int length = 1; length <= name.size(); ++length)
        client->SetText(name.left(length));
    // The last step of the loop sets the whole name, so the lookup ends on the client's row.
    EXPECT_TRUE(client->Found());
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();

    messages.Answer(7);
    leave();
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Обновить реквизиты клиента из анкеты?")});
    EXPECT_EQ(body(), QStringLiteral("старый документ|старый адрес|старый адрес"));

    messages.Answer(6);
    // After No the requisites still differ, so leaving the name once more asks again. A refusal is
    // not remembered.
    leave();
    EXPECT_EQ(messages.Texts().size(), 2);
    EXPECT_EQ(body(), requisites);
    EXPECT_EQ(Body(*page, "client_name"), name);

    // The same client again: the requisites match, nothing to ask.
    leave();
    // The count, not the text, shows the silence: it stays at two after another loss of focus.
    EXPECT_EQ(messages.Texts().size(), 2);

    // A name no client has finds no row to offer.
    client->SetText(QStringLiteral("Никто"));
    leave();
    // The requisites in the body differ from nothing here, since no questionnaire was found to
    // compare with, and leaving the field stays silent.
    EXPECT_FALSE(client->Found());
    EXPECT_EQ(messages.Texts().size(), 2);
}
