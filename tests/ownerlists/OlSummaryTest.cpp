// The rest-disclosure summary over owner lists made by the test, offscreen:
// whole and fractional securities kept consistent as rows are added, edited
// and deleted through the item dialog, the rights on rows, the checks of the
// rows, the item dialog's questions and proposals, and the other orders of
// the corporate action with the totals they give.
#include "OwnerListModelSupport.h"

#include "CheckedMessages.h"
#include "DialogAnswers.h"

#include "core/MsgDialogs.h"
#include "core/data/DU.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/OlSummary.h"
#include "ownerlists/editor/OlSummaryItem.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTableWidget>

namespace {

// The 2 is 8 fractional securities divided by A1's denominator of 4. The first test compares this
// text whole, both when the question is answered Yes and when it is answered No, so a change of
// wording or quotes has to be made here too.
const QString kDecreaseBy2 = QStringLiteral("Уменьшить количество целых ценных бумаг \"A - Целая\" на \"2\" шт., "
                                            "согласно введённым дробным бумагам \"A1 - Дробная\" в количестве \"8\" шт.?");

// Fixture that gives the tests two whole securities with their fractions, a corporate action with
// a reported rest of 10 A, and helpers to put orders into the database and open them. The frame
// keeps a pointer to the order's rests and the order keeps one to the header query, so a test that
// drops them itself goes from the frame down.
class OlSummary : public OwnerListModelTest
{
protected:
    void SetUp() override
    {
        OwnerListModelTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this test the inserts below would still run with the base set-up incomplete.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A whole security A, its quarters A1, and tenths F10 of a whole F.
        Exec(QStringLiteral(
            "insert into securities (security_c, short_name, state_regi, isactive) values ('A', 'Целая', 'RN-A', 'Y'), "
            "('F', 'Целая F', 'RN-F', 'Y');"
            "insert into securities (security_c, short_name, state_regi, isactive, integer_part_fi_kvb_code, "
            "denominator) values ('A1', 'Дробная', 'RN-A1', 'Y', 'A', 4), ('F10', 'Десятые', 'RN-F10', 'Y', 'F', 10)"));
        // The id is kept because AddOrder62 ties its orders to this same corporate action, which
        // is how they come to count as each other's other orders.
        m_corpAction = AddCorpAction(QStringLiteral("CA-S"));
        // The account's reported rest of A.
        AddRest(m_corpAction, QStringLiteral("1"), QStringLiteral("ACC1"), QStringLiteral("A"), QStringLiteral("10"));
    }

    // Users go before what they use: the frame points into the order's rests, the global current
    // order must not outlive its object, and the order points to the header query. The base comes
    // last. Resetting an empty pointer does nothing, so this also works after a skipped SetUp or
    // when the test has already dropped the objects.
    void TearDown() override
    {
        m_frame.reset();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
        m_header.reset();
        OwnerListModelTest::TearDown();
    }

    // An order 62 of the corporate action for ACC1; a modern one is of the
    // descriptor of the current format. Its document id.
    int AddOrder62(bool modern, const QString& function, const QString& status = QStringLiteral("EDIT"),
                   const QString& num = QStringLiteral("1"))
    {
        // The document row comes first because its id keys the rows that follow. Status and number
        // matter to the tests of other orders, which pick orders by state and recognise them by
        // number.
        const int doc = AddDocument(QStringLiteral("ORDER"), status, QStringLiteral("WORK"), num);
        // A non-modern order gets no row in orders here; this row with its descriptor is the whole
        // difference between the two kinds of test document.
        if (modern)
            Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 503)").arg(doc));
        // The fixed record date is the one the negative-rest message prints as 10.03.2026, so the
        // two have to change together.
        Exec(QStringLiteral("insert into ol_order62 (doc_id, corp_action_id, account_code, message_function, "
                            "record_date) values (%1, %2, 'ACC1', '%3', date '2026-03-10')")
                 .arg(doc)
                 .arg(m_corpAction)
                 .arg(function));
        return doc;
    }

