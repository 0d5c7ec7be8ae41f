// The table viewer: its decisions without a window, the viewer offscreen over
// a dataset in memory, and its batch mode over a real table.

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "core/settings/SystemFoldersLib.h"
#include "coreui/DialogRunner.h"
#include "editing/controls/DBNavigator.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/FltPanel.h"
#include "editing/controls/ViewTable.h"
#include "editing/controls/ViewTableRules.h"
#include "editing/controls/XlsWriter.h"

#include "ChainTemplates.h"
#include "GridTestSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The questions are compared character for character, with the double space before the state word
// and the bare \r between the two sentences, so a change of the wording in the viewer has to be
// made here too.
const QString EditQuestion =
    QStringLiteral("Набор данных находится в состоянии  редактирования.\rСохранить внесенные изменения?");
const QString InsertQuestion =
    QStringLiteral("Набор данных находится в состоянии  вставки.\rСохранить внесенные изменения?");
// Only the beginning of the message: what follows the two line breaks is not fixed here, so the
// failing write is checked with startsWith and by being longer than this.
const QString WriteError = QStringLiteral("Ошибка добавления, обновления или удаления записей!\n\n");

// The caller owns the dataset and has to keep it alive longer than a viewer shown over it, because
// the viewer restores the dataset's delete handler when it goes.
std::unique_ptr<TKVBClientDataSet> People()
{
    auto ds = MakeRows({Def("id", ftInteger), Def("name", ftString, 20), Def("code", ftString, 5)},
                       {{1, QStringLiteral("Иван"), QStringLiteral("01")},
                        {2, QStringLiteral("Петр"), QStringLiteral("02")},
                        {3, QStringLiteral("Мария"), QStringLiteral("01")}});
    ds->SetName(QStringLiteral("qPeople"));
    return ds;
}

QStringList Texts_ViewTableTest(const RecordingMessageService& messages)
{
    return messages.Texts();
}

// The profile folders of a test in a folder of its own.
class ProfileFolders
{
public:
    // The folder overrides are set before the profile paths are worked out, so that what the
    // program writes for the user lands in the temporary folder and not in the profile of whoever
    // runs the tests.
    ProfileFolders()
    {
        m_folders.set(sfUserProfileLocal, m_dir.file(QStringLiteral("home")));
        m_folders.set(sfUserDocuments, m_dir.file(QStringLiteral("docs")));
        m_folders.set(sfUserTemp, m_dir.file(QStringLiteral("tmp")));
        InitProfilePaths(m_dir.file(QStringLiteral("bin/zelt")));
    }
    // The body runs before the members are destroyed, so the global profile paths are cleared
    // while the overrides and the folder they point to still exist.
    ~ProfileFolders() { ClearProfilePaths(); }
    QString File(const QString& name) const { return m_dir.file(name); }

private:
    // Declared before the overrides, so that the folder exists when they are set and is removed
    // after they have been undone.
    TempDir m_dir;
    ScopedFolderOverrides m_folders;
};

} // namespace

TEST(ViewTableRulesTest, TheCaptionAndTheQuestionsReadAsTheUserSeesThem)
{
    EXPECT_EQ(ViewTableCaption(QStringLiteral("qPeople")), QStringLiteral("Просмотр таблицы qPeople"));
    EXPECT_EQ(DeleteRowQuestion(), QStringLiteral("Удалить запись?"));
    EXPECT_EQ(SaveChangedRecordQuestion(dsEdit), EditQuestion);
    EXPECT_EQ(SaveChangedRecordQuestion(dsInsert), InsertQuestion);
}

