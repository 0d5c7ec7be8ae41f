/*
 * Drives TfrmCustomList, an editable grid over a dataset, by calling its button handlers and
 * checks directly, then compares the dataset, the index list, the recorded messages and the
 * reported errors. A TEditorScript plays the user: the list builds a TDocRowEditor through the
 * factory from EditorClass, and the editor runs the script's callbacks on the list's current row.
 * CustomListTest works on rows in memory, while CustomListAddTest starts counters first, because a
 * new row needs a key from them. The checker behind OrderSyntaxChecker is shared between tests, so
 * its errors have to be cleared before reports are compared.
 */
#include "directories/requisites/CustomList.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSetModel.h"
#include "core/data/IndexList.h"
#include "core/data/KVBClientDataSet.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"

#include "../editing/CheckResultsSupport.h"
#include "../documents/CountersTestSupport.h"
#include "../editing/GridTestSupport.h"
#include "ErrorOf.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A key field whose counter the program does not hand out in blocks.
const QString kId = QStringLiteral("test_doc_id");

// What the user does in the item editor: the script changes the row and
// answers whether he pressed OK; the editor reports it changed the row when
// the script says so.
struct TEditorScript
{
    // The default cancels at once and touches nothing, so a test that only counts opened editors
    // needs no script of its own.
    std::function<bool(TDataSet& row, bool& modified)> edit = [](TDataSet&, bool&) { return false; };
    // Counts constructed editors, the hidden one of a syntax check included, so a test can tell
    // one reused editor from one per row.
    int created = 0;
    // Whether the grid was kept from following the rows while a row was checked.
    bool controlsDisabledInCheck = false;
    // Run by the editor's check of each row.
    std::function<void()> onCheck;
};

// A row editor with one edit for the document number; its check fails a
// row without a number and names its own edit as the control at fault.
class TDocRowEditor : public TfrmDirectoryItemBase
{
public:
    // The script is kept by reference and written to, so it has to outlive the editor.
    TDocRowEditor(QWidget* parent, TEditorScript& script)
        : TfrmDirectoryItemBase(parent)
        , m_script(script)
    {
        ++m_script.created;
        // pnBody is the Qt parent and deletes the edit, so the raw pointer needs no cleanup here.
        edNum = new QLineEdit(pnBody);
        Prepare();
    }

    bool EditItem(QObject*) override
    {
        // The change flag travels apart from the answer because the two are independent: a user
        // may type and then cancel. Returning false with FModified true is how the list learns
        // that it has field values to put back.
        bool modified = false;
        const bool ok = m_script.edit(*DataSource()->DataSet(), modified);
        FModified = modified;
        return ok;
    }

    bool SyntaxCheck() override
    {
        TDataSet& row = *DataSource()->DataSet();
        // Overwritten on each checked row, so after a check of several rows it tells the state at
        // the last one.
        m_script.controlsDisabledInCheck = row.ControlsDisabled();
        // Runs before the row's number is read, so a callback that disturbed the list's position
        // would change which row is judged below.
        if (m_script.onCheck)
            m_script.onCheck();
        if (!row.FieldByName(QStringLiteral("doc_num")).AsString().isEmpty())
            return true;
        // The control named here belongs to the editor and dies with it. The list therefore has to
        // point the error at something of its own, which RowErrorsPointAtTheGridRowByItsKey
        // checks.
        OrderSyntaxChecker().AddErrorInList(etError, QStringLiteral("Не указан номер документа"), kNoPage, edNum);
        return false;
    }

    QLineEdit* edNum;

private:
    TEditorScript& m_script;
};

// A list that counts its AfterChange calls.
class TDocList : public TfrmCustomList
{
public:
    using TfrmCustomList::TfrmCustomList;
    void AfterChange() override { ++afterChanges; }
    int afterChanges = 0;
};

