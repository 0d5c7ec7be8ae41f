/*
 * Checks the tree view that shows a schema frame's rows, with captions in column 0 and values from
 * column 1 on. The fixture opens a schema and a document into a frame and builds the view over
 * that frame's root grid; the tests reach a row from its mapping path through EditorOf(). Edits
 * enter through CommitText() or the data set beneath, and the checks read back items, colours,
 * messages and mapping values. The view refers to the frame it was built over, so tests that open
 * another schema destroy the view first and build a new one afterwards.
 */
#include "xml/schemaeditor/VGridView.h"

#include "EditorTestSupport.h"

#include "core/MsgDialogs.h"
#include "xml/schemaeditor/DataSetEditor.h"
#include "xml/schemaeditor/VGridEditors.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QValidator>

class VGridViewTest : public FrameTest
{
protected:
    // The base SetUp() and open() have to run first, since the view's constructor dereferences the
    // frame they leave behind.
    void SetUp() override
    {
        FrameTest::SetUp();
        open("grid.xsd", "<holder id=\"h1\"/>", "deal");
        view = std::make_unique<TVGridView>(*frame, frame->RootGrid());
    }
    // The view was built over the frame and its root grid, so it has to go before the base class
    // takes those down.
    void TearDown() override
    {
        view.reset();
        FrameTest::TearDown();
    }
    // The path must name a mapping that has an editor with a row: none of the steps tests for
    // null.
    QTreeWidgetItem* item(const char* path) const { return view->ItemOf(EditorOf(*find(path))->Row()); }
    // The editor the view's delegate makes for the row's value cell.
    QWidget* editorFor(const char* path)
    {
        const QModelIndex index = view->indexFromItem(item(path), 1);
        return view->itemDelegate()->createEditor(nullptr, QStyleOptionViewItem(), index);
    }

    std::unique_ptr<TVGridView> view;
};

TEST_F(VGridViewTest, ItemsShowTheRowsWithTheirStylesAndVisibility)
{
    EXPECT_EQ(view->topLevelItemCount(), frame->RootGrid().Root()->Count());
    // This number is required, but inside an optional trade that is still empty, so its value cell
    // starts in the paler colour.
    QTreeWidgetItem* num = item("trade|num");
    EXPECT_EQ(num->text(0), QStringLiteral("Номер"));
    EXPECT_EQ(num->background(1).color(), QColor(192, 255, 255));
    EXPECT_EQ(num->background(0).color(), QColor(240, 251, 255));
    EXPECT_TRUE(item("bond|isin")->isHidden());
    EXPECT_FALSE(item("cash|sum")->isHidden());
    EXPECT_EQ(view->ItemOf(EditorOf(*find("cash")->Parent())->Row())->text(1), QStringLiteral("Деньги"));

    // Filling the note brings the optional trade into use, which makes its number truly required:
    // the cell goes from (192, 255, 255) to (0, 255, 255) although the number itself was not
    // touched.
    ASSERT_TRUE(view->CommitText(*EditorOf(*find("trade|note"))->Row(), QStringLiteral("x")));
    EXPECT_EQ(num->background(1).color(), QColor(0, 255, 255));
    EXPECT_TRUE(frame->Modified());
}

TEST_F(VGridViewTest, EditorsFollowTheRowsEditProperties)
{
    std::unique_ptr<QWidget> mood(editorFor("mood"));
    auto* combo = qobject_cast<QComboBox*>(mood.get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemData(1).toString(), QStringLiteral("B"));
    // A read-only value has no editor.
    EXPECT_EQ(std::unique_ptr<QWidget>(editorFor("fixedMood")).get(), nullptr);

    // The scope lasts to the end of the test, so the comma is in force both when the validator is
    // made and when it checks the texts.
    const TSeparatorScope comma{QLatin1Char(',')};
    view.reset();
    open("values.xsd", "", "form");
    view = std::make_unique<TVGridView>(*frame, frame->RootGrid());
    std::unique_ptr<QWidget> amount(editorFor("amount"));
    auto* line = qobject_cast<QLineEdit*>(amount.get());
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->validator(), nullptr);
    EXPECT_EQ(line->maxLength(), 100);
    struct Case
    {
        const char* text;
        QValidator::State state;
    } cases[] = {{"12,34", QValidator::Acceptable}, {"1,234", QValidator::Invalid}, {"1.2", QValidator::Invalid}};
    // The amount allows two fraction digits after a comma: "12,34" fits, "1,234" has three digits
    // after the separator, and "1.2" uses the other separator. The last two are Invalid, not
    // Intermediate, so a line edit would not let them be typed.
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = int(text.size());
        EXPECT_EQ(line->validator()->validate(text, pos), c.state) << c.text;
    }
}

