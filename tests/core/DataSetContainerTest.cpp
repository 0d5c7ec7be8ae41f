/*
 * Checks a container that treats a master and a detail dataset as one unit. The fixture opens both
 * as batch queries and links them by master_id and id; the tests then edit the datasets directly
 * and let the container delete, filter, write, back up or restore. What it does depends on the
 * master's current row, so tests locate that row first. Changes stay in the datasets until
 * UpdateBatch() writes both.
 */
#include "core/data/DataSetContainer.h"
#include "core/data/IndexList.h"
#include "core/data/KVBBatchQuery.h"

#include "BatchFixture.h"

#include <gtest/gtest.h>

namespace {

class Container : public BatchTables
{
protected:
    bool sharesDatabase() const override { return true; }
    void SetUp() override
    {
        BatchTables::SetUp();
        // A skip or fatal failure in the base SetUp() does not end this method, so it is tested
        // before the tables are opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        masters = Masters();
        details = Details();
        container.Initialize(masters.get(), details.get(), QStringLiteral("master_id"), QStringLiteral("id"));
    }
    // The fixture owns both datasets and the container gets plain pointers. Declared last, the
    // container is destroyed first.
    std::unique_ptr<TKVBBatchQuery> masters;
    std::unique_ptr<TKVBBatchQuery> details;
    TDataSetContainer container;
};

TEST_F(Container, DeleteRowTakesTheDetailsAndKeepsTheDetailFilter)
{
    // The text is set but not switched on. Row 11 has qty 5 and fails it, so a delete that obeyed
    // the text would leave that row behind.
    details->SetFilter(QStringLiteral("qty > 5"));
    masters->Locate("id", 1);
    container.DeleteRow();
    EXPECT_FALSE(details->Filtered());
    EXPECT_EQ(details->Filter(), QStringLiteral("qty > 5"));
    EXPECT_EQ(Ids(*details), QStringLiteral("21"));
    EXPECT_EQ(Ids(*masters), QStringLiteral("2"));

    // Written: the details' deletions go first, else the master could not go.
    container.UpdateBatch();
    EXPECT_EQ(Column("select id from masters"), QStringLiteral("2"));
    EXPECT_EQ(Column("select id from details"), QStringLiteral("21"));
    EXPECT_FALSE(HasPendingUpdates({masters.get(), details.get()}));
    EXPECT_EQ(details->FilterGroup(), fgPendingRecords);
}

TEST_F(Container, DetailFilteredFollowsTheMasterRow)
{
    masters->Locate("id", 2);
    container.SetDetailFiltred(true);
    EXPECT_TRUE(container.DetailFiltred());
    EXPECT_EQ(details->Filter(), QStringLiteral("master_id = 2"));
    EXPECT_EQ(Ids(*details), QStringLiteral("21"));
    container.SetDetailFiltred(false);
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));

    // Without a master row nothing changes.
    auto empty = OpenBatch(QStringLiteral("select * from masters where id < 0"));
    TDataSetContainer other;
    other.Initialize(empty.get(), details.get(), QStringLiteral("master_id"), QStringLiteral("id"));
    details->SetFilter(QStringLiteral("qty = 8"));
    details->SetFiltered(true);
    // Both directions are tried: false must not lift the foreign filter, and true must not replace
    // its text.
    other.SetDetailFiltred(false);
    other.SetDetailFiltred(true);
    EXPECT_TRUE(details->Filtered());
    EXPECT_EQ(details->Filter(), QStringLiteral("qty = 8"));

    // Nor does deleting the row of a master that has none: the details all stay.
    details->SetFiltered(false);
    other.DeleteRow();
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));
    EXPECT_FALSE(HasPendingUpdates({details.get()}));
}

TEST_F(Container, AFailedWriteLeavesEverythingAsItWas)
{
    masters->Locate("id", 2);
    masters->Edit();
    masters->FieldByName("name").SetValue(QStringLiteral("Новое"));
    masters->Post();
    details->Locate("id", 11);
    details->Delete();
    details->Append();
    // The second row with id 12 is what makes the write fail; the rename and the deletion of 11
    // would be accepted on their own.
    details->FieldByName("id").SetValue(12); // taken
    details->FieldByName("master_id").SetValue(2);
    details->Post();
    EXPECT_THROW(container.UpdateBatch(), ESqlError);
    // The database keeps none of the changes, not even the valid ones, while the datasets still
    // hold them as pending.
    EXPECT_EQ(Column("select id from details order by id"), QStringLiteral("11,12,13,21"));
    EXPECT_EQ(Scalar("select name from masters where id = 2").toString(), QStringLiteral("Второй"));
    EXPECT_TRUE(HasPendingUpdates({masters.get()}));
    details->SetFiltered(false);
    EXPECT_EQ(Ids(*details), QStringLiteral("12,13,21,12"));
}

TEST_F(Container, BackupAndRestore)
{
    masters->Locate("id", 1);
    const QVariant saved = container.Backup();
    masters->Edit();
    masters->FieldByName("name").SetValue(QStringLiteral("другое"));
    masters->Post();
    container.DeleteRow();
    masters->Append();
    // The new row gets only its id, so the name and the three details can come back only from the
    // backup.
    masters->FieldByName("id").SetValue(1);
    masters->Post();
    container.Restore(saved);
    masters->Post();
    EXPECT_EQ(masters->FieldByName("name").AsString(), QStringLiteral("Первый"));
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));
}

} // namespace
