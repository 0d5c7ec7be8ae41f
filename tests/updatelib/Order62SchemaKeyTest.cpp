// The owner lists of order 62: the chain makes their descriptors (146, 501
// and 503 for the versions 1.0, 2 and 3) without a schema; the closing steps
// give them the depository orders' schema, which describes their file, also
// on a database that reached the current version before this build.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

class Order62SchemaKeyTest : public ChainDatabaseTest
{
protected:
    QString Keys() const
    {
        return columnDirect(db(), QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') "
                                                 "from order_descriptors where order_desc_id in (146, 501, 503) "
                                                 "order by 1"))
            .join(QLatin1Char(','));
    }
};

TEST_F(Order62SchemaKeyTest, TheChainGivesTheOwnerListsDescriptorsTheOrdersSchema)
{
    EXPECT_EQ(Keys(), QStringLiteral("146:1,501:1,503:1"));
    const QByteArray schema =
        valueDirect(db(), QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = 1")).toByteArray();
    EXPECT_TRUE(schema.contains("<xs:element name=\"REGISTER_OF_SHAREHOLDERS\">"));
}

// A database at the current version made before the schema described the
// owner lists: its descriptors name no schema. The refresh that writes the
// schema gives them the key; one given a schema of its own keeps it.
TEST_F(Order62SchemaKeyTest, AnEarlierDatabaseTakesTheKeysAtTheRefresh)
{
    execDirect(db(), QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id = 1"));
    execDirect(db(), QStringLiteral("update order_descriptors set xml_schema_id = case order_desc_id when 501 then 2 end "
                                    "where order_desc_id in (146, 501, 503)"));
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(Keys(), QStringLiteral("146:1,501:2,503:1"));
}

} // namespace
