// Orders 41 and 48's pages on a copy of the chain's database: the stored
// open/closed value dropped once an order-41 request is edited, the balances
// a new request takes, the report on movements and the service place each
// kind and periodicity leave, the output form a SWIFT-less kind leaves, the
// checks of the securities list, the account, section and identifier; order
// 42's one-off requests and the panels each kind closes; orders 43 and 44's
// section type and order 44's period; and order 48's
// account lookup following the deponent entered.
#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/CheckMessages.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/window/OrderViewList.h"
#include "pages/orders-operations/requests/Order40BaseView.h"
#include "pages/orders-operations/requests/Order40Pages.h"
#include "pages/orders-operations/requests/RequestRadioGroup.h"

#include "OrderPageTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>

#include <memory>
#include <string>

namespace {

// Drives the request pages of orders 41 to 44 and 48 as the order window would. A test stores a
// request or adds an empty order, and Open fills the shared parameters, puts a registration form
// and the page into one list and runs the opening steps. The test then changes the kind or the
// fields, saves or checks, and compares the page's row with the stored one. The page holds
// pointers to the fixture's parameters and list, so only the page opened last may be used.
class RequestPagesTest : public OrderPageTest
{
protected:
    void SetUp() override
    {
        OrderPageTest::SetUp();
        // A base set-up that skipped or failed has only returned from its own function, so this
        // one must stop before it touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The kinds of report the tests type in, under the order type they belong to: "1" exists
        // for both 41 and 42. Rows the copied database already has are left as they are.
        Exec(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description) values "
                            "('1', '41', 'По классам операций'), ('5', '41', 'По разделу'), "
                            "('B', '41', 'По счету с разбивкой по разделам по расписанию'), "
                            "('K', '41', 'По разделам типа HHHH'), ('V', '41', 'До выяснения'), "
                            "('1', '42', 'О депоненте'), ('6', '42', 'О банковских реквизитах'), "
                            "('8', '42', 'О счетах'), ('S', '42', 'Зарегистрированный в КВБ список'), "
                            "('2', '43', 'По разделам одного счета') "
                            "on conflict do nothing"));
    }

    // The page opened as the window opens it, the request executed from 15.12.2026 10:00.
    std::unique_ptr<TfrmOrder40BaseView> Open(int doc, const char* id, bool readOnly = false)
    {
        // The list is emptied before the old registration form is destroyed, so it does not keep a
        // pointer to it. When a test assigns a second result to the same variable, the earlier
        // page still exists while this runs and goes only with the assignment.
        pages = TOrderViewList();
        regform.reset();
        // Every request is executed on 15 December 2026 and expires on the 18th; the period checks
        // and the defaults of order 44 are measured against these days.
        Exec(QStringLiteral("update orders set execute_dt = timestamp '2026-12-15 10:00', "
                            "expirat_dt = timestamp '2026-12-18 10:00' where doc_id = %1")
                 .arg(doc));
        params.SetPBNI(QStringLiteral("DocID"), doc);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        // Defaults are asked for only while the order has no row in order40. A request written by
        // StoreRequest therefore opens with its own values.
        params.SetPBNB(QStringLiteral("SetDefaultValue"),
                       Scalar(QStringLiteral("select count(*) from order40 where doc_id = %1").arg(doc)).toInt() == 0);
        // The order type comes from the page id and not from the stored order, so a request stored
        // as a 41 can be opened with a page of 42, 43 or 44.
        params.SetPBNS(QStringLiteral("OrderType"), RequestOrderType(QString::fromLatin1(id)));
        params.SetPBNI(QStringLiteral("OrderDescID"), 193);
        params.SetPBNS(QStringLiteral("Receiver"), QStringLiteral("KVB000000000"));
        params.SetPBNS(QStringLiteral("Initiator"), QStringLiteral("PART00000041"));
        params.SetPBNS(QStringLiteral("execute_dt"), QStringLiteral("15.12.2026 10:00:00"));
        params.SetPBNS(QStringLiteral("expirat_dt"), QStringLiteral("18.12.2026 10:00:00"));
        // The registration form is opened and listed first, so it is already in the list when the
        // request page is opened.
        regform = std::make_unique<TfrmBaseOrderView>();
        regform->UID = QStringLiteral("regform");
        regform->DocParamStore = &params;
        regform->OpenBodyOrder(doc);
        pages.Add(regform.get());
        auto page = std::make_unique<TfrmOrder40BaseView>(Order40Description(QString::fromLatin1(id)));
        // The parameters and the list are handed over before the page is opened, and the opening
        // steps follow in the window's order: open the body, enter the page, show it.
        page->DocParamStore = &params;
        page->BodyList = &pages;
        pages.Add(page.get());
        page->PageIndex = 1;
        page->OpenBodyOrder(doc);
        page->OnPageEnter();
        page->Showing();
        return page;
    }

    // Columns and values are raw SQL and must match one to one. The order is always added as a 41,
    // whichever page the test opens on it.
    int StoreRequest(const QString& columns, const QString& values)
    {
        const int doc = AddEditOrder(193, QStringLiteral("41"));
        Exec(QStringLiteral("insert into order40 (doc_id, %2) values (%1, %3)").arg(doc).arg(columns, values));
        return doc;
    }

    // Reads the page's own row, which may not be saved yet. Null becomes "<null>", so a test can
    // tell it from an empty text, and blanks around the value are dropped.
    QString Body(TfrmOrder40BaseView& page, const char* column)
    {
        const TField& field = page.tblOrder().FieldByName(QString::fromLatin1(column));
        return field.IsNull() ? QStringLiteral("<null>") : field.AsString().trimmed();
    }

    // Reads the database and so shows only what has been saved. The column is put into the
    // statement as written, which lets a test pass an expression such as "start_date::date".
    QString Stored(int doc, const char* column)
    {
        return Column(QStringLiteral("select coalesce(%2::text, '<null>') from order40 where doc_id = %1")
                          .arg(doc)
                          .arg(QString::fromLatin1(column)));
    }

    // The page writes its row inside a transaction that the caller owns. If writing throws, the
    // commit is not reached.
    void Save(TfrmOrder40BaseView& page)
    {
        TBatchTransaction transaction(db());
        page.UpdateEdit();
        transaction.Commit();
    }

    // The kind as the user types it into its edit.
    void SetKind(TfrmOrder40BaseView& page, const char* kind)
    {
        // A failure here leaves only this helper; the calling test goes on with the kind
        // unchanged.
        ASSERT_TRUE(page.BeginEditBody());
        // Code and field are both set by hand and the handler is called afterwards, because it has
        // to see the new kind when it decides which panels stay open.
        page.edREP_FORM->SetCodeStr(QString::fromLatin1(kind));
        page.tblOrder().FieldByName(QStringLiteral("REP_FORM")).SetAsString(QString::fromLatin1(kind));
        page.RequestKindChanged();
    }

    // Starts a new list before the check, so messages of an earlier check in the same test do not
    // count.
    QStringList Check(TfrmOrder40BaseView& page, int doc)
    {
        OrderSyntaxChecker().BeginChecking();
        page.SyntaxCheck(doc);
        return Reported();
    }

    // The controls an error of the last check lands on, by name; "<none>" when it was not reported.
    QString ControlsOf(const QString& text)
    {
        // Takes the first error with exactly this text, so a message reported twice shows the
        // controls of its first report.
        for (const TErrorInfo& info : OrderSyntaxChecker().ListError()) {
            if (info.Description != text)
                continue;
            // Only this kind of error carries controls. Another kind gives "<no controls>", which
            // keeps it apart from a message that was not reported.
            const auto* error = dynamic_cast<const TDefaultErrorInfo*>(&info);
            if (!error)
                return QStringLiteral("<no controls>");
            QStringList names;
            // The names stay in the order the error lists them, so the expected texts fix that
            // order too.
            for (const QWidget* control : error->ResponsibleControls())
                names << (control ? control->objectName() : QStringLiteral("<null>"));
            return names.join(QLatin1Char(' '));
        }
        return QStringLiteral("<none>");
    }

    // In Qt a control also counts as disabled when a panel around it is. The name must exist on
    // the page, as the result is used without a test.
    bool Enabled(TfrmOrder40BaseView& page, const char* name)
    {
        return page.Control(QString::fromLatin1(name))->isEnabled();
    }

    // Kept in the fixture because the page works through a pointer to it; the pages are local to
    // the tests and go first.
    TParamStore params;
    TOrderViewList pages;
    // Owned here, while the list above holds only the plain pointer.
    std::unique_ptr<TfrmBaseOrderView> regform;
};

} // namespace