// The factory captures the script by reference, so the script has to live as long as any list that
// was given this class. The fixtures hold it as a member for that reason.
TDirectoryItemClass EditorClass(TEditorScript& script)
{
    return TDirectoryItemClass{[&script](QWidget* parent) -> TfrmDirectoryItemBase* {
                                   return new TDocRowEditor(parent, script);
                               },
                               &TfrmDirectoryItemBase::NeedSyntaxCheck};
}

// Documents of a person: the key, the parent's key, the number and a
// read-only name of the type (as a lookup gives it).
std::unique_ptr<TKVBClientDataSet> Documents(const std::vector<QVariantList>& rows)
{
    // Tests may pass rows shorter than the four fields; most leave out the type name.
    auto d = MakeRows({Def("test_doc_id", ftInteger), Def("person_id", ftInteger), Def("doc_num", ftString, 20),
                       Def("doc_type_name", ftString, 40)},
                      rows);
    // Locked only after MakeRows has filled the column, since later writes to it are meant to
    // fail.
    d->FieldByName(QStringLiteral("doc_type_name")).SetReadOnly(true);
    return d;
}

class CustomListTest : public ::testing::Test
{
protected:
    // Clearing on both sides of a test keeps errors left by an earlier test out of this one, and
    // this one's errors out of whatever runs next.
    void SetUp() override { OrderSyntaxChecker().BeginChecking(); }
    void TearDown() override { OrderSyntaxChecker().BeginChecking(); }

    // A list over the rows, set up as an owner sets it up.
    std::unique_ptr<TDocList> MakeList(TDataSet& rows)
    {
        // The dataset is attached last, when the editor class, key field and index list are
        // already in place. The list gets plain addresses of the rows and the keys, so a test
        // declares its dataset before the list: locals are destroyed in reverse order, and the
        // list goes first.
        auto list = std::make_unique<TDocList>();
        list->SetEditDialogClass(EditorClass(script));
        list->SetIDFieldName(kId);
        list->SetIndexList(&keys);
        list->SetDataSet(&rows);
        return list;
    }

    static QStringList Reported() { return ReportedDescriptions(); }

    TEditorScript script;
    TIndexList keys;
    RecordingMessageService messages;
    // Declared after messages, so the service exists before the scope takes it and is still there
    // when the scope ends.
    ScopedMessageService messageScope{messages};
};

TEST_F(CustomListTest, AddIsAllowedBelowTheMaximumOnly)
{
    // A maximum of 0 means no limit: three rows still leave room. A maximum of 1 allows an add at
    // 0 rows and refuses it at 1, and -1 refuses even an empty list. Read-only refuses although
    // the maximum sets no limit.
    struct Case
    {
        int maxEntries;
        int rows;
        bool readOnly;
        bool canAdd;
    } cases[] = {
        {0, 0, false, true},  {0, 3, false, true},  {1, 0, false, true}, {1, 1, false, false},
        {2, 1, false, true},  {-1, 0, false, false}, {0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maxEntries << ", rows " << c.rows << ", read-only " << c.readOnly);
        std::vector<QVariantList> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({i + 1, 1, QStringLiteral("N%1").arg(i)});
        auto d = Documents(rows);
        auto list = MakeList(*d);
        list->SetReadOnly(c.readOnly);
        list->SetMaxEntries(c.maxEntries);
        EXPECT_EQ(list->CanAdd(), c.canAdd);
        // Nothing is called between the setters and this line, so the setters themselves have to
        // refresh the button.
        EXPECT_EQ(list->bt_Add->isEnabled(), c.canAdd);
    }
}

