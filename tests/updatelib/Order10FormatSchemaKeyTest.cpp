// The depository orders' schema and the transfer orders of format 6: the
// closing steps load the schema into its row and give it to the descriptors
// that the chain makes without one, also on a database that reached the
// current version before this build.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

class Order10FormatSchemaKeyTest : public ChainDatabaseTest
{
protected:
    QString Keys() const
    {
        return columnDirect(db(), QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') "
                                                 "from order_descriptors where order_desc_id in (179, 180, 181) "
                                                 "order by 1"))
            .join(QLatin1Char(','));
    }
    QByteArray StoredSchema() const
    {
        return valueDirect(db(), QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = 1")).toByteArray();
    }
};

TEST_F(Order10FormatSchemaKeyTest, TheChainLoadsTheSchemaAndGivesItToTheFormatsDescriptors)
{
    EXPECT_EQ(StoredSchema(), LoadResourceBytes(QStringLiteral("printforms/BASEXSD")));
    EXPECT_EQ(Keys(), QStringLiteral("179:1,180:1,181:1"));
}

// A database at the current version made before the schema was written: its
// row holds none and the descriptors have no key. One descriptor was given a
// schema of its own, which it keeps.
TEST_F(Order10FormatSchemaKeyTest, AnEarlierDatabaseTakesTheSchemaAndTheKeysAtTheRefresh)
{
    execDirect(db(), QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id = 1"));
    execDirect(db(), QStringLiteral("update order_descriptors set xml_schema_id = case order_desc_id when 180 then 2 end "
                                    "where order_desc_id in (179, 180, 181)"));
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(StoredSchema(), LoadResourceBytes(QStringLiteral("printforms/BASEXSD")));
    EXPECT_EQ(Keys(), QStringLiteral("179:1,180:2,181:1"));

    // A later refresh finds the schema as the program wrote it and leaves a key cleared since alone.
    execDirect(db(), QStringLiteral("update order_descriptors set xml_schema_id = null where order_desc_id = 181"));
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(Keys(), QStringLiteral("179:1,180:2,181:-"));
}

} // namespace