TEST_F(RequestPagesTest, AnEditedRequestDropsItsOpenClosedValueAReadOnlyOneKeepsIt)
{
    const QString columns = QStringLiteral("rep_form, \"full\", period, sec_list, open_close");
    const int doc = StoreRequest(columns, QStringLiteral("'1', 'N', '0', 'A', '1'"));
    // Read-only: the stored "1" stays visible, though its panel is closed.
    auto page = Open(doc, "41_2", true);
    EXPECT_EQ(Body(*page, "OPEN_CLOSE"), QStringLiteral("1"));
    EXPECT_FALSE(Enabled(*page, "pnlOpenClose"));
    page = Open(doc, "41_2");
    // The value is gone as soon as the request is opened for editing, before anything is saved.
    EXPECT_EQ(Body(*page, "OPEN_CLOSE"), QStringLiteral("<null>"));
    Save(*page);
    page.reset();
    // Saving carries the null into the database, where the row still held "1".
    EXPECT_EQ(Stored(doc, "open_close"), QStringLiteral("<null>"));

    // A new request: the list "A", the registry date unchecked, nothing open or closed.
    const int fresh = AddEditOrder(193, QStringLiteral("41"));
    page = Open(fresh, "41_2");
    EXPECT_EQ(Body(*page, "SEC_LIST"), QStringLiteral("A"));
    EXPECT_EQ(Body(*page, "DPARAM"), QStringLiteral("N"));
    EXPECT_EQ(Body(*page, "OPEN_CLOSE"), QStringLiteral("<null>"));
    EXPECT_FALSE(Enabled(*page, "pnlDeponent"));
    EXPECT_FALSE(Enabled(*page, "pnlRegDate"));
}

