// The plug-in directory's base and the window's dealings with it.
#include "PluginHostSupport.h"

#include "../testsupport/QStringPrinter.h"

#include "core/data/DataSetModel.h"
#include "core/data/KVBClientDataSet.h"

#include <QHeaderView>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

// A plug-in directory over an in-memory list of codes that records the
// commands the window gives it.
class TCodesDirectory : public TDirectory
{
public:
    // The base gets a default, unconnected QSqlDatabase; the rows live in the client dataset
    // alone. The field definitions have to be complete before CreateDataSet, which builds the
    // dataset from them.
    explicit TCodesDirectory(bool showWindow = true) : TDirectory(QSqlDatabase()), m_showWindow(showWindow)
    {
        for (const char* name : {"code", "name", "hidden"}) {
            TFieldDef def;
            def.name = QString::fromLatin1(name);
            def.type = ftString;
            def.size = 20;
            data.FieldDefs().push_back(def);
        }
        data.CreateDataSet();
    }
    // Follows the recorded calls and not the data: an edit that alters nothing counts, and
    // clearing the calls resets it.
    bool Modified() const override { return !calls.isEmpty(); }
    bool IsEmpty() const override { return data.IsEmpty(); }
    QString DirectoryName() const override { return QStringLiteral("codes"); }
    QString GetName() const override { return QStringLiteral("Коды"); }
    bool AddItem() override
    {
        calls << QStringLiteral("add");
        // The row is posted at once, so after one Add the list is no longer empty and the host's
        // Delete gets as far as its question.
        data.Append();
        data.FieldByName(QStringLiteral("code")).SetAsString(QStringLiteral("A%1").arg(data.RecordCount() + 1));
        data.Post();
        return true;
    }
    // The key is recorded but does not choose the row; the dataset's current row is deleted.
    bool DeleteItem(const QVariant& key) override
    {
        calls << QStringLiteral("delete %1").arg(key.toInt());
        data.Delete();
        return true;
    }
    bool EditItem(const QVariant& key) override
    {
        calls << QStringLiteral("edit %1").arg(key.toInt());
        return true;
    }
    bool UpdateChange() override { return true; }
    bool CancelChange() override { return true; }
    TDataSet* GetDataSet() override { return &data; }
    // The order asked for, name before code, differs from the order of the fields, which lets a
    // test tell the two apart. The shares 70 and 30 fill the grid, and a share of 0 hides the
    // column.
    void AddColumnToGrid(TFiltereddxDBGrid* grid) override
    {
        AddColumn(grid, QStringLiteral("name"), QStringLiteral("Наименование"), 70);
        AddColumn(grid, QStringLiteral("code"), QStringLiteral("Код"), 30);
        AddColumn(grid, QStringLiteral("hidden"), QStringLiteral("Скрытый"), 0);
    }
    bool OnShowEvent() override { return m_showWindow; }

    TKVBClientDataSet data;
    QStringList calls;

private:
    bool m_showWindow;
};

// SetReadOnly returns the flag it was given and not a success mark, so False is the right answer
// to switching it off.
TEST(PluginDirectory, IsADirectoryPluginAndKeepsTheReadOnlyFlagItIsGiven)
{
    TCodesDirectory directory;
    EXPECT_EQ(directory.GetPluginType(), ptDirectory);
    EXPECT_TRUE(directory.SetReadOnly(true));
    EXPECT_TRUE(directory.ReadOnly());
    EXPECT_FALSE(directory.SetReadOnly(false));
    EXPECT_FALSE(directory.ReadOnly());
}

