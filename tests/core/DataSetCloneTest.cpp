/*
 * Checks a clone: a read-only second cursor over another dataset's rows, with a position and an
 * index of its own. The tests change the original through edits, inserts, deletes, filters or
 * closing, and then look at what the clone shows. By default a clone follows the original at once
 * and respects its filter; TCloneRows::Held widens it to filtered-out rows, and
 * TCloneFollow::OnSync delays changes until Sync() is called. The first test uses a batch query,
 * the others in-memory data.
 */
#include "core/data/DataSetClone.h"
#include "core/data/KVBBatchQuery.h"

#include "BatchFixture.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

class CloneOfBatch : public BatchTables
{
protected:
    bool sharesDatabase() const override { return true; }
};

TEST_F(CloneOfBatch, SeesThePendingInsertAndLocatesWithoutMovingTheOriginal)
{
    auto details = Details();
    // The insert starts from row 12, and that is the row the original returns to when the insert
    // is cancelled at the end.
    details->Locate("id", 12);
    details->Append();
    details->FieldByName("id").SetValue(14);
    details->FieldByName("master_id").SetValue(1);
    details->FieldByName("note").SetValue(QStringLiteral("Ёлка"));
    const TBookmark inserted = details->GetBookmark();

    TDataSetClone clone(*details);
    // Row 14 comes after 21: the clone keeps the original's row order and does not sort by id.
    EXPECT_EQ(Ids(clone), QStringLiteral("11,12,13,21,14"));

    // Case-insensitive, Cyrillic included, on two key fields.
    struct Case
    {
        // Values pair with the names in "master_id;note" by position, and both must match on the
        // same row. Master 2 exists and so does the note "б", but on different rows, so the third
        // case finds nothing.
        QVariantList key;
        bool found;
        QString id;
    };
    const Case cases[] = {
        {{1, QStringLiteral("ёЛКА")}, true, QStringLiteral("14")},
        {{1, QStringLiteral("Б")}, true, QStringLiteral("12")},
        {{2, QStringLiteral("Б")}, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.value(1).toString().toStdString());
        clone.First();
        EXPECT_EQ(clone.Locate("master_id;note", c.key, loCaseInsensitive), c.found);
        if (c.found) {
            EXPECT_EQ(clone.FieldByName("id").AsString(), c.id);
        }
    }
    clone.Locate("id", 14);
    EXPECT_EQ(clone.GetBookmark(), inserted);
    // Last() sets Eof at once, without a further Next(). It also moves the clone away, so the
    // checks below show that the original did not move with it.
    clone.Last();
    EXPECT_TRUE(clone.Eof());

    // The original is still inserting that row, its values unposted.
    EXPECT_EQ(details->State(), dsInsert);
    EXPECT_EQ(details->GetBookmark(), inserted);
    EXPECT_EQ(details->FieldByName("note").AsString(), QStringLiteral("Ёлка"));

    // A value typed afterwards reaches the clone; cancelling the insert takes the row away.
    details->FieldByName("note").SetValue(QStringLiteral("Ель"));
    ASSERT_TRUE(clone.Locate("id", 14));
    EXPECT_EQ(clone.FieldByName("note").AsString(), QStringLiteral("Ель"));
    details->Cancel();
    EXPECT_EQ(Ids(clone), QStringLiteral("11,12,13,21"));
    EXPECT_EQ(details->FieldByName("id").AsInteger(), 12);
}