TEST_F(RequestPagesTest, ANewFourthVersionRequestStoresTheBalances)
{
    const int doc = AddEditOrder(193, QStringLiteral("41"));
    auto page = Open(doc, "41_4");
    // The default is set on opening, without the user touching the box, and has to survive the
    // save.
    EXPECT_EQ(Body(*page, "incl_bal"), QStringLiteral("Y"));
    Save(*page);
    page.reset();
    EXPECT_EQ(Stored(doc, "incl_bal"), QStringLiteral("Y"));
}

TEST_F(RequestPagesTest, KindKEmptiesTheServicePlaceAndTheReportOnMovements)
{
    // The request starts with period "1", a section type and the report on movements, so both
    // panels and both values have something to lose.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, section_t, make_trans"),
                                 QStringLiteral("'1', 'N', '1', 'A', 'D', 'Y'"));
    auto page = Open(doc, "41_2");
    EXPECT_TRUE(Enabled(*page, "pnlRepWhenMove"));
    SetKind(*page, "K");
    EXPECT_FALSE(Enabled(*page, "pnlServicePlace"));
    EXPECT_FALSE(Enabled(*page, "pnlRepWhenMove"));
    EXPECT_EQ(Body(*page, "SECTION_T"), QStringLiteral("<null>"));
    // The two values are emptied differently: the section type becomes null and the report on
    // movements an explicit "N".
    EXPECT_EQ(Body(*page, "MAKE_TRANS"), QStringLiteral("N"));
    Save(*page);
    page.reset();
    // Both columns are compared in one text, the null first and then the "N".
    EXPECT_EQ(Stored(doc, "section_t") + Stored(doc, "make_trans"), QStringLiteral("<null>N"));
}

TEST_F(RequestPagesTest, KindBIsDailyWithoutPaperAndASingleRequestReportsEveryMovement)
{
    // The request starts with a single period, "0", so the daily item found below is set by kind
    // B.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, make_trans"),
                                 QStringLiteral("'1', 'N', '0', 'A', 'Y'"));
    auto page = Open(doc, "41_4");
    SetKind(*page, "B");
    // Kind B moves the choice to daily and closes the other three, so the user cannot leave it.
    EXPECT_EQ(page->PeriodItem(), int(piDaily));
    for (int item : {piOnce, piWeekly, piMonthly})
        EXPECT_FALSE(page->rgPERIOD->Button(item)->isEnabled()) << item;
    EXPECT_FALSE(page->rgFULL->Button(oiPaper)->isEnabled());
    EXPECT_EQ(page->OutputItem(), int(oiEmail));
    // The panel is closed as for kind K, but here the value stays "Y": the report on movements
    // belongs to the kind and is not the user's choice.
    EXPECT_EQ(Body(*page, "MAKE_TRANS"), QStringLiteral("Y"));
    EXPECT_FALSE(Enabled(*page, "pnlRepWhenMove"));
    EXPECT_FALSE(Enabled(*page, "pnlEndOperDay"));

    // Kind 1, once: no report on movements; weekly opens it again.
    SetKind(*page, "1");
    // A click runs the same handlers as the user's. A single request has no report on movements,
    // so the "Y" left by kind B must turn into "N".
    page->rgPERIOD->Button(piOnce)->click();
    EXPECT_FALSE(Enabled(*page, "pnlRepWhenMove"));
    EXPECT_EQ(Body(*page, "MAKE_TRANS"), QStringLiteral("N"));
    // Only the panel is expected to open again; what the user then chooses is left to him.
    page->rgPERIOD->Button(piWeekly)->click();
    EXPECT_TRUE(Enabled(*page, "pnlRepWhenMove"));
}