TEST(PluginDirectory, ColumnWidthIsTheShareOfTheUsableWidthRoundedUp)
{
    const struct
    {
        int usable;
        int percent;
        // 501 at 30 percent is 150.3 and gives 151, 333 at 10 percent is 33.3 and gives 34, while
        // 500 at 30 percent is exactly 150 and stays so. A usable width of zero or less gives 0.
        int width;
    } cases[] = {{500, 30, 150}, {501, 30, 151}, {333, 10, 34}, {300, 0, 0}, {0, 50, 0}, {-20, 50, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DirectoryColumnWidth(c.usable, c.percent), c.width) << c.usable << " " << c.percent;
}

TEST(PluginDirectory, TheHostShowsOnlyTheAskedColumnsInOrderWithTheirCaptionsAndWidths)
{
    TCodesDirectory directory;
    TPluginTestHost host(directory);
    EXPECT_EQ(host.caption, QStringLiteral("Коды"));
    TFiltereddxDBGrid* grid = host.grid;
    // The usable width leaves out both frame edges, the row header and the extent of a scroll bar,
    // whether or not a bar is showing.
    const int usable = grid->width() - 2 * grid->frameWidth() - grid->verticalHeader()->width() -
                       grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const TDataSetModel* model = grid->DataSetModel();
    const int name = model->ColumnOfField(QStringLiteral("name"));
    const int code = model->ColumnOfField(QStringLiteral("code"));
    const int hidden = model->ColumnOfField(QStringLiteral("hidden"));
    // The visual index is the place on screen, while the model's column number names the field.
    // name comes first because it was asked for first, although code is the first field defined.
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(name), 0);
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(code), 1);
    // Adding 99 before the whole-number division rounds up, as DirectoryColumnWidth is expected to
    // do.
    EXPECT_EQ(grid->columnWidth(name), (usable * 70 + 99) / 100);
    EXPECT_EQ(grid->columnWidth(code), (usable * 30 + 99) / 100);
    EXPECT_EQ(grid->columnWidth(hidden), 0);
    // A stretched last section would grow beyond its share and spoil the widths above.
    EXPECT_FALSE(grid->horizontalHeader()->stretchLastSection());
    EXPECT_EQ(model->headerData(code, Qt::Horizontal).toString(), QStringLiteral("Код"));
    // The alignment may carry a vertical flag too, so the horizontal part is masked out before
    // comparing.
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(PluginDirectory, OnShowEventFalseKeepsTheWindowFromShowing)
{
    for (const bool show : {true, false}) {
        TCodesDirectory directory(show);
        TPluginTestHost host(directory);
        EXPECT_EQ(host.Show(), show);
        // The form is handed over in both cases, also when the plug-in then declines to show.
        EXPECT_EQ(directory.DirectoryForm, &host.form);
    }
}

TEST(PluginDirectory, CommandsGoToThePluginWithKeyZeroAndDeleteAsksFirst)
{
    // Declared before the scope object that uses it, so it is destroyed after it.
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TCodesDirectory directory;
    TPluginTestHost host(directory);
    // Nothing to delete: neither the question nor the plug-in is troubled.
    EXPECT_FALSE(host.Delete());
    EXPECT_TRUE(messages.Texts().isEmpty());
    EXPECT_TRUE(host.Add());
    EXPECT_TRUE(host.Edit());
    // The answer is set before the call, because the question is asked and answered inside Delete.
    messages.Answer(IDNO);
    EXPECT_FALSE(host.Delete());
    EXPECT_FALSE(host.modified);
    messages.Answer(IDYES);
    EXPECT_TRUE(host.Delete());
    EXPECT_TRUE(host.modified);
    // Neither the delete on the empty list nor the one answered No leaves a trace here, so the
    // plug-in hears of a delete only after a Yes.
    EXPECT_EQ(directory.calls, QStringList({"add", "edit 0", "delete 0"}));
    // Three deletes but two questions: the first, on the empty list, asked nothing.
    EXPECT_EQ(messages.Texts(), QStringList(2, QStringLiteral("Вы уверены, что хотите удалить элемент справочника?")));
}

TEST(PluginDirectory, AReadOnlyWindowRefusesAddEditAndDelete)
{
    RecordingMessageService messages;
    ScopedMessageService scoped(messages);
    TCodesDirectory directory;
    // The row is added past the host, so an empty list cannot be what stops Delete. Clearing the
    // calls leaves only what the host passes on.
    directory.AddItem();
    directory.calls.clear();
    TPluginTestHost host(directory, true);
    EXPECT_FALSE(host.Add());
    EXPECT_FALSE(host.Edit());
    EXPECT_FALSE(host.Delete());
    EXPECT_TRUE(directory.calls.isEmpty());
    // One warning for each command and no question about deleting, since the refusal comes before
    // it.
    EXPECT_EQ(messages.Texts(), QStringList(3, QStringLiteral("У Вас нет прав для совершения этой операции.")));
}

} // namespace