// Each case starts from a fresh dataset with one open row, an edited second row or an appended
// fourth, and asks whether the viewer may close. Both the answer and what became of the row are
// checked, since the query itself posts or cancels the row.
TEST(ViewTableRulesTest, ClosingWithAnUnpostedRowPostsCancelsOrStays)
{
    struct Case
    {
        const char* name;
        // When this is false the query lets the viewer close without asking and leaves the row
        // open, whatever askToSave says in the table.
        bool closingWithOk;
        bool insert;       // else the second row is edited
        bool askToSave;
        int answer;        // to the question, when asked
        bool closes;
        QString asked;     // the question, empty when none
        TDataSetState stateAfter;
        int rowsAfter;
        QString nameAfter; // of the second row
    };
    // With "no drops the new row" a fourth row is appended, the question is answered no, and 3
    // rows remain in browse state; with yes there are 4. The case without asking is given IDNO and
    // still posts, which shows that the answer plays no part there.
    const Case cases[] = {
        {"closing otherwise leaves the row", false, false, true, IDYES, true, {}, dsEdit, 3, QStringLiteral("Петр")},
        {"without asking the edit is posted", true, false, false, IDNO, true, {}, dsBrowse, 3, QStringLiteral("Павел")},
        {"yes posts the edit", true, false, true, IDYES, true, EditQuestion, dsBrowse, 3, QStringLiteral("Павел")},
        {"no drops the new row", true, true, true, IDNO, true, InsertQuestion, dsBrowse, 3, QStringLiteral("Петр")},
        {"yes posts the new row", true, true, true, IDYES, true, InsertQuestion, dsBrowse, 4, QStringLiteral("Петр")},
        {"cancel keeps it open", true, false, true, IDCANCEL, false, EditQuestion, dsEdit, 3, QStringLiteral("Петр")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = People();
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        // The answer has to be in place before the call, because the question is asked and
        // answered inside ViewTableCloseQuery.
        messages.Answer(c.answer);
        if (c.insert) {
            ds->Append();
            ds->FieldByName(QStringLiteral("id")).SetAsInteger(4);
        } else {
            // Record numbers count from 1 and DisplayTextAt counts from 0, so record 2 here is the
            // row read below as DisplayTextAt(1, 1), with column 1 the name.
            ds->SetRecNo(2);
            ds->Edit();
            ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Павел"));
        }
        EXPECT_EQ(ViewTableCloseQuery(ds.get(), c.closingWithOk, c.askToSave), c.closes);
        EXPECT_EQ(Texts_ViewTableTest(messages), c.asked.isEmpty() ? QStringList() : QStringList{c.asked});
        EXPECT_EQ(ds->State(), c.stateAfter);
        // The rows are compared only when the query has closed the row. Where it stays open, in
        // the first and the last case, the state alone is the expected result.
        if (ds->State() == dsBrowse) {
            EXPECT_EQ(ds->RecordCount(), c.rowsAfter);
            EXPECT_EQ(ds->DisplayTextAt(1, 1), c.nameAfter);
        }
    }
    // Without a dataset there is nothing to save, so the viewer may close.
    EXPECT_TRUE(ViewTableCloseQuery(nullptr, true, true));
}

TEST(ViewTableRulesTest, TheButtonsFollowTheDataSetAndTheCallersWishes)
{
    struct Case
    {
        const char* name;
        TViewTableShowState state;
        // The cases fill these flags by position, in the order the loop compares them, so a flag
        // added or moved here has to be moved in each row as well.
        bool navigator, editOnly, adoVisible, adoDefault, okAccepts, okDefault, okGlyph, appends;
        QString ok, ado;
    };
    // The states are built as copies of one another, so that two neighbouring cases differ by few
    // flags: query is editable plus sqlDataSet, and batch is that plus batchOptimistic.
    TViewTableShowState readOnly;
    TViewTableShowState editable;
    editable.gridEditable = true;
    TViewTableShowState batch = editable;
    batch.sqlDataSet = true;
    batch.batchOptimistic = true;
    TViewTableShowState query = editable;
    query.sqlDataSet = true;
    TViewTableShowState form;
    form.hasEditForm = true;
    TViewTableShowState twoButtons = readOnly;
    twoButtons.showCancelButton = true;
    twoButtons.btnAdoCaption = QStringLiteral("Выбрать");
    TViewTableShowState named = twoButtons;
    named.btnOkCaption = QStringLiteral("Закрыть окно");
    // An editable SQL dataset shows what the batch flag changes: with it the left button reads
    // "Отмена" and the second button is visible and the default; without it the left button reads
    // "OK" and is the default itself. Of the editable states only the one in memory opens a row
    // when it is empty. A named left button changes its caption and nothing else.
    const Case cases[] = {
        {"read only", readOnly, false, false, false, false, true, false, true, false, QStringLiteral("Закрыть"),
         QStringLiteral("OK")},
        {"edited in memory", editable, true, false, false, false, true, false, true, true, QStringLiteral("Закрыть"),
         QStringLiteral("OK")},
        {"batch query", batch, true, false, true, true, true, false, true, false, QStringLiteral("Отмена"),
         QStringLiteral("OK")},
        {"query writing at once", query, true, false, false, false, true, true, true, false, QStringLiteral("OK"),
         QStringLiteral("OK")},
        {"edit form", form, true, true, false, false, true, false, true, false, QStringLiteral("Закрыть"),
         QStringLiteral("OK")},
        {"second button", twoButtons, false, false, true, false, false, false, false, false, QStringLiteral("Отмена"),
         QStringLiteral("Выбрать")},
        {"both named", named, false, false, true, false, false, false, false, false, QStringLiteral("Закрыть окно"),
         QStringLiteral("Выбрать")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TViewTableButtons b = ViewTableButtons(c.state);
        EXPECT_EQ(b.navigatorVisible, c.navigator);
        EXPECT_EQ(b.navigatorEditOnly, c.editOnly);
        // There is no column for this flag, because it has to mirror hasEditForm in each case.
        EXPECT_EQ(b.editThroughForm, c.state.hasEditForm);
        EXPECT_EQ(b.adoVisible, c.adoVisible);
        EXPECT_EQ(b.adoDefault, c.adoDefault);
        EXPECT_EQ(b.okAccepts, c.okAccepts);
        EXPECT_EQ(b.okDefault, c.okDefault);
        EXPECT_EQ(b.okGlyph, c.okGlyph);
        EXPECT_EQ(b.appendWhenEmpty, c.appends);
        EXPECT_EQ(b.okCaption, c.ok);
        EXPECT_EQ(b.adoCaption, c.ado);
    }
}

// The width goes to the column's share of the grid, but not below a twentieth of the screen. In
// the first case the share is 600 / 4 = 150 and the least width 1000 / 20 = 50, so 50 becomes 150.
// In the third the share is 600 / 20 = 30, so the least width of 50 wins.
TEST(ViewTableRulesTest, AColumnTakesItsShareAndAtLeastATwentiethOfTheScreen)
{
    struct Case
    {
        int width, gridWidth, columns, screenWidth, expected;
    };
    const Case cases[] = {
        {50, 600, 4, 1000, 150},   // narrow: widened to the share
        {400, 600, 4, 1000, 150},  // wide: narrowed to the share
        {40, 600, 20, 1000, 50},   // the share is below a twentieth: a twentieth
        {45, 600, 40, 2000, 100},  // narrower than a twentieth after the share too
        {150, 600, 4, 1000, 150},  // the share itself stays
        {80, 600, 0, 1000, 80},    // no columns counted: only the least width
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewTableColumnWidth(c.width, c.gridWidth, c.columns, c.screenWidth), c.expected)
            << c.width << " in " << c.gridWidth << "/" << c.columns;
}

TEST(ViewTableRulesTest, AnOddListOfCaptionsIsRefusedBeforeAnythingIsShown)
{
    auto ds = People();
    const QString text =
        QStringLiteral("ShowTable(): Параметр FieldCaptions: [{<FieldName>,<FieldCaption>} {,...n}] или [].");
    int shown = 0;
    // Stands in for running the dialog: it counts the call and reports the dialog as accepted, so
    // a viewer shown by mistake neither blocks the test nor goes unnoticed.
    ScopedDialogRunner runner([&](QDialog&) { return ++shown, int(QDialog::Accepted); });
    try {
        // Three entries leave the field "code" without a caption, and the list is read in pairs.
        ShowTable(*ds, {QStringLiteral("name"), QStringLiteral("Имя"), QStringLiteral("code")});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), text);
    }
    EXPECT_EQ(shown, 0);
    // Top-level widgets include hidden ones, so this also finds a viewer that was created and
    // never shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmViewTable*>(w), nullptr);
    // An empty list is valid and stands for no captions of the caller's own.
    EXPECT_NO_THROW(CheckFieldCaptions({}));
}