TEST_F(RequestPagesTest, KindVLeavesNoSwiftFormAndTheCheckAsksForOne)
{
    // "S" is the output form by SWIFT, which kind V does not allow.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list"),
                                 QStringLiteral("'1', 'S', '0', 'A'"));
    auto page = Open(doc, "41_5");
    EXPECT_EQ(page->OutputItem(), int(oiSwift));
    SetKind(*page, "V");
    // The forbidden form is cleared and no other is chosen in its place: -1 means nothing
    // selected. The check below then has to ask for one and point at the group.
    EXPECT_EQ(page->OutputItem(), -1);
    EXPECT_FALSE(page->rgFULL->Button(oiSwift)->isEnabled());
    Check(*page, doc);
    EXPECT_EQ(ControlsOf(OutputFormMissingMessage()), QStringLiteral("rgFULL"));
}

TEST_F(RequestPagesTest, TheThirdVersionWantsTheListA)
{
    // Complete except for the list "G", so that the two page versions can be compared on the same
    // row.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, start_date, end_date"),
                                 QStringLiteral("'1', 'N', '0', 'G', timestamp '2026-12-01', timestamp '2026-12-10'"));
    // The second version accepts "G" and the third refuses it. Both pages are opened read-only, so
    // neither changes the stored request.
    auto page = Open(doc, "41_2", true);
    EXPECT_FALSE(Check(*page, doc).contains(SecListMessage() + QStringLiteral(" @1")));
    page = Open(doc, "41_3", true);
    EXPECT_TRUE(Check(*page, doc).contains(SecListMessage() + QStringLiteral(" @1")));
    EXPECT_EQ(page->rgFULL->Button(oiEmail)->text(), QStringLiteral("По анкете ЭДО"));
    EXPECT_FALSE(Enabled(*page, "cbZeroSec"));
}