TEST_F(CustomListTest, EditCancelledPutsBackOnlyTheChangedFields)
{
    auto d = Documents({{1, 7, QStringLiteral("A-1"), QStringLiteral("Паспорт")}, {2, 7, QStringLiteral("B-2")}});
    auto list = MakeList(*d);
    // Leaves the first row, so that the restored number and the key 2 found in the index list can
    // only belong to the row the user stood on.
    d->Last();
    script.edit = [](TDataSet& row, bool& modified) {
        row.Edit();
        row.FieldByName(QStringLiteral("doc_num")).SetValue(QStringLiteral("changed"));
        // Changed and then cancelled: the list has to bring back "B-2" itself, as the editor has
        // already written to the row.
        modified = true;
        return false;
    };
    bool afterUpdate = false;
    list->OnAfterUpdate = [&](QObject*) { afterUpdate = true; };

    // The read-only name was not touched: writing it back would raise.
    list->bt_EditClick();
    EXPECT_EQ(d->FieldByName(QStringLiteral("doc_num")).AsString(), QStringLiteral("B-2"));
    EXPECT_EQ(keys.GetIndex(kId), 2);
    EXPECT_FALSE(list->Modified());
    EXPECT_FALSE(afterUpdate);
    // AfterChange runs after a cancelled edit too, while OnAfterUpdate is kept for confirmed ones.
    EXPECT_EQ(list->afterChanges, 1);

    // Confirmed, the change stays and the list is modified.
    script.edit = [](TDataSet& row, bool& modified) {
        row.Edit();
        row.FieldByName(QStringLiteral("doc_num")).SetValue(QStringLiteral("C-3"));
        modified = true;
        return true;
    };
    list->bt_EditClick();
    EXPECT_EQ(d->FieldByName(QStringLiteral("doc_num")).AsString(), QStringLiteral("C-3"));
    EXPECT_TRUE(list->Modified());
    EXPECT_TRUE(afterUpdate);
    // Each click builds a new editor: one for the cancelled edit, one for the confirmed edit.
    EXPECT_EQ(script.created, 2);
}

TEST_F(CustomListTest, DeleteAsksOnlyWhenThereIsARowAndAlwaysEndsWithAfterChange)
{
    auto empty = Documents({});
    auto d = Documents({{1, 7, QStringLiteral("A-1")}, {2, 7, QStringLiteral("B-2")}, {3, 7, QStringLiteral("C-3")}});
    auto list = MakeList(*empty);
    // With no row there is nothing to ask about, so no message appears and the list stays
    // unmodified, yet AfterChange still runs.
    list->bt_DelClick();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(list->Modified());
    EXPECT_EQ(list->afterChanges, 1);

    // The same list is bound to other rows, so afterChanges goes on counting from 1. The refused
    // delete brings it to 2 and the confirmed one to 3.
    list->SetDataSet(d.get());
    d->Last();
    messages.Answer(IDNO);
    list->bt_DelClick();
    EXPECT_EQ(d->RecordCount(), 3);
    EXPECT_FALSE(list->Modified());
    messages.Answer(IDYES);
    list->bt_DelClick();
    // Fatal on purpose: back() below must not be reached with no recorded message. Two questions
    // are expected, one for each click on a filled list.
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages().back().text, QStringLiteral("Вы уверены, что хотите удалить строку?"));
    EXPECT_EQ(messages.Messages().back().kind, TMessageKind::YesNo);
    EXPECT_EQ(ShownValues(*d, QStringLiteral("doc_num")), QStringLiteral("A-1,B-2"));
    EXPECT_EQ(d->RecNo(), 1);
    EXPECT_TRUE(list->Modified());
    EXPECT_EQ(list->afterChanges, 3);
}

TEST_F(CustomListTest, ClearListEmptiesAnEditableListAndTheButtonsFollowTheRows)
{
    auto d = Documents({{1, 7, QStringLiteral("A-1")}, {2, 7, QStringLiteral("B-2")}, {3, 7, QStringLiteral("C-3")}});
    auto list = MakeList(*d);
    list->SetReadOnly(true);
    // On a read-only list the call does nothing, so the three rows stay.
    list->ClearList();
    EXPECT_EQ(d->RecordCount(), 3);

    list->SetReadOnly(false);
    EXPECT_TRUE(list->bt_Del->isEnabled());
    EXPECT_TRUE(list->bt_Edit->isEnabled());
    // The buttons are compared straight after this call, so clearing has to disable them without
    // any further refresh by the owner.
    list->ClearList();
    EXPECT_EQ(d->RecordCount(), 0);
    EXPECT_FALSE(list->bt_Del->isEnabled());
    EXPECT_FALSE(list->bt_Edit->isEnabled());
    EXPECT_TRUE(list->Empty());
}

