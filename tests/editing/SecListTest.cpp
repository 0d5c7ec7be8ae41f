// The securities lines of an order on the program's database: the layouts
// in the grid, the limit of lines, the line editor's request, the checks of
// the lines and their saving in one batch.
#include "EditingTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSetModel.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckMessages.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/frames/SecLineEditor.h"
#include "editing/frames/SecList.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// The document most tests here work on. A test that needs several documents counts up from this
// number.
constexpr int kDoc_SecListTest = 4711;

// Runs the action; when it shows a modal dialog (the line editor), fill is
// called on it, then it is accepted or rejected. True when one was shown.
bool WithEditor(const std::function<void()>& action, bool accept, const std::function<void()>& fill = {})
{
    bool shown = false;
    // A modal dialog keeps action from returning, so the dialog has to be served from inside its
    // own event loop. The timer fires there and looks for the active modal widget.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before fill runs, so that events handled during fill cannot enter this slot
        // again. One call therefore serves one dialog.
        poll.stop();
        shown = true;
        if (fill)
            fill();
        // Closing the dialog ends its event loop and lets action go on and return.
        accept ? dialog->accept() : dialog->reject();
    });
    poll.start();
    action();
    // Needed when no dialog came up: the slot has not stopped the timer then, and shown stays
    // false.
    poll.stop();
    return shown;
}

// AddLines fills the table before the list is opened, Cell reads what the list shows, and Stored
// reads the table back. Comparing the list with Stored tells changes still held in the list from
// those already written.
class SecListTest : public EditingDatabaseTest
{
protected:
    // Lines of a document with these codes (and sections), in this order.
    void AddLines(const QStringList& codes, int doc = kDoc_SecListTest, const QString& dir = QString())
    {
        // The code goes into both sec_code and section_code, so the same helper serves the layouts
        // that list securities and those that list sections. An empty code becomes null, and a
        // quote is doubled for the SQL text: X'1 is inserted as 'X''1'.
        for (const QString& code : codes)
            Exec(QStringLiteral("insert into order_sec (doc_id, sec_dir, sec_code, quantity, section_code) "
                                "values (%1, %2, %3, '10', %3)")
                     .arg(doc)
                     .arg(dir.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + dir + QLatin1Char('\''))
                     .arg(code.isEmpty() ? QStringLiteral("null")
                                         : QLatin1Char('\'') + QString(code).replace(QLatin1Char('\''),
                                                                                     QStringLiteral("''"))
                                               + QLatin1Char('\'')));
    }

    // The text a grid column shows in a row.
    QString Cell(int row, const QString& field) const
    {
        // The row is counted in the data set model, not in the grid's own model, which may sort or
        // group its lines.
        const TDataSetModel* model = list->FiltereddxDBGrid1->DataSetModel();
        return model->index(row, model->ColumnOfField(field)).data().toString();
    }

    // The document's lines in the table, "code:section:sec_id" in their order.
    QString Stored(int doc = kDoc_SecListTest) const
    {
        // A null part would make the whole concatenation null and string_agg would drop the line,
        // so coalesce turns it into an empty text. A line with code and section S1 and no number
        // reads "S1:S1:".
        return Column(QStringLiteral("select string_agg(coalesce(sec_code, '') || ':' || coalesce(section_code, '') "
                                     "|| ':' || coalesce(sec_id::text, ''), ' ' order by order_sec_id) "
                                     "from order_sec where doc_id = %1")
                          .arg(doc));
    }

    // Declared before messageScope, which refers to it, so the scope ends while the service still
    // exists.
    RecordingMessageService messages;
    ScopedMessageService messageScope{messages};
    QWidget page;
    TfrmSecList* list = new TfrmSecList(&page);
};

