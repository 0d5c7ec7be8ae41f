// The code lists of order pages: the page over o84_tabs, the list dialog and
// the line dialog; and the transit base page.
#include "core/MsgDialogs.h"
#include "core/data/ConnectionCollection.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/CounterList.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/window/BaseOrderTabsView.h"
#include "editing/window/BaseTranzitView.h"
#include "editing/window/TabLine.h"
#include "editing/window/TabsList.h"

#include "../documents/CountersTestSupport.h"
#include "DialogAnswers.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Compared as a whole, carriage return included. The part after it is what ValidCheck returns for
// an empty value.
const QString kEmptyRefused = QStringLiteral("Невозможно сохранить изменения - \rПоле должно быть заполнено");

// Shows the protected checks of the line dialog.
class TCheckedTabLine : public TformTabLine
{
public:
    using TformTabLine::SyntaxCheck;
    using TformTabLine::ValidCheck;
};

// Gives each test one stored ORDER document, running counters and a message service whose texts
// can be read back. A test opens a page on docId, sets up the list and line dialogs with WhenShown
// before the call that opens them, and then compares the page's table with what UpdateEdit wrote
// to o84_tabs.
class OrderTabsViewTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so it has to be
        // asked about here, before the counters and the document are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        // The order checker is reached through a global function and is not a member of the
        // fixture, so its errors are cleared before each test and again in TearDown.
        OrderSyntaxChecker().BeginChecking();
        docId = AddDocument(QStringLiteral("ORDER"));
    }
    void TearDown() override
    {
        OrderSyntaxChecker().BeginChecking();
        CountersDocumentsTest::TearDown();
    }

    std::unique_ptr<TfrmBaseOrderTabsView> OpenPage(bool readOnly = false)
    {
        params.SetPBNI(QStringLiteral("DocID"), docId);
        params.SetPBNB(QStringLiteral("ReadOnly"), readOnly);
        auto page = std::make_unique<TfrmBaseOrderTabsView>();
        // The page gets a pointer to the fixture's own store, not a copy. A second OpenPage in the
        // same test would therefore change the parameters under the first page.
        page->DocParamStore = &params;
        page->DocID = docId;
        return page;
    }

    // Stored lines "id:type:value" of the document, by key.
    void AddLines(const QStringList& lines)
    {
        for (const QString& line : lines) {
            const QStringList p = line.split(QLatin1Char(':'));
            // The first arg fills %1, and the call with three strings then fills %2 to %4.
            // "11:AC:MS0000000011" gives key 11, type AC and the value. The value goes between
            // quotes in the SQL and the line is cut at each colon, so a test value may hold
            // neither character.
            Exec(QStringLiteral("insert into o84_tabs (doc_id, tab_id, tab_type, tab_value) values (%1, %2, '%3', '%4')")
                     .arg(docId)
                     .arg(p[0], p[1], p[2]));
        }
    }

    // The stored lines "type:value" of the document, in key order.
    QString Stored(int doc = 0)
    {
        // A doc of 0 means the fixture's document. The rows come back joined by commas, and a
        // document without lines gives an empty string.
        return Column(QStringLiteral("select tab_type || ':' || tab_value from o84_tabs where doc_id = %1 order by tab_id")
                          .arg(doc ? doc : docId));
    }

    // The values the page's table shows now.
    static QStringList Shown(TfrmBaseOrderTabsView& page)
    {
        QStringList values;
        // The table keeps the filter of the list edited last, so lines of the other types are not
        // among the rows counted here.
        TKVBBatchQuery& tabs = page.tblTabs();
        for (int row = 0; row < tabs.RecordCount(); ++row)
            values << tabs.ValueAt(row, tabs.FieldByName(QStringLiteral("tab_value")).Index()).toString();
        return values;
    }

    // In the list dialog: Add, with the value typed in the line dialog (an
    // empty value is refused by OK and the line dialog cancelled).
    static void AddLine(TformTabsList& list, const QString& value)
    {
        // The handler has to be in place before the click, because the click returns only after
        // the line dialog has closed. It runs later than this statement, so it takes its own copy
        // of the value.
        WhenShown<TformTabLine>([value](TformTabLine& line) {
            TDataSet& row = *line.ds().DataSet();
            if (!value.isEmpty())
                row.FieldByName(QStringLiteral("tab_value")).SetAsString(value);
        });
        list.bt_AddClick();
    }

    static QStringList MessageTexts(const RecordingMessageService& service)
    {
        QStringList texts;
        for (const auto& m : service.Messages())
            texts << m.text;
        return texts;
    }

    int docId = 0;
    TParamStore params;
    // Declared before messageScope, which refers to it: members are destroyed in reverse order, so
    // the service is still there when its scope ends.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
};

