// The filtered grid, its filter panel and its dialogs, offscreen.

#include "core/MsgDialogs.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"
#include "coreui/DialogRunner.h"
#include "coreui/ShellOpen.h"
#include "editing/controls/FilterExForm.h"
#include "editing/controls/FilterForm.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FindField.h"
#include "editing/controls/FltEdit.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/GridRules.h"
#include "editing/controls/XlsWriter.h"

#include "GridTestSupport.h"
#include "TempDir.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Runs the grid, its filter boxes and its dialogs on one small in-memory dataset. A condition may
// come from a panel box, a menu command, a dialog or directly typed text, and its effect is read
// from the dataset itself, as the ids still shown. Code 01 occurs in rows 1 and 3 so that a filter
// can keep more than one row, and the memo column stands for fields that cannot be filtered.
// Dialogs, messages and the shell opener are replaced where a test needs them. Tests that write
// files set the folder overrides first, then call InitProfilePaths, and clear the paths at the
// end.
std::unique_ptr<TKVBClientDataSet> Sample()
{
    auto ds = MakeRows({Def("id", ftInteger), Def("name", ftString, 20), Def("note", ftMemo), Def("code", ftString, 5)},
                       {{1, QStringLiteral("Иван"), QStringLiteral("n1"), QStringLiteral("01")},
                        {2, QStringLiteral("Петр"), QStringLiteral("n2"), QStringLiteral("02")},
                        {3, QStringLiteral("Мария"), QStringLiteral("n3"), QStringLiteral("01")}});
    ds->FieldByName(QStringLiteral("name")).SetDisplayLabel(QStringLiteral("Имя"));
    ds->FieldByName(QStringLiteral("code")).SetDisplayLabel(QStringLiteral("Код"));
    return ds;
}

// A window holding a frame "frmX" with the grid "grid" and its panel under it.
class FilteredGridTest : public ::testing::Test
{
protected:
    // The frame is a child of the window, and the layouts make the grid and the panel children of
    // the frame, so Qt deletes them with the window and the raw pointers own nothing. The grid has
    // its dataset before the panel is bound to it, and the window is shown last, once everything
    // is in place for layout.
    void SetUp() override
    {
        ds = Sample();
        frame = new QWidget(&window);
        frame->setObjectName(QStringLiteral("frmX"));
        auto* layout = new QVBoxLayout(frame);
        grid = new TFiltereddxDBGrid;
        grid->setObjectName(QStringLiteral("grid"));
        panel = new TFltPanel;
        panel->setObjectName(QStringLiteral("fpList"));
        layout->addWidget(grid);
        layout->addWidget(panel);
        (new QVBoxLayout(&window))->addWidget(frame);
        window.resize(500, 300);
        grid->SetDataSet(ds.get());
        panel->SetGrid(grid);
        window.show();
    }

    // Boxes are looked up afresh each time because the panel rebuilds them when columns change,
    // and a kept pointer could dangle. The comparison is case-sensitive, and the result is null
    // when the field has no box, as for a hidden column.
    TFltEdit* BoxOf(const QString& field) const
    {
        for (TFltEdit* e : panel->Edits())
            if (e->FltFieldName() == field)
                return e;
        return nullptr;
    }

    // Declared before window so that it is destroyed after it: the grid inside the window is given
    // a plain pointer to this dataset.
    std::unique_ptr<TKVBClientDataSet> ds;
    QWidget window;
    QWidget* frame = nullptr;
    TFiltereddxDBGrid* grid = nullptr;
    TFltPanel* panel = nullptr;
};