// The two limits differ by one: with a limit of 1, Add already refuses when one line is there,
// while the check accepts one line and reports two.
TEST_F(SecListTest, AddStopsAtTheLimitWithItsTextAndTheCheckOnlyBeyondIt)
{
    AddLines({QStringLiteral("A1")});
    list->OpenSecList(kDoc_SecListTest, slNormal);
    list->SetMaxCountRec(1);
    list->SetTextErrorMaxCountRec(QStringLiteral("Допускается одна бумага"));
    // The warning goes to the recording service and not to a window, so a dialog seen here could
    // only be the line editor opening in spite of the limit.
    EXPECT_FALSE(WithEditor([&] { list->bt_AddClick(); }, true));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("Допускается одна бумага"));
    EXPECT_EQ(list->CountRec(), 1);
    EXPECT_EQ(list->SyntaxCheck(2, QStringLiteral("1")), etSuccess);
    EXPECT_TRUE(Reported().isEmpty());

    list->SetTextErrorMaxCountRec(QString());
    // Called without WithEditor because the exception has to come before any editor is opened.
    try {
        list->bt_AddClick();
        FAIL() << "a limit without its text is the page's fault";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Необходимо указать строку предупреждения"));
    }
    // The failed call must not leave a half-added line behind.
    EXPECT_EQ(list->CountRec(), 1);

    AddLines({QStringLiteral("B2")});
    // Opening again reads the new line B2. The limit of 1 is still in force from above, but its
    // text was cleared and has to be set again.
    list->OpenSecList(kDoc_SecListTest, slNormal);
    list->SetTextErrorMaxCountRec(QStringLiteral("Допускается одна бумага"));
    EXPECT_EQ(list->SyntaxCheck(2, QStringLiteral("1")), etError);
    // The number after "@" is the first argument given to SyntaxCheck.
    EXPECT_EQ(Reported(), QStringList{QStringLiteral("Допускается одна бумага @2")});
}

// The flag beside a layout tells whether an empty list is an error there. The document has no
// lines in this test, so the outcome depends on the layout alone.
TEST_F(SecListTest, AnEmptyListIsAnErrorExceptForTheSectionAndTwoObligationLayouts)
{
    const std::pair<TSecListType, bool> layouts[] = {
        {slNormal, true}, {slDepo, true},    {slFor35, true}, {slZalog, true},   {slSection, false},
        {slCertificate, true}, {slOr93, true}, {SlOr18, false}, {SlOr18Y, true}, {SlOr18Z, false},
    };
    for (const auto& [type, reported] : layouts) {
        SCOPED_TRACE(int(type));
        // Drops what the previous layout reported; otherwise its message would still be in
        // Reported for the next one.
        OrderSyntaxChecker().BeginChecking();
        list->OpenSecList(kDoc_SecListTest, type);
        EXPECT_EQ(list->SyntaxCheck(5, QStringLiteral("1")), reported ? etError : etSuccess);
        EXPECT_EQ(Reported(), reported ? QStringList{QStringLiteral("Список бумаг не должен быть пустым @5")}
                                       : QStringList{});
    }
}

// A code found n times gives n - 1 reports: X'1 on three lines is reported twice. Case does not
// matter, so a1 repeats A1, and the message quotes the code as the repeating line spells it. The
// section layout and the two obligation layouts accept repeats.
TEST_F(SecListTest, ARepeatedCodeIsReportedOnceForEachRepetition)
{
    const struct
    {
        TSecListType type;
        QStringList codes;
        QStringList reported;
    } cases[] = {
        {slNormal, {"A1", "B2", "A1"}, {"Повторно указан код бумаги A1 @1"}},
        {slDepo,
         {"A1", "a1", "B2", "A1"},
         {"Повторно указан код бумаги a1 @1", "Повторно указан код бумаги A1 @1"}},
        {SlOr18, {"X'1", "X'1", "X'1"}, {"Повторно указан код бумаги X'1 @1", "Повторно указан код бумаги X'1 @1"}},
        {slSection, {"S1", "S1"}, {}},
        {SlOr18Y, {"S1", "S1"}, {}},
        {SlOr18Z, {"S1", "S1"}, {}},
        // Parameter lines carry no security code at all.
        {slOr93, {"", ""}, {}},
    };
    int doc = kDoc_SecListTest;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.join(QLatin1Char(',')).toStdString());
        // Each case gets a document of its own, the first being 4712, so the lines of earlier
        // cases do not count as repetitions.
        AddLines(c.codes, ++doc);
        OrderSyntaxChecker().BeginChecking();
        list->OpenSecList(doc, c.type);
        // Puts the cursor on the last line, so that a check which walks through the lines and
        // fails to return shows up in the RecNo comparison below.
        list->tblSecList().Last();
        EXPECT_EQ(list->SyntaxCheck(1, QStringLiteral("1")), c.reported.isEmpty() ? etSuccess : etError);
        EXPECT_EQ(Reported(), c.reported);
        // RecNo counts from 1, so on the last line it equals the number of lines.
        EXPECT_EQ(list->tblSecList().RecNo(), list->CountRec()) << "the grid stays on its line";
    }
}