    // Empty arguments have their own meaning: an empty code or total is stored as null, and an
    // empty registration number becomes "RN-" plus the code, as in the directory rows of SetUp.
    // The amounts go between quotes unescaped, so they must be plain number texts.
    void AddRestRow(int doc, const QString& code, const QString& rest, const QString& added = QStringLiteral("0"),
                    const QString& deleted = QStringLiteral("0"), const QString& total = QString(),
                    const QString& stateRegi = QString())
    {
        Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, doc_id, security_code, short_name, "
                            "state_regi, rest, added, deleted, total) values (%1, %2, %3, %4, %5, '%6', '%7', '%8', %9)")
                 .arg(NextId(QStringLiteral("ol_order62_rest"), QStringLiteral("ol_order62_rest_id")))
                 .arg(doc)
                 .arg(code.isEmpty() ? QStringLiteral("null") : Quoted(code),
                      Quoted(code == QLatin1String("A") ? QStringLiteral("Целая") : QStringLiteral("Бумага")),
                      Quoted(stateRegi.isEmpty() ? QStringLiteral("RN-") + code : stateRegi), rest, added, deleted,
                      total.isEmpty() ? QStringLiteral("null") : Quoted(total)));
    }

    // The document opened as the current owner list under its header row,
    // the summary bound to its rests.
    TfrmOlSummary& Open(int doc, TO62Destination destination)
    {
        // A second Open in one test replaces the header query here while an earlier order would
        // still point to it. The caller therefore has to drop the frame, clear the current order
        // and drop the order beforehand, as the tests that open several documents do.
        m_header = std::make_unique<TKVBADOQuery>(ThreadDU().prior());
        m_header->SetSQLText(QStringLiteral("select * from ol_order62 where doc_id = %1").arg(doc));
        m_header->Open();
        m_order = std::make_unique<TDBOrder62>(doc, QStringLiteral("ACC1"));
        m_order->SettblOrder62(m_header.get());
        m_order->SetDestination(destination);
        // The order is current, and its row sets stand on their first rows, before the frame is
        // built and bound, so the frame starts on a complete order.
        SetCurrentDBOrder62(m_order.get());
        for (int set : {int(o62RegisterList), int(o62Shareholders), int(o62OrderRest)})
            m_order->tbl(set).First();
        m_frame = std::make_unique<TfrmOlSummary>();
        m_frame->SetDataSet(&m_order->tblOrderRest());
        return *m_frame;
    }

    QString Rest(const QString& code, const char* field = "rest")
    {
        TDataSet& rests = m_order->tblOrderRest();
        const TBookmark kept = rests.GetBookmark();
        QString value = QStringLiteral("<none>");
        if (rests.Locate(QStringLiteral("security_code"), code))
            value = rests.FieldByName(QLatin1String(field)).AsString().trimmed();
        // Locate moves the shared data set, and the frame's edit and delete work on its current
        // row. Going back to the bookmark lets a test look at values between two actions without
        // changing which row is next.
        rests.GotoBookmark(kept);
        return value;
    }

    // A row added through the item dialog with the code and rest typed.
    void AddThroughDialog(const QString& code, const QString& rest)
    {
        // The handler has to be set up before the click, because the dialog runs inside
        // bt_AddClick. It writes to the fields of the new row rather than to the editors, and the
        // row already accepts values then, so no Edit call is needed.
        WhenShown<TfrmSummaryItem>([&](TfrmSummaryItem&) {
            // The handler is run from the event loop, and Qt does not support exceptions passing
            // through its event handling. Turning one into a test failure here keeps its text and
            // lets the dialog end normally.
            try {
                TDataSet& row = m_order->tblOrderRest();
                row.FieldByName(QStringLiteral("security_code")).SetAsString(code);
                row.FieldByName(QStringLiteral("short_name"))
                    .SetAsString(code == QLatin1String("A1") ? QStringLiteral("Дробная") : code);
                row.FieldByName(QStringLiteral("state_regi")).SetAsString(QStringLiteral("RN-") + code);
                row.FieldByName(QStringLiteral("rest")).SetAsString(rest);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
        // When this returns the dialog has closed and any question about the whole security has
        // been answered, so answers must be queued before AddThroughDialog is called.
        m_frame->bt_AddClick();
    }

    // Runs the frame's check in a new checking round and returns the lines joined by line feeds,
    // with the verdict in passed. The checker is shared, so after the call its error list can
    // still be read, as the table of checks does.
    static QString Check(TfrmOlSummary& frame, bool* passed)
    {
        OrderSyntaxChecker().BeginChecking();
        *passed = frame.SyntaxCheck();
        return OrderSyntaxChecker().ErrorLines().join(QLatin1Char('\n'));
    }

    // The folder can be set through the environment and is otherwise the temporary one. It has to
    // exist already, since saving a picture does not create folders and the test then fails on the
    // save.
    static QString Picture(const QString& name)
    {
        return qEnvironmentVariable("ZELT_TEST_PICTURES", QDir::tempPath()) + QLatin1Char('/') + name;
    }

    int m_corpAction = 0;
    // These three are declared in the order of use: members are destroyed in reverse, so the frame
    // would go before the order and the order before the header even without TearDown.
    std::unique_ptr<TKVBADOQuery> m_header;
    std::unique_ptr<TDBOrder62> m_order;
    std::unique_ptr<TfrmOlSummary> m_frame;
};

// The steps build on one another within one document. The rest of A runs 10, 8, 7, 10 and then
// stays at 10, so a step that is moved or dropped changes the figures expected after it.
TEST_F(OlSummary, AFractionalRowMovesItsWholeSecurityOnTheUsersWord)
{
    const int doc = AddOrder62(true, QStringLiteral("NEWM"));
    AddRestRow(doc, QStringLiteral("A"), QStringLiteral("10"));
    TfrmOlSummary& frame = Open(doc, o62dNew);
    ASSERT_TRUE(m_order->IsModern62Order()) << "the descriptor's format is a modern one";
    CheckedMessages messages;
    ScopedMessageService service(messages);

    // Added with 8 quarters: Yes takes 2 wholes.
    messages.Answer(IDYES);
    // 8 quarters divided by 4 are 2 wholes, so A goes from 10 to 8 while the fractional row keeps
    // its 8.
    AddThroughDialog(QStringLiteral("A1"), QStringLiteral("8"));
    EXPECT_EQ(messages.Texts(), QStringList{kDecreaseBy2});
    EXPECT_EQ(Rest(QStringLiteral("A")), QStringLiteral("8"));
    EXPECT_EQ(Rest(QStringLiteral("A1")), QStringLiteral("8"));

    // 8 to 12: one whole more.
    messages.Reset();
    messages.Answer(IDYES);
    // Editing acts on the current row, so A1 has to be located first. The question is about the
    // change and not the new amount: 12 less 8 is 4 quarters, one whole, and A goes from 8 to 7.
    ASSERT_TRUE(m_order->tblOrderRest().Locate(QStringLiteral("security_code"), QStringLiteral("A1")));
    ASSERT_TRUE(frame.CanEdit());
    WhenShown<TfrmSummaryItem>([&](TfrmSummaryItem&) {
        // Unlike a row being added, an existing one has to be put into edit state before its field
        // can be set.
        m_order->tblOrderRest().Edit();
        m_order->tblOrderRest().FieldByName(QStringLiteral("rest")).SetAsString(QStringLiteral("12"));
    });
    frame.bt_EditClick();
    EXPECT_TRUE(messages.Texts().value(0).startsWith(
        QStringLiteral("Уменьшить количество целых ценных бумаг \"A - Целая\" на \"1\" шт., согласно введённым "
                       "дробным бумагам \"A1 - Дробная\" в количестве \"4\" шт.?")))
        << messages.Texts().value(0).toStdString();
    EXPECT_EQ(Rest(QStringLiteral("A")), QStringLiteral("7"));

    // Deleted: the 3 wholes come back.
    messages.Reset();
    // Answers are used up in the order they were queued: the first goes to the confirmation of the
    // delete, the second to the question about the whole security. The deleted row held 12
    // quarters, so 3 wholes return and A goes from 7 to 10.
    messages.Answer(IDYES); // the delete itself
    messages.Answer(IDYES);
    ASSERT_TRUE(m_order->tblOrderRest().Locate(QStringLiteral("security_code"), QStringLiteral("A1")));
    frame.bt_DelClick();
    ASSERT_EQ(messages.Texts().size(), 2) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.Texts().at(1).startsWith(
        QStringLiteral("Увеличить количество целых ценных бумаг \"A - Целая\" на \"3\" шт., согласно удалённым")));
    EXPECT_EQ(Rest(QStringLiteral("A")), QStringLiteral("10"));
    EXPECT_EQ(Rest(QStringLiteral("A1")), QStringLiteral("<none>"));

    // No leaves the whole security as it is, the fractional row stays.
    messages.Reset();
    messages.Answer(IDNO);
    AddThroughDialog(QStringLiteral("A1"), QStringLiteral("8"));
    EXPECT_EQ(messages.Texts(), QStringList{kDecreaseBy2});
    EXPECT_EQ(Rest(QStringLiteral("A")), QStringLiteral("10"));
    EXPECT_EQ(Rest(QStringLiteral("A1")), QStringLiteral("8"));

    // Its delete asks to give the 2 wholes back; No keeps the whole rest again.
    messages.Reset();
    messages.Answer(IDYES); // the delete itself
    // The earlier decrease was refused, so A still holds its full 10. A Yes here would raise it to
    // 12; No is the answer that keeps the document at the reported amount.
    messages.Answer(IDNO);
    ASSERT_TRUE(m_order->tblOrderRest().Locate(QStringLiteral("security_code"), QStringLiteral("A1")));
    frame.bt_DelClick();
    ASSERT_EQ(messages.Texts().size(), 2) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.Texts().at(1),
              QStringLiteral("Увеличить количество целых ценных бумаг \"A - Целая\" на \"2\" шт., согласно удалённым "
                             "дробным бумагам \"A1 - Дробная\" в количестве \"8\" шт.?"));
    EXPECT_EQ(Rest(QStringLiteral("A")), QStringLiteral("10"));
    EXPECT_EQ(Rest(QStringLiteral("A1")), QStringLiteral("<none>"));

    // A code the directory lacks is a whole security: nothing asked, nothing moved.
    messages.Reset();
    // No answer is queued for this one because no question is expected; the empty list of texts
    // proves that none came.
    AddThroughDialog(QStringLiteral("NOPE"), QStringLiteral("8"));
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rest(QStringLiteral("A")), QStringLiteral("10"));
    EXPECT_EQ(Rest(QStringLiteral("NOPE")), QStringLiteral("8"));
}