TEST_F(RequestPagesTest, TheSixthVersionTiesAccountSectionAndIdentifier)
{
    const QString columns = QStringLiteral("rep_form, \"full\", period, sec_list, depo_acc_c, start_date, end_date");
    // The account is filled but neither its section nor the section's identifier, which is not
    // enough for kind 5.
    const int five = StoreRequest(columns, QStringLiteral("'5', 'N', '0', 'A', 'MS0000004101', "
                                                          "timestamp '2026-12-01', timestamp '2026-12-10'"));
    auto page = Open(five, "41_6");
    Check(*page, five);
    // The error points at all three controls, as the user may fill either the identifier or the
    // account with its section.
    EXPECT_EQ(ControlsOf(QStringLiteral("Должен быть заполнен либо идентификатор раздела, либо счет и раздел счета депо")),
              QStringLiteral("edDEPO_ACC_C edSECTION_C SectionIdentCodeEdit"));

    // An account of another type group for kind K.
    const int k = StoreRequest(columns, QStringLiteral("'K', 'N', '0', 'A', 'MS0000004101', "
                                                       "timestamp '2026-12-01', timestamp '2026-12-10'"));
    page = Open(k, "41_6");
    Check(*page, k);
    EXPECT_EQ(ControlsOf(KindKAccountTypeMessage()), QStringLiteral("edDEPO_ACC_C SectionIdentCodeEdit"));
    // The same kind without an account: the check now asks for one.
    const int none = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, start_date, end_date"),
                                  QStringLiteral("'K', 'N', '0', 'A', timestamp '2026-12-01', timestamp '2026-12-10'"));
    page = Open(none, "41_6");
    Check(*page, none);
    EXPECT_EQ(ControlsOf(QStringLiteral("Если не заполнен идентификатора раздела, то должен быть указан номер счета депо")),
              QStringLiteral("edDEPO_ACC_C SectionIdentCodeEdit"));
    // With no account there is no type to judge, so the type message must not come on top of the
    // missing one.
    EXPECT_EQ(ControlsOf(KindKAccountTypeMessage()), QStringLiteral("<none>"));
    // A short account is refused by its length.
    const int shortAccount = StoreRequest(columns, QStringLiteral("'1', 'N', '0', 'A', 'MS00041', "
                                                                  "timestamp '2026-12-01', timestamp '2026-12-10'"));
    page = Open(shortAccount, "41_6");
    page->resize(900, 1100);
    // The picture goes to the folder named by the environment variable or else to the temporary
    // one. The folder must exist, because a failed save fails the test.
    EXPECT_TRUE(page->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                  + QStringLiteral("/order41_6.png")));
    const QStringList lengthErrors = Check(*page, shortAccount);
    // The message is recognised by the name of the field, which its text contains, and not by the
    // whole wording.
    EXPECT_TRUE(std::any_of(lengthErrors.begin(), lengthErrors.end(),
                            [](const QString& e) { return e.contains(QStringLiteral("Номер счета депо")); }))
        << lengthErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RequestPagesTest, OrderFortyEightLooksUpTheAccountsOfTheDeponentEntered)
{
    // One account for each person. An account found or missed then tells whose accounts the lookup
    // is on.
    Exec(QStringLiteral(
        "insert into persons (person_code, short_name, name) values ('DEP048A', 'A', 'A'), ('PART00000041', 'I', 'I') "
        "on conflict do nothing;"
        "insert into accounts (account_code, person_code, account_type) values ('MS000000048A', 'DEP048A', 'MS'), "
        "('MS000000048I', 'PART00000041', 'MS')"));
    const int doc = AddEditOrder(193, QStringLiteral("48"));
    auto page = Open(doc, "48_1");
    // The page is never shown, so plain visibility would be false for every panel. Asking relative
    // to the page tells which ones would appear with it.
    for (const char* hidden : {"pnlPeriod", "pnlOpenClose", "pnlServicePlace", "pnlRazdel", "pnlRegDate", "pnlSecList"})
        EXPECT_FALSE(page->Control(QString::fromLatin1(hidden))->isVisibleTo(page.get())) << hidden;
    EXPECT_TRUE(page->Control(QStringLiteral("pnlEmitentCode"))->isVisibleTo(page.get()));
    // No periodicity to choose: the period is given by its two dates, the end one required.
    EXPECT_EQ(page->PeriodItem(), -1);
    EXPECT_TRUE(Enabled(*page, "edSTART_DATE"));
    EXPECT_TRUE(Enabled(*page, "edEND_DATE"));
    // The end date is still empty here, so the check must ask for it.
    Check(*page, doc);
    EXPECT_EQ(ControlsOf(RequiredFieldMessage(QStringLiteral("Отчётный период, по"))), QStringLiteral("edEND_DATE"));
    auto* account = page->Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C"));
    // Asks the current lookup anew on each call, so the same code can be found before a change of
    // deponent and missed after it.
    auto finds = [&](const char* code) {
        account->SetCodeStr(QString::fromLatin1(code));
        return account->Found();
    };
    // No deponent: the initiator's accounts.
    page->AccountEntered();
    EXPECT_EQ(account->CaptionDialog, QStringLiteral("Счета депонента PART00000041"));
    EXPECT_TRUE(finds("MS000000048I"));
    EXPECT_FALSE(finds("MS000000048A"));

    // The row has to be in edit mode before the deponent is written into it. The handler is then
    // called by hand, as setting the field does not stand for the user's entry.
    ASSERT_TRUE(page->BeginEditBody());
    page->tblOrder().FieldByName(QStringLiteral("PERSON_C")).SetAsString(QStringLiteral("DEP048A"));
    page->AccountEntered();
    EXPECT_EQ(account->CaptionDialog, QStringLiteral("Счета депонента DEP048A"));
    EXPECT_TRUE(finds("MS000000048A"));
    EXPECT_FALSE(finds("MS000000048I"));

    // The deponent cleared: the last lookup stays.
    page->tblOrder().FieldByName(QStringLiteral("PERSON_C")).Clear();
    // The initiator's accounts do not come back, although the page began with them when no
    // deponent was entered.
    page->AccountEntered();
    EXPECT_EQ(account->CaptionDialog, QStringLiteral("Счета депонента DEP048A"));
    EXPECT_TRUE(finds("MS000000048A"));
    // Both dates are needed now, since this page has no periodicity from which a period could
    // follow.
    page->tblOrder().FieldByName(QStringLiteral("START_DATE")).SetAsDateTime(QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
    page->tblOrder().FieldByName(QStringLiteral("END_DATE")).SetAsDateTime(QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
    Save(*page);
    page.reset();
    EXPECT_EQ(Stored(doc, "open_close"), QStringLiteral("<null>"));
    // The cast drops the time of day, so the comparison is on the date alone.
    EXPECT_EQ(Stored(doc, "start_date::date"), QStringLiteral("2026-11-01"));
    EXPECT_EQ(Stored(doc, "end_date::date"), QStringLiteral("2026-11-30"));
    EXPECT_EQ(Stored(doc, "period"), QStringLiteral("<null>"));
}

TEST_F(RequestPagesTest, OrderFortyTwoSavesNoPeriodAndAStartDateForRequisitesOnly)
{
    const QString columns = QStringLiteral("rep_form, \"full\", period, sec_list, person_c, start_date, end_date");
    // Kind 1 with a weekly period and both dates stored, none of which a one-off request about a
    // deponent can choose.
    const int doc = StoreRequest(columns, QStringLiteral("'1', 'N', '2', 'A', 'DEP042', timestamp '2026-12-01', "
                                                         "timestamp '2026-12-10'"));
    auto page = Open(doc, "42_1");
    // The stored "2" is not shown: nothing is selected and the buttons are closed.
    EXPECT_EQ(page->PeriodItem(), -1);
    EXPECT_FALSE(page->rgPERIOD->Button(piWeekly)->isEnabled());
    EXPECT_FALSE(Enabled(*page, "edSTART_DATE"));
    EXPECT_FALSE(Enabled(*page, "pnlAccountNo"));
    EXPECT_TRUE(Enabled(*page, "pnlDeponent"));
    Save(*page);
    page.reset();
    // Period and start date are saved as null, while the deponent, whose panel is open for this
    // kind, is kept.
    EXPECT_EQ(Stored(doc, "period") + Stored(doc, "start_date") + Stored(doc, "person_c"),
              QStringLiteral("<null><null>DEP042"));

    // Kind 6, about bank requisites, is the contrasting case: its start date stays open and is
    // saved.
    const int six = StoreRequest(columns, QStringLiteral("'6', 'N', NULL, 'A', 'DEP042', timestamp '2026-12-01', "
                                                         "timestamp '2026-12-10'"));
    page = Open(six, "42_1");
    EXPECT_TRUE(Enabled(*page, "edSTART_DATE"));
    Save(*page);
    page.reset();
    EXPECT_EQ(Stored(six, "start_date").left(10), QStringLiteral("2026-12-01"));
}

TEST_F(RequestPagesTest, OrderFortyTwoListEndsTodayWithoutDeponentOrSection)
{
    // Set before the page is opened, because the page takes today's date from the program's clock.
    // The scope is declared after the clock and so ends before it.
    ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(16, 30)));
    ScopedClock scope(clock);
    const int doc = AddEditOrder(193, QStringLiteral("42"));
    auto page = Open(doc, "42_2");
    // Deponent and section are filled first; otherwise their nulls below would not show that kind
    // S had cleared them.
    ASSERT_TRUE(page->BeginEditBody());
    page->tblOrder().FieldByName(QStringLiteral("PERSON_C")).SetAsString(QStringLiteral("DEP042"));
    page->tblOrder().FieldByName(QStringLiteral("SECTION_C")).SetAsString(QStringLiteral("00000000000000001"));
    SetKind(*page, "S");
    // The end is the clock's day, 14 December, and not the execution day, the 15th, which Open has
    // put into the parameters.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("END_DATE")).AsDateTime().date(), QDate(2026, 12, 14));
    EXPECT_EQ(Body(*page, "PERSON_C"), QStringLiteral("<null>"));
    EXPECT_EQ(Body(*page, "SECTION_C"), QStringLiteral("<null>"));
    EXPECT_TRUE(Enabled(*page, "plnReferenceCode"));
    EXPECT_TRUE(Enabled(*page, "pnlAccountNo"));
    EXPECT_FALSE(page->Control(QStringLiteral("pnlEmitentCode"))->isVisibleTo(page.get()));
}