// The rules are found through the order's descriptor, 99, together with the variant. The line
// breaks the one rule because AddLines leaves depo_acc_c null. The variant T'1 contains a quote,
// written doubled in the insert, so the check must also cope with that character.
TEST_F(SecListTest, LinesBreakingTheDescriptorsRulesAreReportedOnThePage)
{
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, 99);"
                        "insert into sec_checks (order_desc_id, variant, field_name, required, length, caption, "
                        "check_type) values (99, 'T''1', 'depo_acc_c', true, 0, 'Счет депо', null)")
             .arg(kDoc_SecListTest));
    AddLines({QStringLiteral("A1")});
    list->OpenSecList(kDoc_SecListTest, slDepo);
    // The return value does not tell whether a descriptor rule was broken; a caller has to look at
    // the checker's reports for that.
    EXPECT_EQ(list->SyntaxCheck(4, QStringLiteral("T'1")), etSuccess) << "the rules report on their own";
    EXPECT_EQ(Reported(), QStringList{RequiredFieldMessage(QStringLiteral("Счет депо")) + QStringLiteral(" @4")});
    OrderSyntaxChecker().BeginChecking();
    // No row of sec_checks belongs to variant T, so the same line now passes without a report.
    list->SyntaxCheck(4, QStringLiteral("T"));
    EXPECT_EQ(Reported(), QStringList{}) << "another variant has other rules";
}