TEST_F(FilteredGridTest, ThePanelHasABoxUnderEachVisibleColumn)
{
    ASSERT_EQ(panel->Edits().size(), 4u);
    EXPECT_EQ(grid->FltPanel(), panel);
    // The memo column's box takes no part.
    EXPECT_TRUE(BoxOf(QStringLiteral("note"))->isReadOnly());
    EXPECT_TRUE(BoxOf(QStringLiteral("note"))->FilterDisabled());
    const QHeaderView* header = grid->horizontalHeader();
    // The index is a visual position and is mapped to a logical one before the section size is
    // read. Each box is two pixels narrower than its column. The loop stops short of the last box,
    // whose width is not compared.
    for (std::size_t i = 0; i + 1 < panel->Edits().size(); ++i)
        EXPECT_EQ(panel->Edits()[i]->width(), header->sectionSize(header->logicalIndex(int(i))) - 2);

    // The upper-case name finds the box of the field "code", so this lookup ignores case, unlike
    // BoxOf.
    panel->SetFilterValue(QStringLiteral("CODE"), QStringLiteral("01"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,3"));
    EXPECT_TRUE(panel->HasFilledFilters());
    // Hiding a column rebuilds the boxes and keeps the texts by field.
    grid->setColumnHidden(0, true);
    // Lets pending layout and rebuild events run before the boxes are read again.
    QApplication::processEvents();
    ASSERT_EQ(panel->Edits().size(), 3u);
    EXPECT_EQ(BoxOf(QStringLiteral("code"))->text(), QStringLiteral("01"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,3"));
    panel->ClearFilters();
    EXPECT_FALSE(panel->HasFilledFilters());
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,2,3"));

    // A plain try block is used because the text of the exception is compared as well as its type.
    try {
        panel->SetFilterValue(QStringLiteral("nope"), QStringLiteral("x"));
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("В \"Панели фильтров\" fpList нет фильтра по полю nope"));
    }
}

TEST_F(FilteredGridTest, AnotherPanelTakingTheGridUnbindsTheFirst)
{
    // It has a parent and also lives on the stack. That is sound because it is destroyed at the
    // end of the test, before the frame could delete it.
    TFltPanel second(frame);
    second.SetGrid(grid);
    EXPECT_EQ(grid->FltPanel(), &second);
    // The binding is kept on both sides, so taking over the grid must also clear the first panel's
    // pointer and remove its boxes. Otherwise two panels would filter one grid.
    EXPECT_EQ(panel->Grid(), nullptr);
    EXPECT_TRUE(panel->Edits().empty());
}

TEST_F(FilteredGridTest, PageKeysInABoxMoveTheGrid)
{
    grid->setCurrentIndex(grid->model()->index(0, 1));
    int keys = 0;
    // Counts every key the panel reports. Down is passed on to the grid and A stays in the box,
    // yet both reach the handler, hence 2 below.
    panel->OnKeyDown = [&](TFltPanel&, QKeyEvent&) { ++keys; };
    QTest::keyClick(BoxOf(QStringLiteral("name")), Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // Record numbers start at 1 and grid rows at 0, so row 1 is record 2.
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_TRUE(BoxOf(QStringLiteral("name"))->text().isEmpty());
    QTest::keyClick(BoxOf(QStringLiteral("name")), Qt::Key_A);
    EXPECT_EQ(keys, 2);
}

TEST_F(FilteredGridTest, TheDefaultSectionNamesTheFrameAndTheGrid)
{
    // Object names are joined from the outside in with a backslash. The fixture's window has no
    // name, so the section starts with the frame.
    EXPECT_EQ(DefaultIniSection(grid), QStringLiteral("frmX\\grid"));
    // An unnamed holder adds nothing; an embedded window ends the walk with its name.
    QWidget outer;
    outer.setObjectName(QStringLiteral("top"));
    // Qt::Window makes this a window in spite of its parent. The walk ends here, and "top" does
    // not get into the section name.
    auto* inner = new QWidget(&outer, Qt::Window);
    inner->setObjectName(QStringLiteral("embedded"));
    auto* holder = new QWidget(inner);
    auto* g = new QWidget(holder);
    g->setObjectName(QStringLiteral("g"));
    EXPECT_EQ(DefaultIniSection(g), QStringLiteral("embedded\\g"));
}

TEST_F(FilteredGridTest, TheLayoutIsKeptInTheProfileFolder)
{
    TempDir dir;
    // The overrides come before InitProfilePaths so that the profile paths are built from the
    // test's folders and not from the user's real ones.
    ScopedFolderOverrides folders;
    folders.set(sfUserProfileLocal, dir.file(QStringLiteral("home")));
    folders.set(sfUserDocuments, dir.file(QStringLiteral("docs")));
    folders.set(sfUserTemp, dir.file(QStringLiteral("tmp")));
    InitProfilePaths(dir.file(QStringLiteral("bin/zelt")));

    QHeaderView* header = grid->horizontalHeader();
    // Resizing and hiding address a section by its logical index, while moveSection takes visual
    // positions. Moving 3 to 0 puts the code column first, which is why logicalIndex(0) must be 3
    // after loading.
    header->resizeSection(1, 140);
    header->moveSection(3, 0);
    grid->setColumnHidden(2, true);
    grid->SaveToIniFile();
    QFile file(GetGridSettingsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(GetGridSettingsFileName().startsWith(ProfilePath()));
    EXPECT_TRUE(file.readAll().contains("[frmX\\grid]"));

    TFiltereddxDBGrid other(frame);
    // The same parent and the same object name give the same section, frmX\grid. Under another
    // name this grid would not find the saved layout.
    other.setObjectName(QStringLiteral("grid"));
    // The columns come from the dataset, so it is set before loading; otherwise there would be no
    // sections to apply the widths and positions to.
    other.SetDataSet(ds.get());
    other.LoadFromIniFile();
    EXPECT_EQ(other.horizontalHeader()->sectionSize(1), 140);
    EXPECT_EQ(other.horizontalHeader()->logicalIndex(0), 3);
    EXPECT_TRUE(other.isColumnHidden(2));
    EXPECT_FALSE(other.isColumnHidden(1));
    // The profile paths outlast the fixture, so they are reset before they can point later tests
    // at this test's folder.
    ClearProfilePaths();
}

TEST_F(FilteredGridTest, TheRowsGoOutAsTextAndAsASpreadsheetOpenedOnTheDesktop)
{
    // Every line starts with a space and has one after each cell. The first line holds the
    // captions, and a field without a display label, such as id, goes out under its own name.
    EXPECT_EQ(grid->SaveToTextString(),
              QStringLiteral(" id Имя note Код \n 1 Иван n1 01 \n 2 Петр n2 02 \n 3 Мария n3 01 \n"));

    TempDir dir;
    ScopedFolderOverrides folders;
    folders.set(sfUserProfileLocal, dir.file(QStringLiteral("home")));
    folders.set(sfUserDocuments, dir.file(QStringLiteral("docs")));
    folders.set(sfUserTemp, dir.file(QStringLiteral("tmp")));
    InitProfilePaths(dir.file(QStringLiteral("bin/zelt")));
    QStringList opened;
    // Records the name and reports success without starting any program. The lambda refers to
    // locals of this test, so the previous opener has to be put back afterwards.
    const TShellOpener previous = SetShellOpener([&](const QString& name, QString&) {
        opened << name;
        return true;
    });
    std::vector<TFilterAction> actions;
    grid->AfterFilter = [&](QObject* sender, TFilterAction action) {
        EXPECT_EQ(sender, grid->miExcel);
        actions.push_back(action);
    };
    grid->miExcel->trigger();
    SetShellOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(TempPath()));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xls")));
    EXPECT_EQ(actions, std::vector<TFilterAction>({faExcel}));
    QFile file(opened[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Петр is the second data row, so position 2, 1 fits a heading line in row 0 and columns
    // counted from 0.
    EXPECT_TRUE(bytes.contains(TXlsWriter::LabelRecord(2, 1, QStringLiteral("Петр"))));

    // BeforeFilter can stop an action.
    grid->BeforeFilter = [](QObject*, TFilterAction, bool& allow) { allow = false; };
    grid->miExcel->trigger();
    // Still one entry: a command stopped by BeforeFilter does not reach AfterFilter either.
    EXPECT_EQ(actions.size(), 1u);
    ClearProfilePaths();
}

TEST_F(FilteredGridTest, FilteredColumnsAndTheClearingCommand)
{
    grid->SetFieldFilter(QStringLiteral("code"), QStringLiteral("02"));
    ASSERT_TRUE(grid->ApplyFilter());
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("2"));
    EXPECT_EQ(grid->GetFieldCaption(QStringLiteral("code")), QStringLiteral("Код"));
    EXPECT_EQ(grid->GetFieldCaption(QStringLiteral("nope")), QString());
    // The menu commands work on the clicked column, so one must be set before they are triggered.
    // Column 3 is code.
    grid->SetClickColumn(3);
    grid->UpdateMenu(false);
    EXPECT_TRUE(grid->miClearFilter->isEnabled());
    EXPECT_FALSE(grid->miStructure->isVisible());
    grid->miClearFilter->trigger();
    EXPECT_EQ(grid->FilterExpression(), QString());
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,2,3"));
    // "Filter on the current value" takes the current row's text.
    ds->SetRecNo(3);
    // The clicked column is still code, and record 3 holds 01, so the condition also takes in
    // record 1.
    grid->miFilterOnCurrent->trigger();
    EXPECT_EQ(grid->FilterExpression(), QStringLiteral("(code ='01')"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,3"));
}

TEST_F(FilteredGridTest, TheFilterDialogShowsTheConditionAndLeadsToAllFilters)
{
    QStringList shown;
    int answer = QDialog::Accepted;
    // Takes the place of running the dialogs modally: it tells them apart by type, notes the title
    // and the text found on opening, types a new text and returns the result code. It reads answer
    // by reference, so changing that variable later redirects the second run. A dialog of any
    // other type is rejected.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        if (auto* form = qobject_cast<TFilterForm*>(&dialog)) {
            shown << form->windowTitle() + QLatin1Char('|') + form->FilterEdit()->text();
            form->FilterEdit()->setText(QStringLiteral("Иван.. or Петр"));
            return answer;
        }
        if (auto* all = qobject_cast<TFilterExForm*>(&dialog)) {
            shown << all->windowTitle() + QLatin1Char('|') + all->EditOfLine(1)->text();
            all->EditOfLine(3)->setText(QStringLiteral("02"));
            // Goes through the dialog's own accept handling, which returning the result code alone
            // would not do.
            all->accept();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    std::vector<std::pair<QObject*, TFilterAction>> after;
    grid->AfterFilter = [&](QObject* sender, TFilterAction action) { after.emplace_back(sender, action); };
    ds->SetRecNo(3);
    grid->SetClickColumn(1);
    grid->miFilter->trigger();
    // The two dots become a trailing asterisk and "or" separates two conditions on the same field.
    EXPECT_EQ(grid->FilterExpression(), QStringLiteral("(name ='Иван*') or (name ='Петр')"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1,2"));
    // The second time the edit shows the condition; "all filters" goes on to the other dialog.
    answer = TFilterForm::AllFiltersResult;
    grid->miFilter->trigger();
    // On the first run there is no condition yet, so the edit offers the current row's value,
    // Мария from record 3. The later openings show the condition typed before, in the single-field
    // dialog and in the dialog of all filters.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Фильтр по: Имя|Мария"), QStringLiteral("Фильтр по: Имя|Иван.. or Петр"),
                                  QStringLiteral("Все фильтры|Иван.. or Петр")}));
    // The name condition keeps records 1 and 2, and code 02 added in the second dialog leaves only
    // 2.
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("2"));
    // The second trigger reports twice. The dialog of all filters reports first, with the grid as
    // sender, and then the menu command that led to it.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], std::make_pair(static_cast<QObject*>(grid->miFilter), faFilter));
    EXPECT_EQ(after[1], std::make_pair(static_cast<QObject*>(grid), faFilterEx));
    EXPECT_EQ(after[2], std::make_pair(static_cast<QObject*>(grid->miFilter), faFilter));
}

TEST_F(FilteredGridTest, WithoutAClickedColumnTheFilterCommandsSaySo)
{
    // No column has been clicked in this test, so both commands must end in a message, one each,
    // without running AfterFilter.
    RecordingMessageService messages;
    ScopedMessageService scope(messages);
    bool after = false;
    grid->AfterFilter = [&](QObject*, TFilterAction) { after = true; };
    grid->miFilter->trigger();
    grid->miFilterOnCurrent->trigger();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, QStringLiteral("ClickColumn.Field = nil!"));
    EXPECT_FALSE(after);
}

TEST_F(FilteredGridTest, TheWheelMovesOneRowPerStep)
{
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const QPointF at(10, 10);
    // An angle delta of 120 is one notch of an ordinary wheel, and a negative one turns towards
    // the user. The event goes to the viewport because that is where a scroll area receives its
    // wheel input.
    QWheelEvent down(at, grid->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(ds->RecNo(), 2);
    QWheelEvent up(at, grid->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &up);
    // The first step up already returns to row 0. This one has nowhere to go and must leave the
    // selection there.
    QApplication::sendEvent(grid->viewport(), &up);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(FilteredGridTest, TheAllFiltersDialogShowsOnePageWhenEveryFieldHasAColumn)
{
    grid->SetFieldFilter(QStringLiteral("name"), QStringLiteral("Иван"));
    TFilterExForm form;
    form.AssignData(grid, grid->UserExpressions());
    form.CreateFilterEdits();
    // The memo field gets no edit; the others are all shown by the grid.
    ASSERT_EQ(form.Pages()->count(), 2);
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("&Поля"));
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("&Дополнительно"));
    EXPECT_EQ(form.EditOfLine(1)->text(), QStringLiteral("Иван"));
    // Line numbers follow the field positions and leave gaps: 2 is the memo field, and code keeps
    // number 3.
    EXPECT_EQ(form.EditOfLine(2), nullptr);
    form.EditOfLine(3)->setText(QStringLiteral("01"));
    form.ParseExpressions();
    // Each field's condition is put in brackets before the parts are joined with "and", so an "or"
    // inside one field could not spill over into the next. Only record 1 has both Иван and 01.
    EXPECT_EQ(form.DirectEdit()->text(), QStringLiteral("((name ='Иван')) and ((code ='01'))"));
    form.Apply();
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("1"));
    // From the last page the direct text is applied.
    form.Pages()->setCurrentIndex(1);
    // The direct text replaces the field conditions and is not added to them: the edits still hold
    // Иван and 01, which would leave record 1, yet records 2 and 3 are shown.
    form.DirectEdit()->setText(QStringLiteral("id > 1"));
    form.Apply();
    EXPECT_EQ(grid->DirectFilterText(), QStringLiteral("id > 1"));
    EXPECT_EQ(ShownValues(*ds, QStringLiteral("id")), QStringLiteral("2,3"));

    // A hidden column's field goes to the second page.
    ds->FieldByName(QStringLiteral("code")).SetVisible(false);
    TFilterExForm two;
    // A new grid is needed because the fixture's grid got its columns while the field was still
    // visible. This one has no column for code.
    TFiltereddxDBGrid narrow;
    narrow.SetDataSet(ds.get());
    two.AssignData(&narrow, narrow.UserExpressions());
    two.CreateFilterEdits();
    ASSERT_EQ(two.Pages()->count(), 3);
    EXPECT_EQ(two.Pages()->tabText(0), QStringLiteral("Поля &1"));
    EXPECT_EQ(two.Pages()->tabText(1), QStringLiteral("Поля &2"));
}

TEST_F(FilteredGridTest, TheColumnFinderListsMatchingVisibleColumns)
{
    grid->setColumnHidden(2, true);
    // Empty and blank texts both match every column, but the hidden column 2 is left out.
    EXPECT_EQ(FindColumns(*grid, QString()), std::vector<int>({0, 1, 3}));
    EXPECT_EQ(FindColumns(*grid, QStringLiteral("  ")), std::vector<int>({0, 1, 3}));
    // The search is in the caption and ignores case: the small letter finds Имя. The search for
    // NOTE below finds nothing because that column is hidden.
    EXPECT_EQ(FindColumns(*grid, QStringLiteral("и")), std::vector<int>({1}));
    EXPECT_EQ(FindColumns(*grid, QStringLiteral("NOTE")), std::vector<int>());
    TfrmFindField finder(*grid);
    EXPECT_EQ(finder.windowTitle(), QStringLiteral("Поиск колонки"));
    finder.Finder()->setText(QStringLiteral("к"));
    EXPECT_EQ(finder.Columns()->topLevelItemCount(), 1);
}

TEST(GridMenuEnabling, FollowsTheClickedFieldTheDatasetAndTheFilter)
{
    const struct
    {
        bool field, open, allow, filtered, shiftCtrl;
        // One digit per command, in the order listed. The third row shows that a closed dataset
        // turns everything off whatever the other flags say; the fourth, that forbidding filters
        // still leaves export, column customizing and the column finder.
        const char* enabled; // filter, on current, all, clear, excel, structure, customizing, find
    } cases[] = {
        {true, true, true, true, false, "11111011"},
        {false, true, true, false, true, "00101111"},
        {true, false, true, true, false, "00000000"},
        {true, true, false, true, false, "00001011"},
    };
    for (const auto& c : cases) {
        TGridMenuState s;
        s.clickFieldFilterable = c.field;
        s.dataSetOpen = c.open;
        s.allowFilter = c.allow;
        s.filtered = c.filtered;
        s.shiftAndCtrl = c.shiftCtrl;
        const TGridMenuEnabling e = GridMenuEnabling(s);
        QString got;
        // This order must match the digits of the expected strings, since the result is built and
        // compared by position.
        for (const bool on : {e.filter, e.filterOnCurrent, e.filterEx, e.clearFilter, e.excel, e.structureVisible,
                              e.columnsCustomizing, e.findColumn})
            got += on ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(got, QString::fromUtf8(c.enabled));
    }
}

TEST(GridTooltips, TextIsCutAndShownByMode)
{
    const QString long300 = QString(300, QLatin1Char('x'));
    EXPECT_EQ(TooltipText(QStringLiteral("  ab  ")), QStringLiteral("ab"));
    // The text has 300 characters and is cut to 256; the line above shows that surrounding spaces
    // are dropped.
    EXPECT_EQ(TooltipText(long300).size(), 256);
    // stAlways and stNever are tried with sizes that would suggest the opposite answer, so the
    // mode must outweigh the numbers.
    EXPECT_TRUE(TooltipShown(stAlways, 10, 500));
    EXPECT_FALSE(TooltipShown(stNever, 500, 10));
    // The tooltip appears slightly before the first number reaches the second: 96 against 100 is
    // enough, 95 is not.
    EXPECT_TRUE(TooltipShown(stIfNeed, 96, 100));
    EXPECT_FALSE(TooltipShown(stIfNeed, 95, 100));
}

} // namespace
