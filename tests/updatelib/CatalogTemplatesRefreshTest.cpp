// The closing step's templates of the converters' documents on a database
// already at the program's version: the catalog's text goes only where the
// row still holds the marker of a text not written; a text the database
// carries otherwise stays.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/ClosingSteps.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

class CatalogTemplatesRefreshTest : public ChainDatabaseTest
{
protected:
    // The base makes the database and may skip or fail the test. In that case the sink is left as
    // it was, and the test body does not run.
    void SetUp() override
    {
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The protocol lines are dropped, as this test judges the refresh by the stored templates
        // alone.
        SetUpdateProtocolSink([](const QString&) {});
    }
    void TearDown() override
    {
        SetUpdateProtocolSink({});
        ChainDatabaseTest::TearDown();
    }

    // The shared tail of the selects on one template row. It starts with a space, so it can follow
    // directly after the select list.
    static QString where(const char* name)
    {
        return QStringLiteral(" from xml_templates where xml_template_name = '%1' and xml_template_version = 1")
            .arg(QLatin1String(name));
    }
};

const char* const kTemplates[] = {"INSTRUCTION_TO_DELIVER_V02", "FREE_FORMAT_MESSAGE_V02", "TRANZIT_DOC_AGR_SELL"};

// Every case runs on the database the case before it left, so the rows are set anew for each one.
// With digests kept, a foreign text stays because it differs from what the program stored. With
// them deleted, a text the program cannot recognise stays as well, and the marker gives way either
// way.
TEST_F(CatalogTemplatesRefreshTest, TheConvertersWordGoesOverAStoredMarkerOnly)
{
    struct Case
    {
        const char* stored;
        bool digestsForgotten; // a database from before the program kept what it wrote
        const char* after;
    };
    const Case cases[] = {
        {"@NOT_WRITTEN_YET@", false, "doc_unloader"},
        {"doc_unloader", false, "doc_unloader"},
        {"<template>свой</template>", false, "<template>свой</template>"},
        {"<template>прежний</template>", true, "<template>прежний</template>"},
        {"@NOT_WRITTEN_YET@", true, "doc_unloader"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        for (const char* name : kTemplates) {
            // Exactly one row must exist, or the update below would change nothing and the final
            // comparison would say nothing about the refresh.
            ASSERT_EQ(valueDirect(db(), QStringLiteral("select count(*)") + where(name)).toInt(), 1) << name;
            execDirect(db(), QStringLiteral("update xml_templates set xml_template = '%1'").arg(QString::fromUtf8(c.stored)) +
                                 QStringLiteral(" where xml_template_name = '%1' and xml_template_version = 1")
                                     .arg(QLatin1String(name)));
        }
        // Deleted after the rows are set and for the whole kind, so the refresh has no digest for
        // any template, not just for these three.
        if (c.digestsForgotten)
            execDirect(db(), QStringLiteral("delete from zelt_stored_texts where kind = 'xml_templates.xml_template'"));
        RecordingMessageService messages;
        const ScopedMessageService service(messages);
        ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps())) << messages.Texts().join(QLatin1Char('\n')).toStdString();
        for (const char* name : kTemplates)
            EXPECT_EQ(valueDirect(db(), QStringLiteral("select xml_template") + where(name)).toString(),
                      QString::fromUtf8(c.after))
                << name;
    }
}

} // namespace