TEST_F(VGridViewTest, ADecimalIsNormalisedOrRefusedWithItsLimitMessage)
{
    const TSeparatorScope comma{QLatin1Char(',')};
    view.reset();
    open("values.xsd", "", "form");
    view = std::make_unique<TVGridView>(*frame, frame->RootGrid());
    RecordingMessageService messages;
    ScopedMessageService scope(messages);

    // The lower limit is exclusive: 0 is not > 0, so the commit returns false, reports one message
    // and leaves the mapping empty.
    TVGridRow* positive = EditorOf(*find("positive"))->Row();
    EXPECT_FALSE(view->CommitText(*positive, QStringLiteral("0")));
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Значение 0 должно быть > минимума 0")});
    EXPECT_TRUE(find("positive")->AsString().isEmpty());

    // One commit gives two forms: "5" is padded to two fraction digits, shown with the current
    // separator as "5,00" and stored with a dot as "5.00".
    TVGridRow* amount = EditorOf(*find("amount"))->Row();
    EXPECT_TRUE(view->CommitText(*amount, QStringLiteral("5")));
    EXPECT_EQ(view->ItemOf(amount)->text(1), QStringLiteral("5,00"));
    EXPECT_EQ(find("amount")->AsString(), QStringLiteral("5.00"));
}

TEST_F(VGridViewTest, ATableOpensWithItsFirstRecordAndDetachesIntoAWindowOfItsOwn)
{
    view.reset();
    open("table.xsd", "", "book");
    view = std::make_unique<TVGridView>(*frame, frame->RootGrid());
    TVGridRow* legs = EditorOf(*find("leg")->Parent())->Row();
    EXPECT_EQ(view->ItemOf(legs)->text(1), QStringLiteral("Таблица [Записей: 0]"));

    QStringList seen;
    // OpenTable() below blocks while its popup is open, so this check is queued beforehand and
    // runs inside the popup's event loop. What it finds is gathered in seen and compared once the
    // call has returned.
    QTimer::singleShot(0, [&] {
        QWidget* popup = QApplication::activeModalWidget();
        ASSERT_NE(popup, nullptr);
        for (QLabel* label : popup->findChildren<QLabel*>())
            seen << label->text();
        QToolButton* detach = nullptr;
        QStringList hints;
        for (QToolButton* button : popup->findChildren<QToolButton*>()) {
            if (button->text() == QLatin1String("[#]"))
                detach = button;
            else
                hints << button->toolTip();
        }
        seen << hints.join(QLatin1Char(','));
        ASSERT_NE(detach, nullptr);
        detach->click();
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QStringLiteral("Нога") && top != popup)
                window = top;
        ASSERT_NE(window, nullptr);
        seen << QString::number(window->width()) + QLatin1Char('x') + QString::number(window->height());
        // The detached window is closed first; rejecting the popup then ends its event loop and
        // lets OpenTable() return.
        window->close();
        static_cast<QDialog*>(popup)->reject();
    });
    view->OpenTable(*legs);
    EXPECT_TRUE(seen.contains(QStringLiteral("1 из 1"))) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Таблица \"Нога\" недоступна для ввода")));
    EXPECT_TRUE(seen.contains(QStringLiteral("Первый,Предыдущий,Следующий,Последний,Добавить запись,Удалить запись,"
                                             "Редактировать запись,Записать")));
    EXPECT_TRUE(seen.contains(QStringLiteral("800x600"))) << seen.join(QLatin1Char('|')).toStdString();
    // The count went from 0 to 1: opening an empty table adds its first record, which stays after
    // the popup is rejected, with the data set back in Browse.
    EXPECT_EQ(view->ItemOf(legs)->text(1), QStringLiteral("Таблица [Записей: 1]"));
    EXPECT_EQ(find("leg")->Parent()->DataSet()->State(), TMemDataSetState::Browse);
}