TEST_F(RequestPagesTest, OrderFortyTwoKeepsAccountsWithSectionsForKindEightOnly)
{
    const int doc = AddEditOrder(193, QStringLiteral("42"));
    auto page = Open(doc, "42_5");
    SetKind(*page, "8");
    // Choosing kind 8 sets the mark by itself; nothing in the test touches the box.
    EXPECT_EQ(Body(*page, "acc_with_sec"), QStringLiteral("Y"));
    EXPECT_FALSE(Enabled(*page, "pnlRazdel"));
    auto* mode = page->Control<QComboBox>(QStringLiteral("cbOPEN_CLOSE"));
    ASSERT_NE(mode, nullptr);
    // This page offers two states, and the second is the closed one.
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(1), QStringLiteral("Закрыт"));
    page->resize(900, 1100);
    EXPECT_TRUE(page->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                  + QStringLiteral("/order42_5.png")));
    // Saved once with kind 8, so the stored "Y" exists and the change of kind further down has to
    // remove it.
    Save(*page);
    EXPECT_EQ(Stored(doc, "acc_with_sec"), QStringLiteral("Y"));
    SetKind(*page, "1");
    Save(*page);
    page.reset();
    // Under another kind the column goes back to null, not to "N".
    EXPECT_EQ(Stored(doc, "acc_with_sec"), QStringLiteral("<null>"));
}

