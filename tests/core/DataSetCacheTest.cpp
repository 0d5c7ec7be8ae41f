/*
 * Checks a cache that copies a dataset's rows, finds them by key text and can put them back. The
 * first two tests use an in-memory dataset for lookups and error texts. The fixture tests fill the
 * cache from a batch query on the details table, then change, filter or lock that query and call
 * RestoreFromCache(). FillCache() has to come first, because both lookup and restore work from the
 * rows it took.
 */
#include "core/data/DataSetCache.h"
#include "core/data/KVBBatchQuery.h"

#include "BatchFixture.h"
#include "ErrorOf.h"
#include "MemDataSet.h"

#include <gtest/gtest.h>

namespace {

TEST(DataSetCache, KeysInAnyOrderFindTheirRow)
{
    MemDataSet ds({"A", "B", "C"}, {{"1", "x", "first"}, {"1", "y", "second"}, {"2", "x", "third"}});
    // The position is set before the fill, so the check after it shows that FillCache() leaves the
    // cursor where it was.
    ds.SetRecNo(2);
    TDataSetCache cache;
    // Keys named in another order than the fields come: each is found on its own.
    cache.FillCache(&ds, QStringList{"b", "A"});
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(cache.RowCount(), 3);
    struct Case
    {
        // Key values follow the order of the names given to FillCache(): {"y", "1"} means B = y
        // and A = 1, the row "second". Field names match in either case but key values do not, so
        // "X" finds nothing and gives an empty text, not an exception.
        QStringList keys;
        QString value;
    } cases[] = {{{"y", "1"}, "second"}, {{"x", "2"}, "third"}, {{"X", "2"}, ""}, {{"z", "9"}, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(cache.GetValue(c.keys, "c"), c.value) << c.keys.join(',').toStdString();
}

TEST(DataSetCache, ErrorsNameTheirCause)
{
    MemDataSet ds(QStringList{"ENCUM_ID", "NAME"}, {{"5", "a"}});
    TDataSetCache cache;
    EXPECT_EQ(ErrorOf<EDataSetCacheException>([&] { cache.FillCache(&ds, QStringList{"ENCUM_ID", "NOPE"}); }),
              QStringLiteral("Не найдено ключевое поле \"NOPE\""));
    // The cache is filled again after the refused attempt, so a failed fill must leave it usable.
    cache.FillCache(&ds, QStringLiteral("encum_id"));
    EXPECT_EQ(cache.GetValue(QStringLiteral("5"), QStringLiteral("name")), QStringLiteral("a"));
    // Two values against one key field raise an error; the surplus value is not ignored.
    EXPECT_EQ(ErrorOf<EDataSetCacheException>([&] { cache.GetValue(QStringList{"5", "a"}, "NAME"); }),
              QStringLiteral("Различные размеры массивов имён и значений"));
    EXPECT_THROW(cache.GetValue(QStringLiteral("5"), QStringLiteral("NOPE")), EDataSetCacheException);
}

class DataSetCacheRestore : public BatchTables
{
protected:
    bool sharesDatabase() const override { return true; }
};

TEST_F(DataSetCacheRestore, RestoreKeepsCacheOrderAlsoWhenFiltered)
{
    auto details = Details();
    TDataSetCache cache;
    cache.FillCache(details.get(), QStringLiteral("id"));

    // One change of each kind follows the fill: row 12 is edited, row 11 deleted and row 40 added.
    details->Locate("id", 12);
    details->Edit();
    details->FieldByName("qty").SetValue(99);
    details->FieldByName("note").Clear();
    details->Post();
    details->Locate("id", 11);
    details->Delete();
    details->Append();
    details->FieldByName("id").SetValue(40);
    details->FieldByName("master_id").SetValue(2);
    details->Post();
    // This hides rows 11 to 13, so the restore has to reach rows the filter does not show and
    // still leave the filter on.
    details->SetFilter(QStringLiteral("master_id = 2"));
    details->SetFiltered(true);

    cache.RestoreFromCache();
    EXPECT_TRUE(details->Filtered());
    EXPECT_EQ(Ids(*details), QStringLiteral("21"));
    details->SetFiltered(false);
    // Row 11 is back in first place although it had to be created again, and row 40 is gone.
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));
    details->Locate("id", 12);
    EXPECT_EQ(details->FieldByName("qty").AsInteger(), 6);
    EXPECT_EQ(details->FieldByName("note").AsString(), QStringLiteral("б"));
}

TEST_F(DataSetCacheRestore, ACacheFilledWhileFilteredKeepsTheHiddenRows)
{
    auto details = Details();
    details->SetFilter(QStringLiteral("master_id = 1"));
    details->SetFiltered(true);
    details->Locate("id", 12);
    TDataSetCache cache;
    cache.FillCache(details.get(), QStringLiteral("id"));
    // The filter shows three rows, yet the cache holds all four; otherwise the restore would lose
    // row 21.
    EXPECT_EQ(cache.RowCount(), 4);
    EXPECT_EQ(details->FieldByName("id").AsInteger(), 12);
    EXPECT_EQ(cache.GetValue(QStringLiteral("21"), QStringLiteral("note")), QStringLiteral("г"));

    cache.RestoreFromCache();
    details->SetFiltered(false);
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));
    // Writing the batch after a restore must leave the table with the same four rows, none doubled
    // or missing.
    details->UpdateBatch();
    EXPECT_EQ(Column("select id || ':' || master_id || ':' || qty || ':' || note from details order by id"),
              QStringLiteral("11:1:5:а,12:1:6:б,13:1:7:в,21:2:8:г"));
}

TEST_F(DataSetCacheRestore, NullsComeBackAsNulls)
{
    Exec("update details set qty = null, note = null where id = 13");
    auto details = Details();
    TDataSetCache cache;
    cache.FillCache(details.get(), QStringLiteral("id"));
    cache.RestoreFromCache();
    details->Locate("id", 13);
    EXPECT_TRUE(details->FieldByName("qty").IsNull());
    EXPECT_TRUE(details->FieldByName("note").IsNull());

    // A read-only source is left alone.
    details->SetLockType(ltReadOnly);
    cache.RestoreFromCache();
    EXPECT_EQ(details->RecordCount(), 4);
}

} // namespace