TEST_F(VGridViewTest, MultiRecordLayoutShowsEveryRecordInAColumnOfItsOwn)
{
    view.reset();
    open("table.xsd",
         "<leg><name>a</name><fixed><rate>1</rate></fixed></leg><leg><name>b</name><float><flow>f</flow></float></leg>"
         "<leg><name>c</name><fixed><rate>2</rate></fixed></leg>",
         "book");
    auto* legs = dynamic_cast<TDataSetEditor*>(EditorOf(*find("leg")->Parent()));
    ASSERT_NE(legs, nullptr);
    ASSERT_TRUE(legs->OpenTable());
    TVGridView table(*frame, *legs->Table(), legs);
    QTreeWidgetItem* name = table.ItemOf(EditorOf(*find("leg|name"))->Row());
    QTreeWidgetItem* kind = table.ItemOf(EditorOf(*find("leg|fixed")->Parent())->Row());
    QTreeWidgetItem* rate = table.ItemOf(EditorOf(*find("leg|fixed|rate"))->Row());
    const QColor disabled = StyleColours(TRowStyle::Disabled, table.palette()).Background;

    // One caption column and three record columns; record n, counted from 0, is shown in column n
    // + 1.
    ASSERT_EQ(table.columnCount(), 4);
    const struct
    {
        const char* name;
        const char* kind;
        bool rateDisabled;
    } records[] = {{"a", "Фикс", false}, {"b", "Плав", true}, {"c", "Фикс", false}};
    for (int record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        EXPECT_EQ(name->text(record + 1), QString::fromUtf8(records[record].name));
        EXPECT_EQ(kind->text(record + 1), QString::fromUtf8(records[record].kind));
        // The rate belongs to the fixed alternative. Record b chose the floating one, so its cell
        // alone has the disabled background, while the row itself stays for a and c.
        EXPECT_EQ(rate->background(record + 1).color() == disabled, records[record].rateDisabled);
    }

    // A record being appended gets a column after the others.
    legs->DataSet()->Append();
    table.Refresh();
    EXPECT_EQ(table.columnCount(), 5);
    legs->DataSet()->Cancel();
    table.Refresh();
    EXPECT_EQ(table.columnCount(), 4);

    // Focusing a cell of another record makes that record the current one.
    int moved = 0;
    table.OnRecordMoved = [&] { ++moved; };
    // RecNo() counts from 0, so 2 is the last of the three records. Focusing column 1 moves to
    // record 0, which the navigator text counts from 1 as "1 из 3".
    ASSERT_EQ(legs->DataSet()->RecNo(), 2);
    table.setCurrentItem(name, 1);
    EXPECT_EQ(legs->DataSet()->RecNo(), 0);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(legs->NavigatorInfo(), QStringLiteral("1 из 3"));

    // One record: a single value column showing the current record.
    frame->SingleRecordItemClick(*legs->Table());
    table.Refresh();
    ASSERT_EQ(table.columnCount(), 2);
    EXPECT_EQ(name->text(1), QStringLiteral("a"));
    // In this layout the value column follows the current record: moving to record 1 shows b, and
    // the rate turns disabled because b has no fixed part.
    legs->DataSet()->SetRecNo(1);
    table.Refresh();
    EXPECT_EQ(name->text(1), QStringLiteral("b"));
    EXPECT_EQ(rate->background(1).color(), disabled);
    frame->MultipleRecordsItemClick(*legs->Table());
    table.Refresh();
    EXPECT_EQ(table.columnCount(), 4);
    legs->CloseTable();
}

TEST_F(VGridViewTest, TheExplorerLookDrawsCategoriesAsBandsTheClassicLookAsPlainCells)
{
    TVGridRow* category = nullptr;
    TVGridRow* choice = nullptr;
    for (TVGridRow* row : frame->RootGrid().AllRows()) {
        if (!category && row->Kind == TRowKind::Category && row->Visible)
            category = row;
        if (!choice && row->Kind == TRowKind::EditableCategory && row->Visible)
            choice = row;
    }
    ASSERT_NE(category, nullptr);
    ASSERT_NE(choice, nullptr);
    TVGridRow* value = EditorOf(*find("trade|num"))->Row();
    view->resize(600, 400);
    const struct
    {
        bool explorer;
        // The classic look is run again after the explorer look to prove that switching back
        // removes the gradient and the spanned first column.
        Qt::BrushStyle band;
    } looks[] = {{false, Qt::SolidPattern}, {true, Qt::LinearGradientPattern}, {false, Qt::SolidPattern}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.explorer);
        if (look.explorer)
            frame->DotNetStyleItemClick(frame->RootGrid());
        else
            frame->ClassicStyleItemClick(frame->RootGrid());
        view->Refresh();
        const QTreeWidgetItem* categoryItem = view->ItemOf(category);
        EXPECT_EQ(categoryItem->isFirstColumnSpanned(), look.explorer);
        EXPECT_EQ(categoryItem->background(0).style(), look.band);
        EXPECT_EQ(view->ItemOf(choice)->background(0).style(), look.band);
        EXPECT_FALSE(view->ItemOf(choice)->isFirstColumnSpanned());
        // Value rows look alike in both.
        EXPECT_EQ(view->ItemOf(value)->background(0).style(), Qt::SolidPattern);
        // The grid's lines are drawn in either look.
        const QImage shot = view->grab().toImage();
        bool lined = false;
        // Walks down the middle of the picture until a pixel has exactly the colour of the grid's
        // lines; one such pixel is enough.
        for (int y = 0; y < shot.height() && !lined; ++y)
            lined = shot.pixelColor(shot.width() / 2, y) == QColor(170, 120, 89);
        EXPECT_TRUE(lined);
    }
}