// The viewer puts its question into BeforeDelete only when the dataset comes without a handler. A
// handler of the dataset's own is left to decide alone, so in the last case the row goes although
// the prepared answer is no.
TEST(ViewTableTest, ADeleteIsAskedAboutOnlyWhenTheDataSetHasNoHandler)
{
    struct Case
    {
        const char* name;
        bool ownHandler;
        int answer;
        bool asked;
        int rowsAfter;
    };
    const Case cases[] = {
        {"no handler, yes", false, IDYES, true, 2},
        {"no handler, no", false, IDNO, true, 3},
        {"own handler", true, IDNO, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = People();
        int ownCalls = 0;
        if (c.ownHandler)
            ds->BeforeDelete = [&](TDataSet&) { ++ownCalls; };
        RecordingMessageService messages;
        ScopedMessageService scoped(messages);
        messages.Answer(c.answer);
        {
            // The viewer lives in a block of its own, because the checks after it need the viewer
            // destroyed and the dataset still there.
            TfrmViewTable viewer;
            viewer.SetDataSet(ds.get());
            viewer.show();
            viewer.grdGrid->setFocus();
            // The key goes to the grid and not to the dataset, so the whole path from the keyboard
            // to the delete is covered.
            QTest::keyClick(viewer.grdGrid, Qt::Key_Delete);
            EXPECT_EQ(Texts_ViewTableTest(messages),
                      c.asked ? QStringList{QStringLiteral("Удалить запись?")} : QStringList());
            EXPECT_EQ(ds->RecordCount(), c.rowsAfter);
            EXPECT_EQ(ownCalls, c.ownHandler ? 1 : 0);
        }
        // Once the viewer is gone the dataset has its own handler back.
        EXPECT_EQ(bool(ds->BeforeDelete), c.ownHandler);
        // A second delete, now without a viewer. The number of questions must not grow: a handler
        // left behind would ask again on behalf of a viewer that no longer exists.
        ds->Delete();
        EXPECT_EQ(Texts_ViewTableTest(messages).size(), c.asked ? 1 : 0);
    }
}

TEST(ViewTableTest, ClosingWithOkAsksAboutTheRowBeingEditedAndCancelKeepsTheViewerOpen)
{
    auto ds = People();
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TfrmViewTable viewer;
    viewer.SetDataSet(ds.get());
    // Without this the edited row would be posted on OK with no question.
    viewer.SetAskToSaveChangedRecord(true);
    viewer.show();
    EXPECT_EQ(viewer.btnOk->text(), QStringLiteral("Закрыть"));
    // The dataset stands on its first row, so the new name is looked for in row 0 at the end.
    ds->Edit();
    ds->FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("Иоанн"));

    // Cancel leaves the row in edit state, so the next click meets the same open row and asks the
    // same question again. That is why two equal questions are expected at the end.
    messages.Answer(IDCANCEL);
    viewer.btnOk->click();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(ds->State(), dsEdit);

    messages.Answer(IDYES);
    viewer.btnOk->click();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.result(), int(QDialog::Accepted));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->DisplayTextAt(0, 1), QStringLiteral("Иоанн"));
    EXPECT_EQ(Texts_ViewTableTest(messages), QStringList({EditQuestion, EditQuestion}));
}

