// The registrars' exchange schemas in the database: the chain loads each
// format version's schema into its row, and a database that reached the
// current version before they were written takes them at the closing refresh.
#include "ChainTemplates.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/UpdateEngine.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

const struct
{
    int key;
    const char* resource;
} kSchemas[] = {
    {2, "PARTADXSD"},
    {5, "PARTADXSD_v1_1"},
    {3, "PARTADXSD_v1_2"},
    {6, "PARTADXSD_v2_0"},
    {7, "PARTADXSD_vFRD_07_01"},
    {12, "PARTADXSD_vFRD_11_01"},
    {16, "PARTADXSD_vFCDR_12_01"},
    {17, "PARTADXSD_vFCDR_12_02"},
    {18, "PARTADXSD_vFCDR_13_01"},
    {44, "PARTADXSD_vFCDR_2017_02"},
};

class RegistrarSchemasRefreshTest : public ChainDatabaseTest
{
protected:
    QVariant Value(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    // Each schema row against its resource: the rows that differ, by key.
    QStringList Differing()
    {
        QStringList keys;
        for (const auto& s : kSchemas) {
            const QByteArray stored =
                Value(QStringLiteral("select xml_schema from xml_schemas where xml_schema_id = %1").arg(s.key)).toByteArray();
            if (stored != LoadResourceBytes(QStringLiteral("printforms/") + QLatin1String(s.resource)))
                keys << QString::number(s.key);
        }
        return keys;
    }
};

TEST_F(RegistrarSchemasRefreshTest, TheChainLoadsEachVersionsSchema)
{
    EXPECT_EQ(Differing(), QStringList());
}

// A database at the current version made before the schemas were written:
// its rows hold none.
TEST_F(RegistrarSchemasRefreshTest, AnEarlierDatabaseTakesTheSchemasAtTheRefresh)
{
    Value(QStringLiteral("update xml_schemas set xml_schema = null "
                         "where xml_schema_id in (2, 3, 5, 6, 7, 12, 16, 17, 18, 44)"));
    ASSERT_EQ(Differing().size(), 10);
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(Differing(), QStringList());
}

} // namespace