TEST_F(OrderTabsViewTest, ALineLeftEmptyIsRemovedAndThePageIsNotModified)
{
    auto page = OpenPage();
    QString caption;
    WhenShown<TformTabsList>([&](TformTabsList& list) {
        caption = list.windowTitle();
        AddLine(list, QString());
        // The row appended for the new line is gone again once the line dialog is cancelled, so
        // the list has nothing to report as a change.
        EXPECT_EQ(list.ds().DataSet()->RecordCount(), 0);
        EXPECT_FALSE(list.ListModified());
    });

    page->EditTabs(ttAccType);

    EXPECT_EQ(caption, QStringLiteral("Типы счетов"));
    // The full list of messages is compared, so an extra question about saving would fail here
    // just as a missing refusal would.
    EXPECT_EQ(MessageTexts(messages), QStringList{kEmptyRefused});
    EXPECT_FALSE(page->Modified);
    EXPECT_FALSE(page->IsModified());
    page->UpdateEdit();
    EXPECT_EQ(Stored(), QString());
}

TEST_F(OrderTabsViewTest, LinesOfEveryListAreSavedWithThePageUnderCounterKeys)
{
    const int otherDoc = AddDocument(QStringLiteral("ORDER"));
    Exec(QStringLiteral("insert into o84_tabs (doc_id, tab_id, tab_type, tab_value) values (%1, 500, 'AT', 'Z')")
             .arg(otherDoc));
    // With 500 as the highest stored key and the counter at 700, the two sources of a key can be
    // told apart: the next one is 501 from the table but 701 from the counter.
    Exec(QStringLiteral("update s_counters set counter_value = 700 where counter_id = 'tab_id'"));
    // The list read the counter before: it finds it moved and reads it again at once.
    GetCounterList()->SetRetryPause([](int) {});
    auto page = OpenPage();
    WhenShown<TformTabsList>([](TformTabsList& list) { AddLine(list, QStringLiteral("S")); });
    // Both lists are edited before the single UpdateEdit below, so the lines of the first must
    // wait in the page's table while the second is open.
    page->EditTabs(ttAccType);
    WhenShown<TformTabsList>([](TformTabsList& list) {
        AddLine(list, QStringLiteral("DEP000000001"));
        AddLine(list, QStringLiteral("DEP000000002"));
    });
    page->EditTabs(ttDeposit);

    EXPECT_TRUE(page->Modified);
    // The AT line is in the table too, but the filter for DP, the list edited last, hides it.
    EXPECT_EQ(Shown(*page), (QStringList{QStringLiteral("DEP000000001"), QStringLiteral("DEP000000002")}));
    page->UpdateEdit();
    // The filter is off after the save, and the AT line it was hiding has been stored together
    // with the two DP lines.
    EXPECT_FALSE(page->tblTabs().Filtered());
    EXPECT_EQ(Stored(), QStringLiteral("AT:S,DP:DEP000000001,DP:DEP000000002"));
    // Keys come from the counter, not from the highest key stored (500).
    EXPECT_EQ(Column(QStringLiteral("select tab_id from o84_tabs where doc_id = %1 order by 1").arg(docId)),
              QStringLiteral("701,702,703"));
    EXPECT_EQ(Stored(otherDoc), QStringLiteral("AT:Z"));
}