TEST(ViewTableTest, AnEditableViewerOfAnEmptyDataSetOpensANewRow)
{
    auto ds = MakeRows({Def("id", ftInteger), Def("name", ftString, 20)}, {});
    TfrmViewTable viewer;
    viewer.SetDataSet(ds.get());
    viewer.show();
    // Nobody asked for a row: showing an editable viewer over an empty dataset in memory is enough
    // to open one.
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(viewer.grdGrid->currentIndex().row(), 0);
    // The navigator's insert opens the next one; the new row stays unposted.
    ds->FieldByName(QStringLiteral("id")).SetAsInteger(1);
    // The first row, which now has an id, is kept when the next one is opened: the count becomes 2
    // and the current row's id is null.
    viewer.DBN->BtnClick(nbInsert);
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("id")).IsNull());
    // Compared with the dataset's own position and not with a fixed number, so the check holds
    // wherever the insert places the new row.
    EXPECT_EQ(viewer.grdGrid->currentIndex().row(), ds->CurrentRow());
}

TEST(ViewTableTest, ShowTableShowsTheListedFieldsFirstWithTheirCaptionsAndNoOthers)
{
    auto ds = People();
    TfrmViewTable* seen = nullptr;
    QStringList shownCaptions;
    // Runs in place of the modal loop while the viewer exists, so everything about its look has to
    // be checked in here.
    ScopedDialogRunner runner([&](QDialog& dialog) {
        seen = qobject_cast<TfrmViewTable*>(&dialog);
        // A child widget counts as visible only when its window is shown; without this the
        // navigator would look hidden whatever the options were.
        dialog.show();
        const TFiltereddxDBGrid& grid = *seen->grdGrid;
        for (int visual = 0; visual < grid.horizontalHeader()->count(); ++visual) {
            // The listed fields come first by their place on the screen, while the model and the
            // hidden flag go by the logical column, so each place is translated before it is read.
            const int column = grid.horizontalHeader()->logicalIndex(visual);
            if (!grid.isColumnHidden(column))
                shownCaptions << grid.model()->headerData(column, Qt::Horizontal).toString();
        }
        EXPECT_EQ(seen->windowTitle(), QStringLiteral("Список"));
        // With the filters off the panel is not created at all, so code that uses pnlFilters has
        // to allow for null.
        EXPECT_EQ(seen->pnlFilters, nullptr);
        EXPECT_FALSE(seen->GridEditable());
        EXPECT_FALSE(seen->DBN->isVisible());
        EXPECT_EQ(seen->btnOk->text(), QStringLiteral("Закрыть"));
        return int(QDialog::Accepted);
    });
    TShowTableOptions options;
    options.caption = QStringLiteral("Список");
    options.showFilters = false;
    // The list is read as pairs. "missing" is no field of the dataset and is passed over without
    // an error, and "id" is not listed and stays hidden, which leaves "Код" and "Имя" in the order
    // of the list.
    const int result = ShowTable(*ds,
                                 {QStringLiteral("code"), QStringLiteral("Код"), QStringLiteral("missing"),
                                  QStringLiteral("Нет"), QStringLiteral("name"), QStringLiteral("Имя")},
                                 options);
    EXPECT_EQ(result, int(QDialog::Accepted));
    // The pointer is only compared with null, because the viewer it pointed to was destroyed
    // before ShowTable returned.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(shownCaptions, QStringList({QStringLiteral("Код"), QStringLiteral("Имя")}));
    // The viewer is gone and the dataset deletes without asking again.
    EXPECT_FALSE(ds->BeforeDelete);
}

