/*
 * Checks the item model that puts a record set into Qt views, both over a master set and over a
 * set nested in it. SetUp fills the master with the records a, b and c, and the tests then change
 * the set or the model and read the other side back. The nested set shows the lines of the
 * master's current record, so what its model returns depends on where the master's cursor stands.
 */
#include "xml/schema/MemDataSetModel.h"
#include "xml/schema/MemDataSet.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

class MemDataSetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        name = master.AddField(QStringLiteral("Name"), TMemFieldKind::Text, 1024);
        name->DisplayLabel = QStringLiteral("Наименование");
        lines = master.AddField(QStringLiteral("Lines"), TMemFieldKind::Nested)->NestedDataSet();
        qty = lines->AddField(QStringLiteral("Qty"), TMemFieldKind::Integer);
        // The index on Name is what makes a duplicate typed into a cell fail in the editing test.
        master.SetUniqueIndex(QStringLiteral("IDX"), QStringLiteral("Name"));
        for (const char* n : {"a", "b", "c"}) {
            master.Append();
            name->SetValue(QString::fromUtf8(n));
            master.Post();
        }
        // The master still stands on c after the loop, so this line belongs to c, while a and b
        // have none.
        lines->Append();
        qty->SetValue(7);
        lines->Post();
    }

    QStringList column(const TMemDataSetModel& model) const
    {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.data(model.index(row, 0)).toString();
        return values;
    }

    TMemDataSet master;
    TMemField* name = nullptr;
    TMemField* qty = nullptr;
    TMemDataSet* lines = nullptr;
};

TEST_F(MemDataSetModelTest, ShowsTheRecordsTheFilterLetsThroughWithoutNestedColumns)
{
    TMemDataSetModel model(&master);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    EXPECT_EQ(column(model), (QStringList{"a", "b", "c"}));
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    master.SetFilter(QStringLiteral("Name in ('a', 'c')"));
    master.SetFiltered(true);
    EXPECT_GT(resets, 0);
    EXPECT_EQ(column(model), (QStringList{"a", "c"}));
}

TEST_F(MemDataSetModelTest, EditingACellPostsItOrKeepsTheRefusal)
{
    TMemDataSetModel model(&master);
    master.First();
    // The master stands on row 0 while row 1 is edited, so the model has to find the record by the
    // index.
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("b2")));
    EXPECT_EQ(master.State(), TMemDataSetState::Browse);
    EXPECT_EQ(column(model), (QStringList{"a", "b2", "c"}));
    // Row 2 holds c, and a is taken by row 0, so the unique index refuses the value and the column
    // stays as it was.
    EXPECT_FALSE(model.setData(model.index(2, 0), QStringLiteral("a")));
    EXPECT_FALSE(model.LastError().isEmpty());
    EXPECT_EQ(column(model), (QStringList{"a", "b2", "c"}));
    name->ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(MemDataSetModelTest, ANestedModelFollowsItsMastersRecord)
{
    TMemDataSetModel model(lines);
    EXPECT_EQ(model.rowCount(), 1);
    master.First();
    EXPECT_EQ(model.rowCount(), 0);
    master.Last();
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 7);
    // A record being inserted shows as the last row.
    lines->Append();
    qty->SetValue(8);
    // One posted line and the one still being inserted make two rows, before any Post().
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toInt(), 8);
}

} // namespace