TEST(DataSetClone, FollowsTheOriginalAndKeepsItsOwnRow)
{
    MemDataSet data(QStringList{"code", "name"}, {{"A", "один"}, {"B", "два"}, {"C", "три"}});
    TDataSetClone clone(data);
    // The two cursors stand on different rows, C here and A in the original, so a position shared
    // by mistake would show.
    ASSERT_TRUE(clone.Locate("code", "C"));
    data.Locate("code", "A");

    // Changes made while the original's controls are disabled are seen too.
    data.DisableControls();
    data.Edit();
    data.FieldByName("name").SetValue("первый");
    data.Post();
    data.Locate("code", "B");
    // Deleting B moves C from third place to second. The clone has to stay on the row itself, not
    // on its number.
    data.Delete();
    EXPECT_EQ(clone.RecordCount(), 2);
    EXPECT_EQ(clone.FieldByName("code").AsString(), "C");
    ASSERT_TRUE(clone.Locate("code", "a", loCaseInsensitive));
    EXPECT_EQ(clone.FieldByName("name").AsString(), "первый");
    data.EnableControls();
    EXPECT_EQ(clone.FieldByName("code").AsString(), "A");

    // A clone only reads; changes have to go through the original.
    EXPECT_THROW(clone.Edit(), EDatabaseError);
    data.Close();
    // Closing the original empties the clone without an exception, and reopening fills it again
    // with no call on the clone. The in-memory data starts over from its first rows, so the
    // deleted B is back and the count is 3.
    EXPECT_TRUE(clone.IsEmpty());
    data.Open();
    EXPECT_EQ(clone.RecordCount(), 3);
}

TEST(DataSetClone, OfEveryHeldRowSeesWhatTheFilterHidesAndThePendingEdit)
{
    MemDataSet data(QStringList{"master", "name"}, {{"1", "один"}, {"2", "два"}, {"1", "три"}});
    data.SetFilter(QStringLiteral("master = 1"));
    data.SetFiltered(true);
    TDataSetClone shown(data);
    TDataSetClone held(data, TCloneRows::Held);
    // Reads through the cursor and leaves the set it is given at its end, so a position that
    // matters has to be set again afterwards.
    const auto names = [](TDataSet& set) {
        QStringList all;
        for (set.First(); !set.Eof(); set.Next())
            all << set.FieldByName("name").AsString();
        return all.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(shown), QStringLiteral("один,три"));
    EXPECT_EQ(names(held), QStringLiteral("один,два,три"));

    // A row moved under another master stays held.
    data.Last();
    // Under the filter the last row is "три". Its new name is visible in the held clone before
    // Post().
    data.Edit();
    data.FieldByName("name").SetValue(QStringLiteral("третий"));
    EXPECT_EQ(names(held), QStringLiteral("один,два,третий"));
    data.FieldByName("master").SetValue(QStringLiteral("2"));
    data.Post();
    // Switching the filter off and on applies it anew to the moved row, which now has master 2 and
    // drops out of the filtered clone.
    data.SetFiltered(false);
    data.SetFiltered(true);
    EXPECT_EQ(names(shown), QStringLiteral("один"));
    EXPECT_EQ(names(held), QStringLiteral("один,два,третий"));
    // Its bookmarks are the original's, so a row found here can be edited there.
    ASSERT_TRUE(held.Locate("name", QStringLiteral("два")));
    // The filter is lifted first because "два" belongs to master 2 and would be hidden in the
    // original.
    data.SetFiltered(false);
    data.GotoBookmark(held.GetBookmark());
    EXPECT_EQ(data.FieldByName("name").AsString(), QStringLiteral("два"));
    // A row still being inserted is not held yet.
    data.Append();
    data.FieldByName("name").SetValue(QStringLiteral("новый"));
    // This differs from the default clone in the first test, which shows a row while it is still
    // being inserted.
    EXPECT_EQ(held.RecordCount(), 3);
    data.Post();
    EXPECT_EQ(names(held), QStringLiteral("один,два,третий,новый"));
}

TEST(DataSetClone, FollowingOnSyncReadsTheRowsOnlyWhenAsked)
{
    MemDataSet data(QStringList{"code"}, {{"A"}, {"B"}});
    TDataSetClone clone(data, TCloneRows::Held, TCloneFollow::OnSync);
    ASSERT_TRUE(clone.Locate("code", "B"));
    data.Append();
    data.FieldByName("code").SetValue("C");
    data.Post();
    data.First();
    data.Delete();
    // The count is 2 before Sync() (A, B) and also after it (B, C), so it is the code of the last
    // row that proves the rows were read again.
    EXPECT_EQ(clone.RecordCount(), 2);
    EXPECT_EQ(clone.Sync().RecordCount(), 2);
    // The clone stays on B, although B moves from second place to first.
    EXPECT_EQ(clone.FieldByName("code").AsString(), "B");
    clone.Last();
    EXPECT_EQ(clone.FieldByName("code").AsString(), "C");
    // Sync() returns the clone itself, so a read can be chained to it.
    EXPECT_EQ(&clone.Sync(), &clone);
}

