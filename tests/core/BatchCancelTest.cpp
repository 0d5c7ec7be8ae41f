// Dropping the pending changes of a batch query.

#include "core/data/KVBBatchQuery.h"

#include "BatchFixture.h"

#include <gtest/gtest.h>

namespace {

using BatchCancel = BatchTables;

TEST_F(BatchCancel, EveryPendingChangeIsDroppedAndNothingIsWritten)
{
    auto details = Details();
    const auto set = [&](int id, const char* field, const QVariant& value) {
        details->Locate("id", id);
        details->Edit();
        details->FieldByName(QString::fromUtf8(field)).SetValue(value);
    };
    ChangeEachKind(*details);
    // A row still being edited goes as well.
    set(21, "note", QStringLiteral("правка"));
    ASSERT_EQ(Ids(*details), QStringLiteral("11,12,21,14"));

    details->CancelBatch();
    EXPECT_EQ(details->State(), dsBrowse);
    EXPECT_FALSE(details->HasPendingChanges());
    EXPECT_EQ(Ids(*details), QStringLiteral("11,12,13,21"));
    EXPECT_EQ(Ids(*details, "qty"), QStringLiteral("5,6,7,8"));
    EXPECT_EQ(Ids(*details, "note"), QStringLiteral("а,б,в,г"));
    EXPECT_EQ(details->FieldByName("id").AsInteger(), 21);

    // Rows changed afterwards are written as usual, from the values read.
    set(11, "qty", 50);
    details->Post();
    details->UpdateBatch(arAll);
    EXPECT_EQ(Column("select id || ':' || qty || ':' || note from details order by id"),
              QStringLiteral("11:50:а,12:6:б,13:7:в,21:8:г"));
}

} // namespace