// Two separate barriers are tried: A is in the account's reported rests from SetUp and so can be
// neither edited nor deleted, while A1 is free until the list has owners.
TEST_F(OlSummary, ReportedRowsStayAndOwnersOfTheListBlockADelete)
{
    const int doc = AddOrder62(true, QStringLiteral("NEWM"));
    AddRestRow(doc, QStringLiteral("A"), QStringLiteral("10"));
    AddRestRow(doc, QStringLiteral("A1"), QStringLiteral("8"));
    TfrmOlSummary& frame = Open(doc, o62dNew);
    TDataSet& rests = m_order->tblOrderRest();
    const struct
    {
        const char* code;
        bool changeable;
    } cases[] = {{"A", false}, {"A1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // CanEdit and CanDelete speak of the current row, so a failed Locate would test the wrong
        // one; hence the assertion that ends the test.
        ASSERT_TRUE(rests.Locate(QStringLiteral("security_code"), QString::fromLatin1(c.code)));
        EXPECT_EQ(frame.CanEdit(), c.changeable);
        EXPECT_EQ(frame.CanDelete(), c.changeable);
    }

    // With owners in the list the row cannot go.
    m_frame.reset();
    SetCurrentDBOrder62(nullptr);
    m_order.reset();
    // The owners are put into the database while no order is open, so the document opened next
    // reads them from the start.
    AddHolderTree(doc, QStringLiteral("ACC1"));
    TfrmOlSummary& withOwners = Open(doc, o62dNew);
    CheckedMessages messages;
    ScopedMessageService service(messages);
    ASSERT_TRUE(m_order->tblOrderRest().Locate(QStringLiteral("security_code"), QStringLiteral("A1")));
    // The refusal is the single message shown: no confirmation is asked first, which is why no
    // answer is queued, and the row keeps its 8.
    withOwners.bt_DelClick();
    EXPECT_EQ(messages.Texts(), QStringList{kDeleteWithOwnersText});
    EXPECT_EQ(Rest(QStringLiteral("A1")), QStringLiteral("8"));
}

// In the two modern cases the quarters count as wholes: 9 A and 8 A1 make 9 + 2 = 11 against the
// reported 10 and fail, while 8 A and 8 A1 make 8 + 2 = 10 and pass. An empty list gives a
// warning, which does not fail the check.
TEST_F(OlSummary, TheCheckNamesTheRowsThatDoNotAddUp)
{
    const struct
    {
        const char* name;
        bool modern;
        // code, rest, total (empty code: the registration number names the row)
        QList<QStringList> rows;
        bool passes;
        QStringList texts;
    } cases[] = {
        {"empty", false, {}, true,
         {QStringLiteral("В блоке \"Раскрытие остатка\" необходимо указать ценные бумаги, по которым формируется список")}},
        {"negative", false, {{"A", "10", "-2"}}, false,
         {QStringLiteral("Превышен остаток ценных бумаг A Целая на междепозитарном счете депо ACC1 по состоянию на "
                         "10.03.2026. Данные не будут переданы реестродержателю / эмитенту / платежному агенту ")}},
        {"modern family", true, {{"A", "9", "1"}, {"A1", "8", "0"}}, false,
         {QStringLiteral("Количество ценных бумаг A на междепозитарном счете не соответствует раскрытым."),
          QStringLiteral("Общее количество бумаг не соответствует количеству бумаг указанных в отчете"),
          QStringLiteral("Общее количество раскрытых бумаг (с учетом дробных) не соответствует количеству бумаг "
                         "указанных в отчете")}},
        {"modern family adds up", true, {{"A", "8", "0"}, {"A1", "8", "0"}}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps the rows of one case out of the next.
        const int doc = AddOrder62(c.modern, QStringLiteral("NEWM"));
        for (const QStringList& row : c.rows)
            AddRestRow(doc, row.at(0), row.at(1), QStringLiteral("0"), QStringLiteral("0"), row.at(2));
        TfrmOlSummary& frame = Open(doc, o62dNew);
        bool passed = false;
        const QString lines = Check(frame, &passed);
        EXPECT_EQ(passed, c.passes) << lines.toStdString();
        for (const QString& text : c.texts)
            EXPECT_TRUE(lines.contains(text)) << text.toStdString() << "\n" << lines.toStdString();
        // The errors are tied to their rows by the code; the warning of an
        // empty list to the page of the rests.
        const TListError& list = OrderSyntaxChecker().ListError();
        for (int i = 0; i < list.Count(); ++i) {
            // The page and the key are members of the derived error class, so the cast is needed
            // to reach them, and the assertion after it stops before a null pointer is used.
            const auto* error = dynamic_cast<const TDefaultErrorInfo*>(&list.GetItem(i));
            ASSERT_NE(error, nullptr);
            // An empty list has no row to lead the user to, so its warning carries a page instead
            // of a key and the key checks below are passed over.
            if (error->ErrorType() == etWarning) {
                EXPECT_EQ(error->PageIndex, 1);
                continue;
            }
            EXPECT_EQ(error->KeyFields, QStringLiteral("security_code"));
            // The size is asserted because the next line reads the first value, which must exist.
            ASSERT_EQ(error->KeyValues.size(), 1);
            EXPECT_FALSE(error->KeyValues.at(0).toString().isEmpty());
        }
        // The next round's Open replaces the header query, so the frame and the order that depend
        // on it are dropped first.
        m_frame.reset();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }
}

TEST_F(OlSummary, TheItemDialogOffersTheDirectoryAndKeepsTheCategoryToShares)
{
    const int doc = AddOrder62(false, QStringLiteral("NEWM"));
    AddRestRow(doc, QStringLiteral("A"), QStringLiteral("10"));
    Open(doc, o62dNew);
    // Class and category in the directory now equal what the loop writes to the row, which leaves
    // the short name as the one field that decides whether the dialog asks.
    Exec(QStringLiteral("update securities set issue_type = 'SHAR', issue_category = 'ORD' where security_c = 'A'"));
    TDataSet& row = m_order->tblOrderRest();
    CheckedMessages messages;
    ScopedMessageService service(messages);
    const QString refresh = QStringLiteral("Обновить реквизиты бумаги из справочника?");
    // With 0 no answer is queued and no question may come. The two "Старое" cases differ in the
    // answer alone: No keeps the row's name, Yes takes the directory's.
    const struct
    {
        const char* name;
        const char* shortName; // of the row before the choice
        int answer;             // 0: none expected
        const char* after;      // the row's short name afterwards
    } cases[] = {
        {"equal", "Целая", 0, "Целая"},
        {"differs, No", "Старое", IDNO, "Старое"},
        {"differs, Yes", "Старое", IDYES, "Целая"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Reset();
        if (c.answer)
            messages.Answer(c.answer);
        row.Edit();
        row.FieldByName(QStringLiteral("short_name")).SetAsString(QString::fromUtf8(c.shortName));
        row.FieldByName(QStringLiteral("state_regi")).SetAsString(QStringLiteral("RN-A"));
        // The directory row was inserted without this code or a registration date, so both are
        // emptied here to count as equal.
        row.FieldByName(QStringLiteral("isin_code")).Clear();
        row.FieldByName(QStringLiteral("sec_class")).SetAsString(QStringLiteral("SHAR"));
        row.FieldByName(QStringLiteral("reg_date")).Clear();
        row.FieldByName(QStringLiteral("sec_cat")).SetAsString(QStringLiteral("ORD"));
        TfrmSummaryItem item;
        item.SetDataSet(&row);
        item.edSecurityCode->SetText(QStringLiteral("A"));
        // The handler is called directly with the reason ccOnExit, as if the user had left the
        // field after typing the code.
        item.edSecurityCodeCodeChange(ccOnExit);
        EXPECT_EQ(messages.Texts(), c.answer ? QStringList{refresh} : QStringList{});
        EXPECT_EQ(row.FieldByName(QStringLiteral("short_name")).AsString(), QString::fromUtf8(c.after));
        // An answer left in the queue would mean the expected question was not asked, and it would
        // otherwise go unnoticed.
        EXPECT_EQ(messages.PendingAnswers(), 0);
        // Cancelling gives up the edits, so the next case starts from the stored row again.
        row.Cancel();
    }

    // Another class empties the category and closes it; shares open it again, empty.
    row.Edit();
    row.FieldByName(QStringLiteral("sec_class")).SetAsString(QStringLiteral("SHAR"));
    row.FieldByName(QStringLiteral("sec_cat")).SetAsString(QStringLiteral("ORD"));
    TfrmSummaryItem item;
    item.SetDataSet(&row);
    EXPECT_TRUE(item.edSecCat->isEnabled());
    // Setting the field does not stand for the user's choice by itself, so the change handler is
    // called after it, here and for the return to shares.
    row.FieldByName(QStringLiteral("sec_class")).SetAsString(QStringLiteral("BOND"));
    item.edSecClassChange();
    EXPECT_TRUE(row.FieldByName(QStringLiteral("sec_cat")).IsNull());
    EXPECT_TRUE(item.edSecCat->ReadOnly());
    row.FieldByName(QStringLiteral("sec_class")).SetAsString(QStringLiteral("SHAR"));
    item.edSecClassChange();
    EXPECT_FALSE(item.edSecCat->ReadOnly());
    // The ORD that was emptied with the change to bonds does not come back: the user has to choose
    // a category anew.
    EXPECT_TRUE(row.FieldByName(QStringLiteral("sec_cat")).IsNull());

    // The three required fields in order, then the summary's own lines.
    row.FieldByName(QStringLiteral("state_regi")).Clear();
    item.edSecurityCode->SetText(QString());
    // The class is made required by this call, which puts its line third, after the code and the
    // registration number.
    item.SetClassRequired(true);
    item.edSecClass->SetText(QString());
    // The callback is given the text collected so far and appends to it, so its lines come last.
    // Lines end in a carriage return, as the expected text shows.
    item.OnValidate = [](QObject*, QString& text) { text += QStringLiteral("свои строки\r"); };
    EXPECT_EQ(item.ValidCheck(), QStringLiteral("Поле \"Код ЦБ\" должно быть заполнено\rПоле \"Регистрационный номер\" "
                                                "должно быть заполнено\rПоле \"Вид ценной бумаги\" должно быть "
                                                "заполнено\rсвои строки\r"));
    row.Cancel();
}

TEST_F(OlSummary, TheItemDialogProposesARestOfWholeSecuritiesAndGuardsIt)
{
    // The open rest of A1 of the account: 25 quarters make 7 wholes, 28 quarters.
    const int open = AddRest(m_corpAction, QStringLiteral("5"), QStringLiteral("ACC1"), QStringLiteral("A1"), QStringLiteral("0"));
    // 25 quarters are 6.25 wholes; rounded up to 7 and multiplied by 4 they give the 28 that the
    // dialog should propose.
    Exec(QStringLiteral("update ol_corp_action_rests set open_rest = '25' where ol_carest_id = %1").arg(open));
    const int doc = AddOrder62(true, QStringLiteral("AMND"));
    AddRestRow(doc, QStringLiteral("A"), QStringLiteral("10"));
    TfrmOlSummary& frame = Open(doc, o62dChange);
    CheckedMessages messages;
    ScopedMessageService service(messages);
    QString proposed;
    QString lookup;
    QStringList issues;
    // The handler gathers what it sees in local variables that are checked after the dialog has
    // gone. The final false makes the dialog end by cancelling, so the row used for these trials
    // is not kept.
    WhenShown<TfrmSummaryItem>([&](TfrmSummaryItem& item) {
        TDataSet& row = m_order->tblOrderRest();
        // The lookup is read while the document holds A alone; the query is expected to offer the
        // fractions of that whole security.
        lookup = item.edSecurityCode->SQLText();
        row.FieldByName(QStringLiteral("state_regi")).SetAsString(QStringLiteral("RN-A1"));
        item.edSecurityCode->SetText(QStringLiteral("A1"));
        messages.Answer(IDNO); // the directory's data are not taken
        item.edSecurityCodeCodeChange(ccAfterDialog);
        // Both places are recorded, because the proposal has to be remembered in the dialog for
        // later comparison as well as written to the row.
        proposed = item.RecommendRest.toString() + QLatin1Char('|') + row.FieldByName(QStringLiteral("rest")).AsString();
        // 20 typed: the user is asked, No puts the proposal back.
        messages.Answer(IDNO);
        item.edRest->setText(QStringLiteral("20"));
        // 20 is below the proposed 28, so leaving the field asks for confirmation, and the queued
        // No restores 28 in the row.
        item.edRestExit();
        issues << row.FieldByName(QStringLiteral("rest")).AsString();
        // A minus sign is never kept.
        item.edRest->setText(QStringLiteral("-28"));
        item.edRestChange();
        issues << item.edRest->text();
        // 6 is no multiple of 4; A is in the document already.
        item.edDenominator->setText(QStringLiteral("4"));
        // 6 divided by 4 leaves 2, so the check complains. The code is still A1 at this point, and
        // the exact comparison below shows that no other complaint joins it.
        item.edRest->setText(QStringLiteral("6"));
        issues << item.ValidCheck();
        item.edSecurityCode->SetText(QStringLiteral("A"));
        // 8 is a multiple of 4, so the rest is no longer at fault when the code already in the
        // document is tried.
        item.edRest->setText(QStringLiteral("8"));
        issues << item.ValidCheck();
    }, false);
    frame.bt_AddClick();
    EXPECT_TRUE(lookup.contains(QStringLiteral("where v.integer_part_fi_kvb_code in ('A')"))) << lookup.toStdString();
    EXPECT_EQ(proposed, QStringLiteral("28|28"));
    // If the handler did not run to its end the list is shorter, and the at() calls below would
    // read past it.
    ASSERT_EQ(issues.size(), 4);
    EXPECT_EQ(issues.at(0), QStringLiteral("28"));
    EXPECT_EQ(issues.at(1), QStringLiteral("28"));
    EXPECT_EQ(issues.at(2), QStringLiteral("Остаток на междепозитарном счете депо КВБ для дробной бумаги должен быть "
                                           "кратен знаменателю \"4\"!\r"));
    EXPECT_TRUE(issues.at(3).contains(QStringLiteral("Ценная бумага с кодом \"A\" уже есть в документе\r")))
        << issues.at(3).toStdString();
    ASSERT_GE(messages.Texts().size(), 2);
    EXPECT_TRUE(messages.Texts().at(1).startsWith(
        QStringLiteral("Вы действительно хотите ввести количество дробных бумаг меньше \"28\"")));
    // The first message is the question about the directory's data, so the one about the smaller
    // amount is at index 1.
    EXPECT_NE(messages.Messages().at(1).flags & MB_DEFBUTTON2, 0) << "No is preselected";
    EXPECT_EQ(Rest(QStringLiteral("A1")), QStringLiteral("<none>")) << "the cancelled dialog's row goes";
}

// The two halves count differently. For an older document the prepared AMND orders are added up,
// its own included: 1 + 5 = 6 of 10, leaving 4, while the 10 of NEWM is listed but not counted.
// For a modern document the executed orders count, and a NEWM sets the sum back to its own amount.
TEST_F(OlSummary, OtherOrdersOfTheCorporateActionGiveTheTotals)
{
    // An older document: the orders being prepared; NEWM listed, AMND counted.
    const int older = AddOrder62(false, QStringLiteral("AMND"), QStringLiteral("EDIT"), QStringLiteral("O-1"));
    AddRestRow(older, QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("1"));
    // AddRestRow does not fill this column, so it is set afterwards for the document's row.
    Exec(QStringLiteral("update ol_order62_rest set rested = '10' where doc_id = %1").arg(older));
    const int newm = AddOrder62(false, QStringLiteral("NEWM"), QStringLiteral("EDIT"), QStringLiteral("O-2"));
    AddRestRow(newm, QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("10"));
    const int amnd = AddOrder62(false, QStringLiteral("AMND"), QStringLiteral("SIGN"), QStringLiteral("O-3"));
    AddRestRow(amnd, QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("5"));
    {
        // The block ends the life of this reference together with the objects it refers to, before
        // the second document is opened.
        TfrmOlSummary& frame = Open(older, o62dChange);
        frame.SetVisibleOtherOrderSecurity(true);
        frame.RefreshOtherOrder();
        QStringList orders;
        // The first two words of the document's description are its sign and number; the rest of
        // the text is left out of the comparison.
        for (const auto& o : frame.tbOrder())
            orders << o.docInfo.section(QLatin1Char(' '), 0, 1) + QLatin1Char(':') + o.messageFunction + QLatin1Char(':') + o.add;
        // The sort makes the comparison independent of the order in which the frame lists the
        // orders.
        orders.sort();
        EXPECT_EQ(orders, (QStringList{QStringLiteral("№ O-1:AMND:1"), QStringLiteral("№ O-2:NEWM:10"),
                                       QStringLiteral("№ O-3:AMND:5")}));
        ASSERT_EQ(frame.tbSecurity().size(), 1);
        EXPECT_EQ(frame.tbSecurity().at(0).totalAdd, QStringLiteral("6"));
        EXPECT_EQ(frame.tbSecurity().at(0).total, QStringLiteral("4"));
        EXPECT_EQ(Rest(QStringLiteral("A"), "total"), QStringLiteral("4"));
        // The frame has not been shown, so isVisible would be false in any case. isVisibleTo asks
        // whether the panel would appear if its parent did, and a read-only summary hides it.
        EXPECT_TRUE(frame.pOtherOrder->isVisibleTo(&frame));
        frame.SetOnlyRead(true);
        EXPECT_FALSE(frame.pOtherOrder->isVisibleTo(&frame));
        m_frame.reset();
        SetCurrentDBOrder62(nullptr);
        m_order.reset();
    }

    // A modern document: the executed orders; a later NEWM starts anew. F10
    // is not in the corporate action: 25 tenths make 3 wholes, a rest of 30.
    for (const auto& order : {std::pair{"NEWM", "10"}, std::pair{"AMND", "5"}, std::pair{"NEWM", "3"}}) {
        // The order of creation matters: 10, then 5 more, then a new start at 3. The total
        // expected for A is therefore 3, not 18.
        const int executed = AddOrder62(true, QLatin1String(order.first), QStringLiteral("EXECUTE"));
        AddRestRow(executed, QStringLiteral("A"), QStringLiteral("10"), QLatin1String(order.second));
    }
    // 25 tenths are 2.5 wholes, rounded up to 3, which makes 30 tenths. The corporate action has
    // no rest of F10, so this computed 30 is the one shown.
    const int tenths = AddOrder62(true, QStringLiteral("NEWM"), QStringLiteral("EXECUTE"));
    AddRestRow(tenths, QStringLiteral("F10"), QStringLiteral("0"), QStringLiteral("25"));
    const int modern = AddOrder62(true, QStringLiteral("AMND"));
    AddRestRow(modern, QStringLiteral("A"), QStringLiteral("10"));
    TfrmOlSummary& frame = Open(modern, o62dChange);
    frame.SetVisibleOtherOrderSecurity(true);
    frame.RefreshOtherOrder();
    QStringList totals;
    for (const auto& s : frame.tbSecurity())
        totals << s.securityCode + QLatin1Char(':') + s.rest + QLatin1Char(':') + s.totalAdd;
    EXPECT_EQ(totals, (QStringList{QStringLiteral("A:10:3"), QStringLiteral("F10:30:25")}));
    // The document's row of A: 3 opened by the others, 7 left.
    EXPECT_EQ(Rest(QStringLiteral("A"), "opened"), QStringLiteral("3"));
    // 7 is the 10 of the row less the 3 opened by the others.
    EXPECT_EQ(Rest(QStringLiteral("A"), "rested"), QStringLiteral("7"));
    EXPECT_TRUE(frame.pOtherOrder->isVisibleTo(&frame));
    // NEWM orders stand out.
    frame.grSecurity->setCurrentCell(0, 0);
    // The count is asserted first because item() gives a null pointer for a cell that does not
    // exist. Row 0 is a NEWM and bold, row 1 the AMND and not.
    ASSERT_EQ(frame.grOrders->rowCount(), 3);
    EXPECT_TRUE(frame.grOrders->item(0, 0)->font().bold());
    EXPECT_FALSE(frame.grOrders->item(1, 0)->font().bold());
}

TEST_F(OlSummary, ASummaryWithItsOtherOrdersAndTheItemDialogArePictured)
{
    const int other = AddOrder62(true, QStringLiteral("NEWM"), QStringLiteral("EXECUTE"), QStringLiteral("P-1"));
    AddRestRow(other, QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("4"));
    const int doc = AddOrder62(true, QStringLiteral("AMND"), QStringLiteral("EDIT"), QStringLiteral("P-2"));
    AddRestRow(doc, QStringLiteral("A"), QStringLiteral("10"), QStringLiteral("2"));
    AddRestRow(doc, QStringLiteral("A1"), QStringLiteral("8"), QStringLiteral("12"));
    TfrmOlSummary& frame = Open(doc, o62dChange);
    // The totals are switched on before CalcTotal, so the picture shows them filled in.
    frame.IsShowTotals = true;
    frame.SetVisibleOtherOrderSecurity(true);
    frame.CalcTotal();
    frame.resize(1000, 420);
    frame.show();
    // Layout and painting happen in the event loop; handling the waiting events before the grab
    // gives a picture of the finished window. The frame is really shown here, so isVisible can be
    // used.
    QApplication::processEvents();
    EXPECT_TRUE(frame.pOtherOrder->isVisible());
    EXPECT_TRUE(frame.pnlAMND->isVisible());
    EXPECT_TRUE(frame.grab().save(Picture(QStringLiteral("ol-summary.png"))));
    // The dialog shows the current row, so the first one is chosen to make its picture the same
    // from run to run.
    m_order->tblOrderRest().First();
    TfrmSummaryItem item;
    item.SetDataSet(&m_order->tblOrderRest());
    item.show();
    QApplication::processEvents();
    EXPECT_TRUE(item.grab().save(Picture(QStringLiteral("ol-summary-item.png"))));
    EXPECT_EQ(item.windowTitle(), QStringLiteral("Раскрытие остатка по ЦБ"));
}

// A registrar's list (REESTR08) keeps its rests under its transit document:
// a row without a code is named by its registration number, the item dialog
// needs the class instead of the code, and no other orders are shown.
TEST_F(OlSummary, ARegistrarsListNamesItsRowsByNumberAndNeedsTheClass)
{
    const int doc = AddDocument(QStringLiteral("TRANZIT"));
    const int transit = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') returning "
                                              "tranzit_doc_id")
                                   .arg(doc))
                            .toInt();
    // Together with the transit document this row makes the order a registrar's list, which the
    // assertion on rltRestr08 confirms before anything that depends on it.
    Exec(QStringLiteral("insert into pg_register_of_shareholders (tranzit_doc_id) values (%1)").arg(transit));
    // AddRestRow cannot be used here: it ties rows to doc_id, while this one belongs to the
    // transit document and has no security code.
    Exec(QStringLiteral("insert into ol_order62_rest (ol_order62_rest_id, tranzit_doc_id, state_regi, rest, total) "
                        "values (%1, %2, 'RN-5', '5', '5')")
             .arg(NextId(QStringLiteral("ol_order62_rest"), QStringLiteral("ol_order62_rest_id")))
             .arg(transit));
    // The test adds no ol_order62 row for this document, so the header query opens empty, and the
    // summary has to cope with that.
    TfrmOlSummary& frame = Open(doc, o62dChange);
    ASSERT_EQ(m_order->RegisterListType(), rltRestr08);
    // The panel is asked for on purpose: it must stay hidden because of the type of list and not
    // because nobody switched it on.
    frame.SetVisibleOtherOrderSecurity(true);
    frame.RefreshOtherOrder();
    EXPECT_FALSE(frame.pOtherOrder->isVisibleTo(&frame));
    EXPECT_EQ(frame.Bands.at(1)->text(), QStringLiteral("По зарегистрированным данным"));
    EXPECT_EQ(m_order->tblOrderRest().FieldByName(QStringLiteral("rest")).DisplayLabel(),
              QStringLiteral("Остаток на счете"));
    // The start value is the opposite of the expected one, so the verdict must have come from the
    // check. The row has an undisclosed 5 where 0 is required, and with no code the message names
    // it by RN-5.
    bool passed = true;
    const QString lines = Check(frame, &passed);
    EXPECT_FALSE(passed);
    EXPECT_EQ(lines, QStringLiteral("[Ошибка] Нераскрытый остаток по ценной бумаге RN-5 не равен 0")) << lines.toStdString();

    QString rest;
    // Both flags start at the opposite of what is expected, so a dialog that does not open makes
    // the test fail.
    bool codeRequired = true;
    bool classRequired = false;
    WhenShown<TfrmSummaryItem>(
        [&](TfrmSummaryItem& item) {
            rest = item.lbRest->text();
            codeRequired = item.edSecurityCode->Required();
            classRequired = item.edSecClass->Required();
        },
        false);
    frame.bt_AddClick();
    EXPECT_EQ(rest, QStringLiteral("Остаток на счете"));
    EXPECT_FALSE(codeRequired);
    EXPECT_TRUE(classRequired);
}

} // namespace