TEST_F(CustomListTest, RowErrorsPointAtTheGridRowByItsKey)
{
    // Only the middle row lacks a number. Its key 12 differs from its position, so an error that
    // carried a row index in place of the key would show.
    auto d = Documents({{11, 7, QStringLiteral("A-1")}, {12, 7, QString()}, {13, 7, QStringLiteral("C-3")}});
    auto list = MakeList(*d);
    d->Last();

    EXPECT_FALSE(list->SyntaxCheck());
    ASSERT_EQ(OrderSyntaxChecker().ListError().Count(), 1);
    // The key and the controls are reached through TDefaultErrorInfo, so the stored item is cast
    // and the null case ends the test before it is used.
    auto* info = dynamic_cast<TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Description, QStringLiteral("Не указан номер документа"));
    ASSERT_EQ(info->ResponsibleControls().size(), 1);
    // TDocRowEditor reported its own edNum, but the stored control is the grid. The edit is gone
    // by the time the user looks at the error, whereas the grid together with the key field and
    // its value 12 still leads to the row.
    EXPECT_EQ(info->ResponsibleControls().first(), list->grid);
    EXPECT_EQ(info->KeyFields, kId);
    EXPECT_EQ(info->KeyValues, QVariantList{12});

    // One hidden editor served every row, with the grid held still, and is gone.
    EXPECT_EQ(script.created, 1);
    EXPECT_TRUE(script.controlsDisabledInCheck);
    EXPECT_FALSE(d->ControlsDisabled());
    // SyntaxCheck was called without PrepareToSytaxCheck, so it made the editor itself and had to
    // drop it again at the end.
    EXPECT_EQ(list->EditDialogForSyntaxCheck, nullptr);
    // Last() had put the cursor on the third row; the check does not return it there.
    EXPECT_EQ(d->RecNo(), 1);
}

TEST_F(CustomListTest, AnEditorThatWalksRowsOfItsOwnDoesNotLoseTheListsPlace)
{
    auto d = Documents({{11, 7, QStringLiteral("A-1")}, {12, 7, QString()}, {13, 7, QString()}});
    // A second dataset, walked from inside the check of each document just as a nested list of
    // phones would be.
    auto phones = Documents({{1, 11, QStringLiteral("+7 495")}, {2, 11, QStringLiteral("+7 812")}});
    auto list = MakeList(*d);
    // As the check of a list inside the editor does.
    script.onCheck = [&] {
        // Runs a full inner walk while the list is in the middle of its own walk over the
        // documents. If the two shared one position, the outer walk would lose its place and end
        // early or repeat rows.
        PreScan(phones.get());
        while (Scan(phones.get())) {
        }
    };
    EXPECT_FALSE(list->SyntaxCheck());
    // Rows 12 and 13 both lack a number, so two reports show that the outer walk reached the last
    // row, each inner walk notwithstanding.
    EXPECT_EQ(Reported(), (QStringList{QStringLiteral("Не указан номер документа"),
                                       QStringLiteral("Не указан номер документа")}));
}

TEST_F(CustomListTest, AViewOnlyListHidesItsButtonsAndOpensNothing)
{
    auto d = Documents({{1, 7, QStringLiteral("A-1")}});
    auto list = MakeList(*d);
    list->SetViewOnly(true);
    // View-only brings read-only with it, and switching it off below takes both back.
    EXPECT_TRUE(list->ReadOnly());
    // The list is never shown here, so isVisible() would be false either way; isHidden() tells
    // whether the panel was hidden explicitly.
    EXPECT_TRUE(list->Panel5->isHidden());
    // The double click and the Edit button are two separate ways into the editor, and both have to
    // be shut.
    list->gridDblClick();
    list->bt_EditClick();
    EXPECT_EQ(script.created, 0);
    EXPECT_FALSE(list->bt_Add->isEnabled());
    EXPECT_FALSE(list->bt_Del->isEnabled());

    list->SetViewOnly(false);
    EXPECT_FALSE(list->ReadOnly());
    EXPECT_FALSE(list->Panel5->isHidden());
    EXPECT_TRUE(list->bt_Add->isEnabled());
    EXPECT_TRUE(list->bt_Del->isEnabled());
    // The same gesture now opens an editor. The default script cancels it, so only the creation
    // count moves.
    list->gridDblClick();
    EXPECT_EQ(script.created, 1);
}