// Follows a set of edits through to the table: S1 is deleted, S4 added and S5 cancelled, which
// leaves S2, S3 and S4 to be numbered 1, 2 and 3. The line of direction O belongs to the same
// document and must come through untouched.
TEST_F(SecListTest, StoreWritesAddedChangedAndDeletedLinesInOneBatchNumberingSections)
{
    AddLines({QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")}, kDoc_SecListTest, QStringLiteral("N"));
    AddLines({QStringLiteral("OTHER")}, kDoc_SecListTest, QStringLiteral("O"));
    list->OpenSecList(kDoc_SecListTest, slSection, QStringLiteral("N"));
    // OTHER is filtered out by the direction "N" given on opening. The assertion matters because
    // the deletion below relies on S1 being the current line.
    ASSERT_EQ(list->CountRec(), 3);

    // The answer has to be there before the click, since the deletion asks for confirmation.
    messages.Answer(IDYES);
    list->bt_DelClick();
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Вы уверены, что хотите удалить строку ?"));
    // The callback writes to the list's data set directly while the editor is open, in place of
    // typing into its controls. Accepting the dialog keeps the line.
    EXPECT_TRUE(WithEditor([&] { list->bt_AddClick(); }, true, [&] {
        list->tblSecList().FieldByName(QStringLiteral("section_code")).SetAsString(QStringLiteral("S4"));
    }));
    EXPECT_TRUE(WithEditor([&] { list->bt_AddClick(); }, false, [&] {
        list->tblSecList().FieldByName(QStringLiteral("section_code")).SetAsString(QStringLiteral("S5"));
    }));
    EXPECT_EQ(list->CountRec(), 3) << "a cancelled line goes";
    EXPECT_TRUE(list->IsModified());
    // The table still holds S1 and has no S4, although the list already shows the opposite.
    EXPECT_EQ(Stored(), QStringLiteral("S1:S1: S2:S2: S3:S3: OTHER:OTHER:")) << "nothing is written before Store";

    list->Store();
    EXPECT_FALSE(list->IsModified());
    // S4 comes last because the text is ordered by order_sec_id and its row was inserted last. Its
    // first part is empty, as only section_code was filled in. OTHER has no number, so the
    // numbering covers just the lines of the opened direction.
    EXPECT_EQ(Stored(), QStringLiteral("S2:S2:1 S3:S3:2 OTHER:OTHER: :S4:3"));
    // The new line takes its direction from the one the list was opened with.
    EXPECT_EQ(Column(QStringLiteral("select sec_dir from order_sec where section_code = 'S4'")), QStringLiteral("N"));
    // The list has to take over the key from the table after the insert; without it, a later
    // change of this line could not be matched to its row. The added line is also still the
    // current one.
    EXPECT_EQ(list->tblSecList().FieldByName(QStringLiteral("order_sec_id")).AsString(),
              Column(QStringLiteral("select order_sec_id from order_sec where section_code = 'S4'")))
        << "the new line's key is the one its insert made";

    // The lines written can be changed again by that key.
    list->tblSecList().First();
    list->tblSecList().Edit();
    list->tblSecList().FieldByName(QStringLiteral("section_code")).SetAsString(QStringLiteral("S9"));
    list->tblSecList().Post();
    list->Store();
    // Just the section of the first line changes: sec_code stays S2, and the numbers 1 to 3 stay
    // as they were.
    EXPECT_EQ(Stored(), QStringLiteral("S2:S9:1 S3:S3:2 OTHER:OTHER: :S4:3"));
}

// The request describes to the line editor what it works on and how. The test compares it for an
// editable list and a read-only one, then opens the editor in both states.
TEST_F(SecListTest, AReadOnlyListOpensTheEditorReadOnlyAndKeepsTheLine)
{
    AddLines({QStringLiteral("A1")});
    list->OpenSecList(kDoc_SecListTest, slNormal, QString(), qrNotNegativeWarn);
    list->SetDeponentCode(QStringLiteral("DEP1"));
    const TSecLineEditRequest editable = list->LineEditRequest();
    EXPECT_FALSE(editable.ReadOnly);
    // The editor works on the list's own data set and not on a copy, which is why cancelling has
    // to undo its changes.
    EXPECT_EQ(editable.Lines, &list->tblSecList());
    EXPECT_EQ(editable.Restriction, qrNotNegativeWarn);
    EXPECT_EQ(editable.DeponentCode, QStringLiteral("DEP1"));

    // An editable line cancelled in the editor keeps what it had.
    EXPECT_TRUE(WithEditor([&] { list->bt_EditClick(); }, false, [&] {
        // The line is already in edit state when the dialog appears. Rejecting the dialog must
        // cancel that edit, so the B2 set here gives way to A1 again.
        EXPECT_EQ(list->tblSecList().State(), dsEdit);
        list->tblSecList().FieldByName(QStringLiteral("sec_code")).SetAsString(QStringLiteral("B2"));
    }));
    EXPECT_EQ(list->tblSecList().FieldByName(QStringLiteral("sec_code")).AsString(), QStringLiteral("A1"));

    list->ReadOnlyMode();
    EXPECT_FALSE(list->bt_Add->isEnabled());
    EXPECT_FALSE(list->bt_Edit->isEnabled());
    EXPECT_FALSE(list->bt_Del->isEnabled());
    EXPECT_TRUE(list->LineEditRequest().ReadOnly);
    // These starting values fail the checks below, so the test cannot pass if the callback is
    // skipped.
    TDataSetState during = dsInactive;
    int editableControls = -1;
    int edits = 0;
    // The buttons are disabled by now, so the editor is opened through EditSecLine. Even though
    // the dialog is accepted, nothing may be changed.
    EXPECT_TRUE(WithEditor([&] { list->EditSecLine(); }, true, [&] {
        during = list->tblSecList().State();
        editableControls = 0;
        // The search goes through nested children too, so edits inside the editor's panels are
        // counted as well.
        for (const QLineEdit* edit : QApplication::activeModalWidget()->findChildren<QLineEdit*>()) {
            ++edits;
            editableControls += edit->isReadOnly() ? 0 : 1;
        }
    }));
    // Without any edit found, the count of editable ones would be zero and prove nothing.
    EXPECT_GT(edits, 0);
    EXPECT_EQ(editableControls, 0) << "every edit of the line editor is read-only";
    EXPECT_EQ(during, dsBrowse) << "a read-only line is never put into edit state";
    EXPECT_EQ(list->tblSecList().State(), dsBrowse);
    EXPECT_FALSE(list->IsModified());
}

// The name is looked up when a cell is read and then kept for that code. The name is changed in
// the table between two reads to show which value the list uses.
TEST_F(SecListTest, ShortNamesAreReadOncePerCodeWhileTheListIsOpen)
{
    Exec(QStringLiteral("insert into securities (security_c, short_name) values ('SEC1', 'Первая')"));
    AddLines({QStringLiteral("SEC1"), QStringLiteral("A'B"), QStringLiteral("SEC1")});
    list->OpenSecList(kDoc_SecListTest, slNormal);
    EXPECT_EQ(Cell(0, QStringLiteral("short_name")), QStringLiteral("Первая"));
    // A code missing from the securities table gives a fixed text and not an empty cell. The quote
    // in A'B also has to pass through the lookup unharmed.
    EXPECT_EQ(Cell(1, QStringLiteral("short_name")), QStringLiteral("Код бумаги не найден в справочнике"));
    Exec(QStringLiteral("update securities set short_name = 'Иная' where security_c = 'SEC1'"));
    // This row has not been read through Cell before the update, so the old name must come from
    // what was kept for its code and not for its row.
    EXPECT_EQ(Cell(2, QStringLiteral("short_name")), QStringLiteral("Первая")) << "read once per code";
    list->OpenSecList(kDoc_SecListTest, slNormal);
    EXPECT_EQ(Cell(2, QStringLiteral("short_name")), QStringLiteral("Иная")) << "a list opened again reads afresh";
    // Showing the names must not add or remove lines of the order.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from order_sec where doc_id = %1").arg(kDoc_SecListTest)),
              QStringLiteral("3"));
}

// The list is opened with slZalog first, so the columns of that layout, clDISCOUNT_I among them,
// have to disappear under slOr93. The price column is switched on between the two openings and
// must outlast the second, though it belongs to neither layout's own set.
TEST_F(SecListTest, TheGridShowsTheLayoutsColumnsUnderTheirCaptions)
{
    AddLines({QStringLiteral("A1")});
    list->OpenSecList(kDoc_SecListTest, slZalog);
    list->SetPriceTypesPriorityVisible(true);
    list->OpenSecList(kDoc_SecListTest, slOr93);
    const struct
    {
        const char* column;
        bool visible;
    } columns[] = {{"clDEPO_ACC_C", true}, {"clSection", true},       {"clSEC_CODE", false},
                   {"clQUANTITY", false},  {"clDISCOUNT_I", false},   {"clInOut", false},
                   {"clCertificate", false}, {"clPriceTypesPriority", true}};
    for (const auto& c : columns)
        EXPECT_EQ(list->ColumnVisible(QString::fromLatin1(c.column)), c.visible) << c.column;
    QStringList shown;
    const QHeaderView* header = list->FiltereddxDBGrid1->horizontalHeader();
    // Goes by position on the screen and maps it to the logical column, so the captions are
    // compared in the order a user sees them.
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            shown << list->FiltereddxDBGrid1->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Счет депо"), QStringLiteral("Раздел"),
                                  QStringLiteral("Приоритет типа цены")}));
}