TEST_F(OrderTabsViewTest, CancelAfterDeletionsBringsEveryLineBack)
{
    // Three lines belong to the list that is edited and the fourth to another type. The SC line is
    // outside the list's filter and must come through the cancelled edit untouched.
    AddLines({QStringLiteral("11:AC:MS0000000011"), QStringLiteral("12:AC:MS0000000022"),
              QStringLiteral("13:AC:MS0000000033"), QStringLiteral("14:SC:12345678901234567")});
    auto page = OpenPage();
    // The answer is prepared before the dialog opens. The false given to WhenShown closes the list
    // by Cancel, which asks about saving because lines were deleted, and IDNO then drops the
    // deletions.
    messages.Answer(IDNO); // "Данные были изменены. Сохранить?"
    WhenShown<TformTabsList>(
        [](TformTabsList& list) {
            TDataSet& lines = *list.ds().DataSet();
            // bt_DelClick deletes the current row. This click takes the line ending in 11, and
            // after Last the next one takes the line ending in 33, which leaves only the one
            // ending in 22.
            list.bt_DelClick(); // the first line
            lines.Last();
            list.bt_DelClick();
            EXPECT_EQ(lines.RecordCount(), 1);
            EXPECT_TRUE(list.ListModified());
        },
        false);

    page->EditTabs(ttAccCode);

    // The first and the last line are back in their old places, not added behind the one that
    // stayed.
    EXPECT_EQ(Shown(*page), (QStringList{QStringLiteral("MS0000000011"), QStringLiteral("MS0000000022"),
                                         QStringLiteral("MS0000000033")}));
    EXPECT_FALSE(page->Modified);
    EXPECT_FALSE(page->IsModified());
    page->UpdateEdit();
    EXPECT_EQ(Stored(), QStringLiteral("AC:MS0000000011,AC:MS0000000022,AC:MS0000000033,SC:12345678901234567"));
}

TEST_F(OrderTabsViewTest, TwoWorkstationsAddingLinesAtOnceTakeDistinctKeys)
{
    const int otherDoc = AddDocument(QStringLiteral("ORDER"));
    // Another workstation: its own counter list on its own connection.
    TConnectionCollection otherConnections(Other());
    // Built on otherConnections and declared after it, so the counter list is destroyed before the
    // connections it works on.
    TCounterList otherCounters(otherConnections);
    // Each list finds the counter moved by the other and reads it again at once.
    otherCounters.SetRetryPause([](int) {});
    GetCounterList()->SetRetryPause([](int) {});
    auto page = OpenPage();
    int otherId = 0;
    // Keys are taken in turn: the page's list, the other workstation, the page's list again. Each
    // side thus meets a counter value that the other one wrote.
    WhenShown<TformTabsList>([&](TformTabsList& list) {
        AddLine(list, QStringLiteral("MS0000000011"));
        // Meanwhile the other workstation adds a line and saves it.
        otherId = otherCounters.GetNextID(QStringLiteral("tab_id"));
        // This row goes straight into the database while the page's two lines are still in memory,
        // so a clash of keys could first show when UpdateEdit writes them.
        Scalar(Other(), QStringLiteral("insert into o84_tabs (doc_id, tab_id, tab_type, tab_value) values "
                                       "(%1, %2, 'AC', 'MS0000000022') returning tab_id")
                            .arg(otherDoc)
                            .arg(otherId));
        AddLine(list, QStringLiteral("MS0000000033"));
    });
    page->EditTabs(ttAccCode);

    ASSERT_NO_THROW(page->UpdateEdit());
    EXPECT_EQ(Stored(), QStringLiteral("AC:MS0000000011,AC:MS0000000033"));
    EXPECT_EQ(Stored(otherDoc), QStringLiteral("AC:MS0000000022"));
    // Counts over both documents: if they shared a key the result would be 2, which the two checks
    // by document above could not reveal.
    EXPECT_EQ(Scalar(QStringLiteral("select count(distinct tab_id) from o84_tabs")).toInt(), 3);
    // otherId starts at 0, so a positive value shows that the dialog handler ran and drew a key.
    EXPECT_GT(otherId, 0);
}