TEST_F(CustomListTest, OnlyTheFieldsGivenAColumnAreShownUnderTheirCaptions)
{
    auto d = Documents({{1, 7, QStringLiteral("A-1"), QStringLiteral("Паспорт")}});
    auto list = MakeList(*d);
    // A fixed size lets the expected widths be computed without showing the list.
    list->grid->resize(440, 200);
    list->AddColumn(QStringLiteral("doc_type_name"), QStringLiteral("Вид документа"), ftString, 60);
    list->AddColumn(QStringLiteral("doc_num"), QStringLiteral("Номер"), ftString, 33);
    // A width of 0 gives the column a caption and a place in the order but leaves it hidden.
    list->AddColumn(kId, QStringLiteral("Код"), ftInteger, 0);

    const TFiltereddxDBGrid& grid = *list->grid;
    const QHeaderView& header = *grid.horizontalHeader();
    // The width the shares are taken from: the grid less its frame on both sides, the row header
    // and the extent of a scroll bar. The scroll bar is subtracted whether or not it is showing.
    const int usable = grid.width() - 2 * grid.frameWidth() - grid.verticalHeader()->width()
                       - grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    struct Case
    {
        const char* field;
        bool shown;
        // The place on screen, which follows the order of the AddColumn calls. For person_id,
        // which was never added, -1 skips that comparison, and its caption falls back to the field
        // name.
        int visual;
        const char* caption;
        int percent;
    } cases[] = {{"doc_type_name", true, 0, "Вид документа", 60}, {"doc_num", true, 1, "Номер", 33},
                 {"test_doc_id", false, 2, "Код", 0}, {"person_id", false, -1, "person_id", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Looked up by field, because the model's column number need not match the place on
        // screen.
        const int column = grid.DataSetModel()->ColumnOfField(QString::fromUtf8(c.field));
        ASSERT_GE(column, 0);
        EXPECT_EQ(grid.isColumnHidden(column), !c.shown);
        EXPECT_EQ(grid.DataSetModel()->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(c.caption));
        if (c.visual >= 0) {
            EXPECT_EQ(header.visualIndex(column), c.visual);
        }
        if (c.shown) { // rounded up
            // Adding 99 before the integer division rounds up: with 401 usable pixels, 33 percent
            // gives (13233 + 99) / 100 = 133, not 132.
            EXPECT_EQ(grid.columnWidth(column), (usable * c.percent + 99) / 100);
        }
    }
    // Interactive leaves the column's edge to the user; under the stretch mode Qt would not let
    // him drag it.
    EXPECT_EQ(header.sectionResizeMode(0), QHeaderView::Interactive);
}

// A page binds its lists before it is laid out: the columns take their shares
// of the width the grid gets, until the user sizes one himself.
TEST_F(CustomListTest, ColumnSharesFollowTheGridsSizeUntilTheUserSizesAColumn)
{
    auto d = Documents({{1, 7, QStringLiteral("A-1"), QStringLiteral("Паспорт")}});
    auto list = MakeList(*d);
    list->AddColumn(QStringLiteral("doc_num"), QStringLiteral("Номер"), ftString, 50);
    TFiltereddxDBGrid& grid = *list->grid;
    const int column = grid.DataSetModel()->ColumnOfField(QStringLiteral("doc_num"));
    // Measured when called, because the grid gets its final width only once the shown list has
    // been laid out.
    const auto half = [&grid] {
        const int usable = grid.width() - 2 * grid.frameWidth() - grid.verticalHeader()->width()
                           - grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
        return (usable * 50 + 99) / 100;
    };
    list->resize(700, 300);
    list->show();
    // Lets pending layout and resize events arrive, so the widths compared below are those after
    // layout.
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(column), half());
    // Guards the comparison above: had the grid stayed narrow, the column and half() would still
    // agree.
    EXPECT_GT(grid.columnWidth(column), 200);

    // The user drags the column's edge.
    QWidget* header = grid.horizontalHeader()->viewport();
    // A bare resizeSection looks like the program's own resizing. The press before it and the
    // release after it make it count as the user's, and they go to the viewport because that is
    // where a header gets its mouse events.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header, &press);
    grid.horizontalHeader()->resizeSection(column, 123);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), header->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header, &release);
    // Half of a 900 wide list would be far more than 123, so an unchanged width means the shares
    // have stopped following.
    list->resize(900, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(column), 123);
}