TEST_F(RequestPagesTest, OrderFortyThreeByAccountClosesTheSecurityAndKeepsTheSectionType)
{
    // The stored kind is already 2, by account, and a security is filled that this kind does not
    // use.
    const int doc = StoreRequest(QStringLiteral("rep_form, \"full\", period, sec_list, depo_acc_c, security_c, "
                                                "section_t, end_date"),
                                 QStringLiteral("'2', 'N', '0', 'A', 'MS0000004301', 'SEC043', 'DP', "
                                                "timestamp '2026-12-10'"));
    auto page = Open(doc, "43_3");
    ASSERT_TRUE(page->BeginEditBody());
    // The kind itself does not change, so its handler is called directly. It must clear the
    // security and leave the account.
    page->RequestKindChanged();
    EXPECT_TRUE(Enabled(*page, "pnlAccountNo"));
    EXPECT_FALSE(Enabled(*page, "pnlSecCode"));
    EXPECT_EQ(Body(*page, "SECURITY_C"), QStringLiteral("<null>"));
    EXPECT_EQ(Body(*page, "DEPO_ACC_C"), QStringLiteral("MS0000004301"));
    // The section type has its own edit on this page, while the panel used for sections on other
    // pages is hidden. The stored "DP" must show up there.
    EXPECT_EQ(page->Control<TDBCodeEdit>(QStringLiteral("DBCodeEdit1"))->CodeStr(), QStringLiteral("DP"));
    EXPECT_FALSE(page->Control(QStringLiteral("pnlRazdel"))->isVisibleTo(page.get()));
    EXPECT_FALSE(Enabled(*page, "cbZeroSec"));
    Save(*page);
    page.reset();
    // The section type survives the save and the security does not.
    EXPECT_EQ(Stored(doc, "section_t") + Stored(doc, "security_c"), QStringLiteral("DP<null>"));
}

TEST_F(RequestPagesTest, OrderFortyFourTakesTheExecutionAsItsPeriodAndChecksIt)
{
    const int fresh = AddEditOrder(193, QStringLiteral("44"));
    auto page = Open(fresh, "44_1");
    // A new order 44 takes the execution day, 15 December, for both ends of its period, and its
    // periodicity is single.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("START_DATE")).AsDateTime().date(), QDate(2026, 12, 15));
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("END_DATE")).AsDateTime().date(), QDate(2026, 12, 15));
    // This order has no kind of report, so the column stays null and the panel is closed.
    EXPECT_EQ(Body(*page, "REP_FORM"), QStringLiteral("<null>"));
    EXPECT_FALSE(Enabled(*page, "pnlRqType"));
    EXPECT_EQ(page->PeriodItem(), int(piOnce));

    const QString columns = QStringLiteral("\"full\", period, start_date, end_date");
    // A single request that ends on 16 December, one day after its execution.
    const int late = StoreRequest(columns, QStringLiteral("'Y', '0', timestamp '2026-12-01', timestamp '2026-12-16'"));
    page = Open(late, "44_1");
    // The stored start is kept, because the defaults are only for a request without a row.
    EXPECT_EQ(page->tblOrder().FieldByName(QStringLiteral("START_DATE")).AsDateTime().date(), QDate(2026, 12, 1));
    Check(*page, late);
    EXPECT_EQ(ControlsOf(Order44SingleEndMessage()), QStringLiteral("rgPERIOD edEND_DATE"));

    // Period "2" with the end one day before the start.
    const int reversed = StoreRequest(columns, QStringLiteral("'Y', '2', timestamp '2026-12-10', timestamp '2026-12-09'"));
    page = Open(reversed, "44_3");
    Check(*page, reversed);
    // A reversed period is reported twice, by the order's own rule on the start date and by the
    // common one on both dates.
    EXPECT_EQ(ControlsOf(Order44PeriodOrderMessage()), QStringLiteral("edSTART_DATE"));
    EXPECT_EQ(ControlsOf(PeriodOrderMessage()), QStringLiteral("edSTART_DATE edEND_DATE"));
    // The rule about the end of a single request stays silent for a periodic one.
    EXPECT_EQ(ControlsOf(Order44SingleEndMessage()), QStringLiteral("<none>"));
}