// Three accounts tell the rules apart: ACC1 is the deponent's, ACC2 has the same type but another
// owner, and ACC3 has another type and belongs to an entrustor. Which of them a lookup returns
// depends on the layout and on whether a deponent is set. The quote in D'1 must survive the
// binding.
TEST_F(SecListTest, TheAccountAndSectionLookupsBindTheDeponent)
{
    const QString deponent = QStringLiteral("D'1");
    Exec(QStringLiteral(
        "insert into persons (person_code, short_name, is_entrustor) values ('D''1', 'Депонент', 'N'), "
        "('TR1', 'Доверитель', 'Y'), ('X1', 'Другой', 'N');"
        "insert into accounts (account_code, account_type, person_code) values ('ACC1', 'PT', 'D''1'), "
        "('ACC2', 'PT', 'X1'), ('ACC3', 'OT', 'TR1');"
        "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values ('PT', 'PASS', 'Y');"
        "insert into sections (person_code, account_code, section_code) values ('D''1', 'ACC1', '00000000000000001')"));
    // Runs a lookup as a query of its own: the values are bound to the parameters by position, and
    // the first field of the rows is joined into one text. A statement and a value list of
    // different lengths show up in the count check.
    const auto run = [this](const TSecLineLookup& lookup) {
        TKVBADOQuery q(db());
        q.SetSQLText(lookup.Sql);
        EXPECT_EQ(q.Params().Count(), int(lookup.Params.size()));
        for (int i = 0; i < q.Params().Count(); ++i)
            q.Params()[i].Value = lookup.Params.at(size_t(i));
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.Fields(0).AsString();
        return rows.join(QLatin1Char(' '));
    };

    list->OpenSecList(kDoc_SecListTest, slOr93);
    TSecLineEditRequest request = list->LineEditRequest();
    ASSERT_TRUE(request.AccountLookup);
    EXPECT_TRUE(request.AccountLookup->ButtonAndFastFind);
    // With no deponent set, the accounts of type PT are offered whoever owns them. ACC3 is of type
    // OT and stays out.
    EXPECT_EQ(run(*request.AccountLookup), QStringLiteral("ACC1 ACC2"));
    list->SetDeponentCode(deponent);
    // The request has to be fetched again after the deponent changes, as the one held here was
    // made for the earlier state.
    request = list->LineEditRequest();
    EXPECT_EQ(run(*request.AccountLookup), QStringLiteral("ACC1"));
    // This layout has no section lookup even with a deponent set.
    EXPECT_FALSE(request.SectionIdentLookup);

    list->OpenSecList(kDoc_SecListTest, SlOr18Y);
    request = list->LineEditRequest();
    ASSERT_TRUE(request.AccountLookup && request.SectionIdentLookup);
    // Here the entrustor's account ACC3 joins the deponent's own ACC1, while ACC2 of another
    // person stays out.
    EXPECT_EQ(run(*request.AccountLookup), QStringLiteral("ACC1 ACC3"));
    TKVBADOQuery sections(db());
    sections.SetSQLText(request.SectionIdentLookup->Sql);
    // Bound by hand and not through run, because the field of interest is section_id_name, which
    // joins the account and the section code.
    sections.Params()[0].Value = request.SectionIdentLookup->Params.at(0);
    sections.Open();
    EXPECT_EQ(sections.FieldByName(QStringLiteral("section_id_name")).AsString(),
              QStringLiteral("ACC1 / 00000000000000001"));

    // Without a deponent this layout still has an account lookup, but with ButtonAndFastFind off,
    // and the section lookup is gone altogether. In slOr93 the flag was on without a deponent too.
    list->SetDeponentCode(QString());
    request = list->LineEditRequest();
    ASSERT_TRUE(request.AccountLookup);
    EXPECT_FALSE(request.AccountLookup->ButtonAndFastFind);
    EXPECT_FALSE(request.SectionIdentLookup);

    list->OpenSecList(kDoc_SecListTest, slNormal);
    EXPECT_FALSE(list->LineEditRequest().AccountLookup);
}

} // namespace
