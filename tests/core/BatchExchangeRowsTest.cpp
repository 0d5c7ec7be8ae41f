// Two shown rows of a batch query change places: each keeps its values, its
// key and its pending change, the current row stays on its row, the filter's
// hidden rows are left where they are, and a place outside the rows is refused.
#include "BatchFixture.h"

#include "core/data/DataSet.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

using BatchExchangeRows = BatchTables;

TEST_F(BatchExchangeRows, RowsChangePlacesWithTheirPendingChanges)
{
    auto details = Details();
    details->Locate("id", 12);
    details->Edit();
    details->FieldByName("qty").SetValue(60);
    details->Post();
    details->Locate("id", 13);
    details->ExchangeRows(1, 2); // rows 12 and 13
    EXPECT_EQ(Ids(*details), "11,13,12,21");
    EXPECT_EQ(details->FieldByName("id").AsInteger(), 13) << "the current row follows its row";
    EXPECT_EQ(details->RecNo(), 2);
    details->UpdateBatch();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select string_agg(id || ':' || qty, ',' order by id) from details")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "11:5,12:60,13:7,21:8");

    // Under a filter the shown rows change places; the hidden one stays between them.
    details->SetFilter(QStringLiteral("master_id = 1"));
    details->SetFiltered(true);
    EXPECT_EQ(Ids(*details), "11,13,12");
    details->ExchangeRows(0, 2);
    EXPECT_EQ(Ids(*details), "12,13,11");
    details->SetFiltered(false);
    EXPECT_EQ(Ids(*details), "12,13,11,21");

    EXPECT_THROW(details->ExchangeRows(0, 4), EDatabaseError);
    EXPECT_THROW(details->ExchangeRows(-1, 0), EDatabaseError);
    EXPECT_EQ(Ids(*details), "12,13,11,21");
}

} // namespace