// The account lookup of 41_4 and 42_3 lists every counterparty's accounts in
// three columns; the fifth order-42 page names its deponents' dialog after
// the receiver's branches and trustees, the fourth keeps the base caption.
TEST_F(RequestPagesTest, TheLookupsOfTheLaterPagesShowTheirColumnsAndCaptions)
{
    const struct
    {
        const char* id;
        const char* type;
        const char* accountDialog;
        // Written as "field=caption" pairs joined by "|". An empty text means that the columns are
        // not compared.
        const char* accountColumns;
        const char* deponentDialog;
    } cases[] = {
        {"41_3", "41", "Счета депонента PART00000041", "", "Код депонента"},
        {"41_4", "41", "Счета депонента PART00000041 и доверителей",
         "account_code=Номер счета|description=Наименование|short_name=Наименование владельца счета", "Код депонента"},
        {"42_3", "42", "Счета депонента PART00000041 и доверителей",
         "account_code=Номер счета|description=Наименование|short_name=Наименование владельца счета", "Код депонента"},
        {"42_4", "42", "Счета депонента PART00000041 и доверителей",
         "account_code=Номер счета|description=Наименование|short_name=Наименование владельца счета", "Код депонента"},
        {"42_5", "42", "Счета депонента PART00000041 и доверителей",
         "account_code=Номер счета|description=Наименование|short_name=Наименование владельца счета",
         "Филиалы и доверители"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A new order of the given type and no stored request, so the lookups are in the state
        // they have right after opening.
        auto page = Open(AddEditOrder(193, QLatin1String(c.type)), c.id);
        auto* account = page->Control<TDBCodeEdit>(QStringLiteral("edDEPO_ACC_C"));
        EXPECT_EQ(account->CaptionDialog, QString::fromUtf8(c.accountDialog));
        if (*c.accountColumns) {
            QStringList columns;
            // Puts the real columns into the same form as the expected text, so one comparison
            // covers number, order, fields and captions.
            for (int i = 0; i < account->Columns.Count(); ++i)
                columns << account->Columns.GetColumn(i).FieldName() + QLatin1Char('=') +
                               account->Columns.GetColumn(i).Caption();
            EXPECT_EQ(columns.join(QLatin1Char('|')), QString::fromUtf8(c.accountColumns));
        }
        EXPECT_EQ(page->Control<TDBCodeEdit>(QStringLiteral("edPERSON_C"))->CaptionDialog,
                  QString::fromUtf8(c.deponentDialog));
        // One picture is enough, taken of the page with the differing dialog name.
        if (QLatin1String(c.id) == QLatin1String("42_5")) {
            page->resize(900, 1000);
            EXPECT_TRUE(page->grab().save(qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath())
                                          + QStringLiteral("/order42_5.png")));
        }
    }
}

// From its second page order 41 offers for the list "G" only the securities
// of type 8, for any other list every active security.
TEST_F(RequestPagesTest, TheListGOffersOnlyTheSecuritiesOfTypeEight)
{
    // Both securities are active and differ in their type, so only the restriction by type can
    // hide the second one.
    Exec(QStringLiteral("insert into securities (security_c, short_name, isactive, sec_type_07) values "
                        "('SEC41G8', 'Тип 8', 'Y', '8'), ('SEC41G1', 'Тип 1', 'Y', '1')"));
    const struct
    {
        const char* id;
        const char* list;
        // Whether the security of type 1 is found. The type-8 security is expected in every case.
        bool typeOneOffered;
    } cases[] = {{"41_2", "G", false}, {"41_2", "A", true}, {"41_1", "G", true}};
    // On 41_2 the list "G" hides type 1 and "A" does not; on 41_1 even "G" offers it, as the
    // restriction begins with the second page.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.list);
        const int doc = StoreRequest(QStringLiteral("rep_form, sec_list"), QStringLiteral("'4', '%1'").arg(QLatin1String(c.list)));
        auto page = Open(doc, c.id);
        ASSERT_TRUE(page->BeginEditBody());
        // The list is written into the row again in edit mode, and the handler is called to make
        // the lookup follow it.
        page->tblOrder().FieldByName(QStringLiteral("SEC_LIST")).SetAsString(QLatin1String(c.list));
        page->SecurityEntered();
        auto* security = page->Control<TDBCodeEdit>(QStringLiteral("edSECURITY_C"));
        security->SetCodeStr(QStringLiteral("SEC41G8"));
        // Shows first that the lookup works at all; a miss on the other security then means the
        // restriction and not an empty lookup.
        EXPECT_TRUE(security->Found());
        security->SetCodeStr(QStringLiteral("SEC41G1"));
        EXPECT_EQ(security->Found(), c.typeOneOffered);
    }
}