// Loading the grid's layout from a file that keeps none leaves the shares
// following the grid; a kept layout's widths are the user's and stay.
TEST_F(CustomListTest, OnlyAKeptLayoutStopsTheColumnSharesFollowingTheGrid)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("grids.ini"));
    auto d = Documents({{1, 7, QStringLiteral("A-1"), QStringLiteral("Паспорт")}});
    // Each call builds a new list, so a width can pass from one call to the next only through the
    // file. The returned width is read before the section is set to 123, so it reflects what was
    // loaded and not what is about to be saved.
    const auto widthAfterLaidOut = [&](bool keep) {
        auto list = MakeList(*d);
        list->AddColumn(QStringLiteral("doc_num"), QStringLiteral("Номер"), ftString, 50);
        list->LoadGridSettings(QStringLiteral("docs"), file);
        TFiltereddxDBGrid& grid = *list->grid;
        const int column = grid.DataSetModel()->ColumnOfField(QStringLiteral("doc_num"));
        list->resize(700, 300);
        list->show();
        QApplication::processEvents();
        const int width = grid.columnWidth(column);
        if (keep) {
            grid.horizontalHeader()->resizeSection(column, 123);
            list->SaveGridSettings(QStringLiteral("docs"), file);
        }
        return width;
    };
    // This call has to come first: it finds no kept layout and then saves the 123 that the second
    // call expects to load.
    EXPECT_GT(widthAfterLaidOut(true), 200) << "no layout kept yet";
    EXPECT_EQ(widthAfterLaidOut(false), 123);
}

TEST_F(CustomListTest, TheRowCountIsCheckedAgainstTheLimits)
{
    // The word form follows the limit, not the number of rows: a minimum of 5 with 2 rows gives
    // "элементов", a maximum of 2 with 5 rows gives "элемента". For a limit of 1 the suffix is
    // empty. An empty message text selects the default one, and a limit of 0 is not checked.
    struct Case
    {
        const char* name;
        int minEntries;
        int maxEntries;
        const char* minText;
        const char* maxText;
        int rows;
        const char* reported; // empty: nothing
    } cases[] = {
        {"too few, default text", 1, 0, "", "", 0, "Необходимо указать как минимум 1 элемент списка"},
        {"too few, plural", 5, 0, "", "", 2, "Необходимо указать как минимум 5 элементов списка"},
        {"too many, default text", 0, 2, "", "", 5, "Допускается указать максимум 2 элемента списка"},
        {"custom text without placeholders", 1, 0, "Укажите документ", "", 0, "Укажите документ"},
        {"custom maximum", 0, 1, "", "Не больше %MaxEntries элемент%NumeralSuffix, сейчас %CurEntries", 3,
         "Не больше 1 элемент, сейчас 3"},
        {"enough rows", 2, 3, "", "", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the errors of earlier cases would pile up and the single expected report
        // would not match.
        OrderSyntaxChecker().BeginChecking();
        std::vector<QVariantList> rows;
        for (int i = 0; i < c.rows; ++i)
            rows.push_back({i + 1, 1, QStringLiteral("N%1").arg(i)});
        auto d = Documents(rows);
        auto list = MakeList(*d);
        list->SetMinEntries(c.minEntries);
        list->SetMaxEntries(c.maxEntries);
        list->SetMinEtriesConstraintViolatedMsg(QString::fromUtf8(c.minText));
        list->SetMaxEtriesConstraintViolatedMsg(QString::fromUtf8(c.maxText));
        const QString reported = QString::fromUtf8(c.reported);

        // The rows themselves are fine: the answer is the count's alone.
        EXPECT_EQ(list->SyntaxCheck(), reported.isEmpty());
        EXPECT_EQ(Reported(), reported.isEmpty() ? QStringList() : QStringList{reported});
        if (!reported.isEmpty()) {
            auto* info = dynamic_cast<TDefaultErrorInfo*>(&OrderSyntaxChecker().ListError().GetItem(0));
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->ErrorType(), etError);
            // The error concerns the list as a whole, so it names the grid and no page.
            EXPECT_EQ(info->PageIndex, kNoPage);
            // value(0) gives null for an empty list, where first() would not be allowed.
            EXPECT_EQ(info->ResponsibleControls().value(0), list->grid);
        }
    }
}