TEST(ViewTableTest, ShowTableWithAnExportFileWritesTheRowsWithoutShowing)
{
    ProfileFolders folders;
    auto ds = People();
    int shown = 0;
    ScopedDialogRunner runner([&](QDialog&) { return ++shown, int(QDialog::Accepted); });
    TShowTableOptions options;
    // A file name in the options is what switches ShowTable from showing to writing.
    options.exportFileName = folders.File(QStringLiteral("people.xls"));
    EXPECT_EQ(ShowTable(*ds, {}, options), 1);
    // The result 1 equals QDialog::Accepted, which the runner would have returned as well, so this
    // count is what proves that no dialog ran.
    EXPECT_EQ(shown, 0);
    QFile file(options.exportFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "Мария" is in the third record and is expected at row 3, column 1; counted from 0, that
    // leaves one row above the data.
    EXPECT_TRUE(file.readAll().contains(TXlsWriter::LabelRecord(3, 1, QStringLiteral("Мария"))));
}

TEST(ViewTableTest, TheWindowAndItsGridKeepTheirLayoutInTheProfileFolder)
{
    // Declared first, so the profile folder outlives both viewers.
    ProfileFolders folders;
    auto ds = People();
    {
        TfrmViewTable viewer;
        // The section name gives two sections in the file, one for the window and one with "_grid"
        // added for the columns.
        viewer.SetIniSection(QStringLiteral("people"));
        viewer.SetDataSet(ds.get());
        viewer.show();
        viewer.setGeometry(40, 50, 500, 300);
        viewer.grdGrid->horizontalHeader()->resizeSection(1, 170);
        viewer.done(QDialog::Accepted);
    }
    QFile file(GetGridSettingsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(GetGridSettingsFileName().startsWith(ProfilePath()));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[people]"));
    EXPECT_TRUE(text.contains("[people_grid]"));

    TfrmViewTable again;
    // The section is named before the dataset is set and the window shown, as for the first
    // viewer, so that the stored layout can be found by then.
    again.SetIniSection(QStringLiteral("people"));
    again.SetDataSet(ds.get());
    again.show();
    EXPECT_EQ(again.grdGrid->horizontalHeader()->sectionSize(1), 170);
    // Only the size is compared; the position set above is not.
    EXPECT_EQ(again.geometry().size(), QSize(500, 300));
}

// The batch mode over a table of the program's database.
class ViewTableBatchTest : public ChainDatabaseTest
{
protected:
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be looked at here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The table is emptied first, so that the tests can compare its whole content.
        Exec(QStringLiteral("delete from o_dest_types;"
                            "insert into o_dest_types (dest_type_id, destination_name) values "
                            "('A1', 'Первое'), ('B2', 'Второе')"));
        query = std::make_unique<TKVBBatchQuery>(db());
        query->SetName(QStringLiteral("qDest"));
        query->SetSQLText(QStringLiteral("select dest_type_id, destination_name from o_dest_types order by dest_type_id"));
        viewer = std::make_unique<TfrmViewTable>();
        viewer->SetDataSet(query.get());
        viewer->show();
    }

    void TearDown() override
    {
        // The viewer goes before the query it shows, and the query before the base class gives up
        // the database. After a skipped SetUp both pointers are null and the resets do nothing.
        viewer.reset();
        query.reset();
        ChainDatabaseTest::TearDown();
    }

    // The rows changed in the viewer: the first renamed, a new one added.
    void Change(const QString& newId)
    {
        // Both posts stay in the query as pending changes and the table is not touched. A free key
        // such as C3 can be written later, while B2 collides with an existing row.
        query->First();
        query->Edit();
        query->FieldByName(QStringLiteral("destination_name")).SetAsString(QStringLiteral("Изменено"));
        query->Post();
        query->Append();
        query->FieldByName(QStringLiteral("dest_type_id")).SetAsString(newId);
        query->FieldByName(QStringLiteral("destination_name")).SetAsString(QStringLiteral("Новое"));
        query->Post();
    }

    QString Table() const
    {
        // The rows come back joined by commas, as in "A1:Первое,B2:Второе", so one comparison
        // covers the content of the whole table.
        return Column(QStringLiteral(
            "select dest_type_id || ':' || destination_name from o_dest_types order by dest_type_id"));
    }

    // The members are destroyed from the last to the first: the viewer, the query, the scope that
    // installed the service, and then the service itself.
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
    std::unique_ptr<TKVBBatchQuery> query;
    std::unique_ptr<TfrmViewTable> viewer;
};

TEST_F(ViewTableBatchTest, TheLeftButtonReadsCancelAndTheWriteButtonIsTheDefault)
{
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Просмотр таблицы qDest"));
    EXPECT_EQ(viewer->btnOk->text(), QStringLiteral("Отмена"));
    EXPECT_FALSE(viewer->btnOk->isDefault());
    EXPECT_TRUE(viewer->BtnADO->isVisible());
    EXPECT_TRUE(viewer->BtnADO->isDefault());
}

TEST_F(ViewTableBatchTest, CancelLeavesTheTableAsItWasAndDropsTheChanges)
{
    Change(QStringLiteral("C3"));
    // On top of the two posted changes the last row is left open, so cancelling has to drop an
    // unposted edit as well as pending ones.
    query->Last();
    query->Edit();
    query->FieldByName(QStringLiteral("destination_name")).SetAsString(QStringLiteral("Не записано"));
    viewer->btnOk->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(Table(), QStringLiteral("A1:Первое,B2:Второе"));
    EXPECT_FALSE(query->HasPendingChanges());
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_EQ(query->DisplayTextAt(0, 1), QStringLiteral("Первое"));
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ViewTableBatchTest, TheWriteButtonWritesEveryPendingChange)
{
    Change(QStringLiteral("C3"));
    // After Change the rows are A1, B2 and C3, so record 2 is B2.
    query->SetRecNo(2);
    messages.Answer(IDYES);
    query->Delete();
    // The delete is pending like the other changes; the table changes only with the button.
    EXPECT_EQ(Table(), QStringLiteral("A1:Первое,B2:Второе"));
    viewer->BtnADO->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(viewer->result(), int(QDialog::Accepted));
    EXPECT_EQ(Table(), QStringLiteral("A1:Изменено,C3:Новое"));
    EXPECT_FALSE(query->HasPendingChanges());
    EXPECT_EQ(Texts_ViewTableTest(messages), QStringList{QStringLiteral("Удалить запись?")});
}

TEST_F(ViewTableBatchTest, AFailingWriteShowsTheErrorAndKeepsTheViewerOpenWithTheChangesPending)
{
    // A second row of an existing key: the table's key refuses it.
    Change(QStringLiteral("B2"));
    // The rename of A1 would be accepted by itself, but it is expected to be missing from the
    // table too: the changes are written together or not at all.
    viewer->BtnADO->click();
    EXPECT_TRUE(viewer->isVisible());
    // Fatal on failure, because the next lines read the first message.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].kind, TMessageKind::Warning);
    EXPECT_TRUE(messages.Messages()[0].text.startsWith(WriteError)) << messages.Messages()[0].text.toStdString();
    EXPECT_GT(messages.Messages()[0].text.size(), WriteError.size());
    EXPECT_EQ(Table(), QStringLiteral("A1:Первое,B2:Второе"));
    EXPECT_TRUE(query->HasPendingChanges());
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(query->DisplayTextAt(0, 1), QStringLiteral("Изменено"));

    // Mended, the same rows are written.
    query->Last();
    query->Edit();
    query->FieldByName(QStringLiteral("dest_type_id")).SetAsString(QStringLiteral("C3"));
    query->Post();
    // The mended row and the rename of A1, still pending from the first try, are written together.
    viewer->BtnADO->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(Table(), QStringLiteral("A1:Изменено,B2:Второе,C3:Новое"));
}