TEST_F(OrderTabsViewTest, AReadOnlyDocumentShowsItsListButChangesNothing)
{
    AddLines({QStringLiteral("11:DC:DEP000000001")});
    auto page = OpenPage(true);
    bool lineShown = false;
    WhenShown<TformTabsList>([&](TformTabsList& list) {
        // Set up to catch a line dialog that should not appear. If one opens, lineShown records it
        // and the false cancels it.
        WhenShown<TformTabLine>([&](TformTabLine&) { lineShown = true; }, false);
        EXPECT_FALSE(list.bt_Add->isEnabled());
        // The click methods are called directly, which passes by the disabled button, so the
        // methods themselves have to refuse the change.
        list.bt_AddClick();
        list.bt_EditClick();
        list.bt_DelClick();
        EXPECT_FALSE(list.ListModified());
        // Events still waiting run here, so a line dialog that opened late would be noticed before
        // the list closes.
        QApplication::processEvents();
    });

    page->EditTabs(ttDeponent);

    EXPECT_FALSE(lineShown);
    EXPECT_EQ(Shown(*page), QStringList{QStringLiteral("DEP000000001")});
    EXPECT_FALSE(page->Modified);
    EXPECT_FALSE(page->IsModified());
    // No key was drawn from the counter, so Add stops before it prepares a new line.
    EXPECT_EQ(CounterValue(QStringLiteral("tab_id")), 0);
}

TEST_F(OrderTabsViewTest, AnEditedLineIsKeptOnOkAndPutBackOnCancel)
{
    AddLines({QStringLiteral("11:ST:A1")});
    auto page = OpenPage();
    WhenShown<TformTabsList>([](TformTabsList& list) {
        // The inner false cancels the line dialog while the list itself is accepted. The typed B2
        // is dropped, A1 stays, and accepting an unchanged list does not mark the page as
        // modified.
        WhenShown<TformTabLine>(
            [](TformTabLine& line) { line.ds().DataSet()->FieldByName(QStringLiteral("tab_value")).SetAsString(QStringLiteral("B2")); },
            false);
        list.bt_EditClick();
        EXPECT_FALSE(list.ListModified());
    });
    page->EditTabs(ttSecType);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(Shown(*page), QStringList{QStringLiteral("A1")});

    // The same edit on the same page, now closed with OK. The cancelled round before it must have
    // left the row ready to be edited again.
    WhenShown<TformTabsList>([](TformTabsList& list) {
        WhenShown<TformTabLine>(
            [](TformTabLine& line) { line.ds().DataSet()->FieldByName(QStringLiteral("tab_value")).SetAsString(QStringLiteral("B2")); });
        list.bt_EditClick();
        EXPECT_TRUE(list.ListModified());
    });
    page->EditTabs(ttSecType);
    EXPECT_TRUE(page->Modified);
    page->UpdateEdit();
    // One row in the result: the edit changed the stored line in place and did not add a second
    // one beside A1.
    EXPECT_EQ(Stored(), QStringLiteral("ST:B2"));
}

TEST_F(OrderTabsViewTest, CancellingThePageDropsItsLines)
{
    auto page = OpenPage();
    WhenShown<TformTabsList>([](TformTabsList& list) { AddLine(list, QStringLiteral("12345678901234567")); });
    page->EditTabs(ttSecCode);
    EXPECT_TRUE(page->IsModified());
    // The list was accepted, so the line is already in the page's table. CancelEdit has to take it
    // out again, otherwise the UpdateEdit below would store it.
    page->CancelEdit();
    EXPECT_TRUE(Shown(*page).isEmpty());
    page->UpdateEdit();
    EXPECT_EQ(Stored(), QString());
}