TEST_F(CustomListTest, ACustomMessageShowsTheCountOfEachCheckAndKeepsItsPlaceholders)
{
    const QString text = QStringLiteral("Строк %CurEntries, а нужно не меньше %MinEntries элемент%NumeralSuffix");
    auto d = Documents({{1, 7, QStringLiteral("A-1")}});
    auto list = MakeList(*d);
    list->SetMinEntries(3);
    list->SetMinEtriesConstraintViolatedMsg(text);

    // The owner checks twice in a row over one prepared editor.
    list->PrepareToSytaxCheck();
    EXPECT_FALSE(list->SyntaxCheck());
    // The checker is not cleared between the two checks, so both reports stay for the comparison:
    // first with 1 row, then with 2.
    d->Append();
    d->FieldByName(kId).SetValue(2);
    d->FieldByName(QStringLiteral("doc_num")).SetValue(QStringLiteral("B-2"));
    d->Post();
    EXPECT_FALSE(list->SyntaxCheck());
    EXPECT_NE(list->EditDialogForSyntaxCheck, nullptr);
    list->FinishSytaxCheck();

    EXPECT_EQ(Reported(), (QStringList{QStringLiteral("Строк 1, а нужно не меньше 3 элемента"),
                                       QStringLiteral("Строк 2, а нужно не меньше 3 элемента")}));
    // The placeholders are filled in a copy. Had the stored text been overwritten by the first
    // check, the second report would still say 1 row.
    EXPECT_EQ(list->MinEtriesConstraintViolatedMsg(), text);
    EXPECT_EQ(script.created, 1);
    EXPECT_EQ(list->EditDialogForSyntaxCheck, nullptr);
}

// The list on a copy of the program's database, whose counter list numbers the new rows.
class CustomListAddTest : public CountersDocumentsTest
{
protected:
    void SetUp() override
    {
        CountersDocumentsTest::SetUp();
        // The base set-up may skip or fail the test, and then the counters must not be started.
        // TearDown runs all the same, so it has to cope with a list and rows that were never
        // created.
        if (IsSkipped() || HasFatalFailure())
            return;
        StartCounters();
        OrderSyntaxChecker().BeginChecking();
        rows = Documents({{1, 7, QStringLiteral("A-1")}});
        list = std::make_unique<TDocList>();
        list->SetEditDialogClass(EditorClass(script));
        list->SetIDFieldName(kId);
        list->SetCounterId(QStringLiteral("TEST_LIST_ROW"));
        list->SetIndexList(&keys);
        list->SetDataSet(rows.get());
    }
    void TearDown() override
    {
        // The list goes before the dataset it points to, and both before the base fixture's own
        // teardown.
        list.reset();
        rows.reset();
        CountersDocumentsTest::TearDown();
    }

