#include "documents/iso/ISONotificationManager.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

const IISONotificationManager& Registry()
{
    return TISONotificationManager::GetInstance();
}

} // namespace

TEST(IsoNotificationRegistryTest, HoldsTheFiveFormatSetsWithTheLastOneCurrent)
{
    const std::pair<int, const char*> schemas[] = {{19, "1.0"}, {20, "2.0"}, {22, "3.0"}, {23, "4.0"}, {24, "5.0"}};
    for (const auto& [id, version] : schemas) {
        const IISOSchemaDescriptor* s = Registry().GetSchemaByID(id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(s->GetVersion(), QLatin1String(version)) << id;
    }
    EXPECT_EQ(Registry().GetSchemaByID(21), nullptr);
    ASSERT_NE(Registry().GetCurrentSchema(), nullptr);
    EXPECT_EQ(Registry().GetCurrentSchema()->GetID(), 24);
}

TEST(IsoNotificationRegistryTest, TypesCarryTheirDescriptorKindCategoryAndVersions)
{
    struct Case
    {
        const char* id;
        int descriptor;
        int documentType;
        const char* category;
        int schema;
        int docVersion;
        int printForm;
    };
    const Case cases[] = {
        {"2SEEV012", 167, 2, "edoMeetingNotifications", 24, 173, 212},
        {"2SEMT014", 254, 2, "edoCorpActionNotifications", 23, 99, 199},
        {"CA041", 163, 1, "edoVotingInstructions", 19, 187, 54},
        {"CA331", 212, 1, "kvbCorpActionInstructions", 20, 176, 151},
        {"SM131", 251, 1, "kvbCorpActionInstructions", 24, 289, 240},
    };
    for (const Case& c : cases) {
        const IISONotificationType* t = Registry().GetTypeByID(QLatin1String(c.id));
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->GetDescriptor(), c.descriptor) << c.id;
        EXPECT_EQ(t->GetDocumentType(), c.documentType) << c.id;
        EXPECT_EQ(t->GetCategoryID(), QLatin1String(c.category)) << c.id;
        const IISOMessageVersion* v = t->GetVersionBySchemaID(c.schema);
        ASSERT_NE(v, nullptr) << c.id;
        EXPECT_EQ(v->GetID(), c.docVersion) << c.id;
        EXPECT_EQ(v->GetXSLTemplateID(), c.printForm) << c.id;
        EXPECT_EQ(v->GetSchema()->GetID(), c.schema) << c.id;
    }
    // A type without a version for an older format set answers none for it.
    EXPECT_EQ(Registry().GetTypeByID(QStringLiteral("CA044"))->GetVersionBySchemaID(22), nullptr);
}

TEST(IsoNotificationRegistryTest, EveryTypeIsUniqueAndWrittenInTheCurrentFormatSet)
{
    const QList<const IISONotificationType*> types = Registry().GetTypes();
    ASSERT_EQ(types.size(), 35);
    EXPECT_EQ(types.first()->GetID(), QStringLiteral("2SEEV012"));
    EXPECT_EQ(types.last()->GetID(), QStringLiteral("SM131"));
    QSet<QString> ids;
    for (const IISONotificationType* t : types) {
        EXPECT_FALSE(ids.contains(t->GetID())) << t->GetID().toStdString();
        ids.insert(t->GetID());
        EXPECT_NE(t->GetVersionBySchemaID(24), nullptr) << t->GetID().toStdString();
    }
}

TEST(IsoNotificationRegistryTest, FindsTypesByTheirExactCode)
{
    EXPECT_TRUE(TISONotificationManager::Supported(QStringLiteral("ND004")));
    EXPECT_FALSE(TISONotificationManager::Supported(QStringLiteral("nd004")));
    EXPECT_FALSE(TISONotificationManager::Supported(QStringLiteral("65/2")));
}