TEST_F(OrderTabsViewTest, TheLineDialogShowsTheEditorOfItsListAndChecksAnAccount)
{
    struct Case
    {
        TTabType type;
        const char* caption;
        int maxLength;
        const char* value;
        bool passes;
    };
    // The two account values differ in the last digit alone: the one ending in 11 passes
    // SyntaxCheck and the one ending in 12 fails. ValidCheck accepts both, since both are filled
    // in.
    const Case cases[] = {
        {ttAccType, "Типы счетов", 1, "S", true},
        {ttSecType, "Типы разделов", 2, "A1", true},
        {ttDeponent, "Депоненты", 12, "DEP000000001", true},
        {ttAccCode, "Счета", 12, "MS0000000011", true},
        {ttAccCode, "Счета", 12, "MS0000000012", false},
        {ttSecCode, "Разделы", 17, "12345678901234567", true},
        {ttDeposit, "Депозитарии", 12, "DEP000000001", true},
    };
    // The form works on the current row of the dataset it is given, so a query without rows is
    // enough and no page is needed.
    TKVBBatchQuery lines(db());
    lines.SetSQLText(QStringLiteral("select * from o84_tabs where doc_id = %1").arg(docId));
    lines.Open();
    for (const Case& c : cases) {
        // Each case starts with an empty error list, so the account that fails cannot affect the
        // case after it.
        OrderSyntaxChecker().BeginChecking();
        // The row stays open for the whole case and is never posted. The Cancel at the end removes
        // it, so nothing is stored and the next case appends its own.
        lines.Append();
        lines.FieldByName(QStringLiteral("tab_value")).SetAsString(QString::fromLatin1(c.value));
        TCheckedTabLine form;
        form.SetTabLine(&lines, c.type);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption));
        // The form is never shown, so isVisible would be false for each panel. isVisibleTo tells
        // whether the panel would appear if the form did.
        for (TTabType other : {ttAccType, ttSecType, ttDeponent, ttAccCode, ttSecCode, ttDeposit})
            EXPECT_EQ(form.Panel(other)->isVisibleTo(&form), other == c.type) << c.caption << int(other);
        // The editor may contain a line edit or be one itself. findChild looks only at
        // descendants, so the second kind needs the cast below.
        auto* edit = form.Editor(c.type)->findChild<QLineEdit*>();
        if (auto* plain = qobject_cast<QLineEdit*>(form.Editor(c.type)))
            edit = plain;
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), c.maxLength) << c.caption;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.value)) << c.caption;
        EXPECT_EQ(form.ValidCheck(), QString()) << c.caption;
        EXPECT_EQ(form.SyntaxCheck(), c.passes) << c.value;
        // The field is cleared in the dataset and not in the edit, so ValidCheck has to follow the
        // row's value.
        lines.FieldByName(QStringLiteral("tab_value")).Clear();
        EXPECT_EQ(form.ValidCheck(), QStringLiteral("Поле должно быть заполнено")) << c.caption;
        lines.Cancel();
    }
}

// A transit page that records how its frames were opened.
class TTestTranzitPage : public TfrmBaseTranzitView
{
public:
    void OpenFrames(int TranzitDocID, bool ReadOnly) override
    {
        // The base runs first with the same arguments, so the page behaves as usual and the record
        // is only an addition. Document 42 opened read-only is noted as "42:R".
        TfrmBaseTranzitView::OpenFrames(TranzitDocID, ReadOnly);
        opened << QStringLiteral("%1:%2").arg(TranzitDocID).arg(ReadOnly ? 'R' : 'W');
    }
    QStringList opened;
};

TEST_F(OrderTabsViewTest, ATransitPageReadsNoBodyAndShowsAHistoricalRowReadOnly)
{
    TTestTranzitPage page;
    page.OpenBodyOrder(docId);
    EXPECT_EQ(page.DocID, docId);
    // Opening takes over the document's id but leaves the order query closed and the data source
    // without a dataset.
    EXPECT_FALSE(page.tblOrder().Active());
    EXPECT_EQ(page.ds().DataSet(), nullptr);
    EXPECT_FALSE(page.IsModified());

    TKVBClientDataSet history;
    TFieldDef id;
    // Defined with a capital letter and read below in lower case: field names are matched without
    // regard to case.
    id.name = QStringLiteral("Tranzit_doc_id");
    id.type = ftInteger;
    history.FieldDefs().push_back(id);
    history.CreateDataSet();
    history.Append();
    history.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(42);
    history.Post();

    page.PreShowHistory(&history);

    // The id 42 comes from the history row and not from docId. PreShowHistory is given no
    // read-only flag, so the R is its own choice.
    EXPECT_EQ(page.opened, QStringList{QStringLiteral("42:R")});
    // Addresses are compared: the page works on the caller's dataset itself, not on a copy.
    EXPECT_EQ(page.ds().DataSet(), &history);
    EXPECT_EQ(page.OrderDataSet(), &history);
}

} // namespace