TEST(DataSetClone, AnIndexOfItsOwnOrdersTheRowsAndFollowsChanges)
{
    std::vector<TFieldDef> defs(3);
    defs[0].name = QStringLiteral("code");
    defs[0].type = ftString;
    defs[0].size = 20;
    defs[1].name = QStringLiteral("quantity");
    defs[1].type = ftBCD;
    defs[1].size = 2;
    defs[1].precision = 20;
    defs[2].name = QStringLiteral("id");
    defs[2].type = ftInteger;
    MemDataSet data(defs, {{"B", "9", 1},
                           {"A", "10", 2},
                           {QVariant(), "1", 3},
                           {"A", "9.5", 4},
                           {"a", "9.5", 5},
                           {"A", "9.5", 6},
                           {"A", QVariant(), 7}});
    // The filter leaves only id 1 visible in the original; the held clone still has to order all
    // seven rows.
    data.SetFilter(QStringLiteral("code = 'B'"));
    data.SetFiltered(true);
    TDataSetClone clone(data, TCloneRows::Held);
    ASSERT_TRUE(clone.Locate("id", 5));
    clone.SetIndex(QStringLiteral("byCode"), QStringLiteral("code; quantity"));
    EXPECT_EQ(clone.IndexName(), QStringLiteral("byCode"));
    // NULL first, decimals by value (not "10" before "9"), texts by their
    // characters, equal keys in the original's order; the current row stays.
    const auto ids = [](TDataSet& set) {
        QStringList all;
        // ValueAt() reads by row number without moving the cursor, so the current row can still be
        // checked after the list is built.
        for (int row = 0; row < set.RecordCount(); ++row)
            all << set.ValueAt(row, 2).toString();
        return all.join(QLatin1Char(','));
    };
    // Id 3 has no code and comes first. Among the "A" rows, 7 has no quantity, 4 and 6 tie at 9.5
    // and 2 has 10. Then comes "B" (1), and "a" (5) is last because lower-case letters sort after
    // upper-case ones.
    EXPECT_EQ(ids(clone), QStringLiteral("3,7,4,6,2,1,5"));
    EXPECT_EQ(clone.FieldByName("id").AsInteger(), 5);

    // A changed key moves its row.
    data.SetFiltered(false);
    // Id 2 has code "A", so it could not be located before the filter was lifted. With 0.5 it
    // moves in front of the 9.5 rows but stays behind the null quantity.
    ASSERT_TRUE(data.Locate("id", 2));
    data.Edit();
    data.FieldByName("quantity").SetValue(QStringLiteral("0.5"));
    data.Post();
    EXPECT_EQ(ids(clone), QStringLiteral("3,7,2,4,6,1,5"));

    // An unknown field refuses the whole index, and the previous one stays in force.
    EXPECT_THROW(clone.SetIndex(QStringLiteral("bad"), QStringLiteral("code;nothing")), EDatabaseError);
    EXPECT_EQ(clone.IndexName(), QStringLiteral("byCode"));
}

TEST(DataSetClone, OfAClosedOrDestroyedDataSet)
{
    auto data = std::make_unique<MemDataSet>(QStringList{"code"}, std::vector<QVector<QVariant>>{{"A"}});
    data->Close();
    EXPECT_THROW(TDataSetClone{*data}, EDatabaseError);
    data->Open();
    TDataSetClone clone(*data);
    // The clone outlives its original here: it has to turn inactive and report a null source, not
    // keep a pointer to the destroyed dataset.
    data.reset();
    EXPECT_FALSE(clone.Active());
    EXPECT_EQ(clone.Source(), nullptr);
}

} // namespace