    TEditorScript script;
    TIndexList keys;
    std::unique_ptr<TKVBClientDataSet> rows;
    std::unique_ptr<TDocList> list;
};

TEST_F(CustomListAddTest, ANewRowTakesItsKeyFromTheCounterAndItsParentsFromTheIndexList)
{
    keys.SetIndex(QStringLiteral("person_id"), 77);
    keys.SetIndex(QStringLiteral("order_id"), 5); // no such field: passed over
    // A stale value under the key field itself: the new row must take the counter's number
    // instead, and the list then replaces this 1 with the new key.
    keys.SetIndex(kId, 1);
    QStringList events;
    list->OnBeforeInsert = [&](QObject*) { events << QStringLiteral("before"); };
    list->OnAfterInsert = [&](QObject*) { events << QStringLiteral("after"); };
    script.edit = [&](TDataSet& row, bool& modified) {
        // Logs the key seen by the editor, which shows that the row was numbered before the editor
        // opened.
        events << QStringLiteral("editor on %1").arg(row.FieldByName(kId).AsInteger());
        // Unlike the scripts for editing, this one does not call Edit(): the list hands over a row
        // that is already being inserted.
        row.FieldByName(QStringLiteral("doc_num")).SetValue(QStringLiteral("NEW"));
        modified = true;
        return true;
    };

    list->bt_AddClick();
    const int id = CounterValue(QStringLiteral("TEST_LIST_ROW"));
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->FieldByName(kId).AsInteger(), id);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("person_id")).AsInteger(), 77);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("doc_num")).AsString(), QStringLiteral("NEW"));
    EXPECT_EQ(keys.GetIndex(kId), id);
    EXPECT_EQ(events, (QStringList{QStringLiteral("before"), QStringLiteral("editor on %1").arg(id),
                                   QStringLiteral("after")}));
    EXPECT_TRUE(list->Modified());
    EXPECT_EQ(list->afterChanges, 1);

    // Without a counter of its own the list counts by its key field's name.
    list->SetCounterId(QStringLiteral("  "));
    list->bt_AddClick();
    EXPECT_EQ(rows->FieldByName(kId).AsInteger(), CounterValue(kId.toUpper()));
}

TEST_F(CustomListAddTest, ACancelledAddRemovesTheRowAndKeepsModifiedAsItWas)
{
    // Both starting states are needed: a cancel that simply cleared the flag would pass with false
    // and lose earlier changes with true.
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore ? "modified before" : "unmodified before");
        list->SetModified(modifiedBefore);
        // Asking for a number also takes it. If this gives 10, the cancelled row uses up 11 and
        // the next call below gives 12, hence before + 2.
        const int before = list->GetNextID();
        script.edit = [](TDataSet& row, bool& modified) {
            row.FieldByName(QStringLiteral("doc_num")).SetValue(QStringLiteral("typed"));
            modified = true;
            return false;
        };
        list->bt_AddClick();
        EXPECT_EQ(ShownValues(*rows, QStringLiteral("doc_num")), QStringLiteral("A-1"));
        EXPECT_EQ(list->Modified(), modifiedBefore);
        // The key taken for the row is not given back.
        EXPECT_EQ(list->GetNextID(), before + 2);
    }
}

TEST_F(CustomListAddTest, AnEditorThatRaisesTakesItsNewRowWithIt)
{
    // The return type is spelled out because a body that only throws would be deduced as void and
    // not fit the callback.
    script.edit = [](TDataSet&, bool&) -> bool { throw Exception(QStringLiteral("Справочник недоступен")); };
    EXPECT_EQ(ErrorOf([&] { list->bt_AddClick(); }), QStringLiteral("Справочник недоступен"));
    EXPECT_EQ(ShownValues(*rows, QStringLiteral("doc_num")), QStringLiteral("A-1"));
    // Back in browse state, so no half-made insert is left open to be posted by a later action.
    EXPECT_EQ(rows->State(), dsBrowse);
    EXPECT_FALSE(list->Modified());
}

} // namespace
