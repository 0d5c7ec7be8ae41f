// The crediting orders (35, 35/1, 35/2, 37) on a database that reached the
// current version before this build wrote their formats: the closing refresh
// gives their descriptors the orders' schema, loads the crediting print forms
// 160, 250 and 267 with their style sheets, and writes the exchange select of
// order 35/1 that its version step stored as a marker.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "core/data/StoredTextMarkers.h"
#include "updatelib/ClosingRefresh.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

namespace {

const char kDescriptors_CreditingFormatsRefreshTest[] = "187, 189, 259, 399, 422, 424, 518";

class CreditingFormatsRefreshTest : public ChainDatabaseTest
{
protected:
    QString Keys() const
    {
        return columnDirect(db(), QStringLiteral("select order_desc_id || ':' || coalesce(xml_schema_id::text, '-') "
                                                 "from order_descriptors where order_desc_id in (%1) order by 1")
                                      .arg(QLatin1String(kDescriptors_CreditingFormatsRefreshTest)))
            .join(QLatin1Char(','));
    }
    // Each crediting form's row: its form and style sheet as the resources hold them, or what differs.
    QStringList Forms() const
    {
        QStringList forms;
        const struct
        {
            int id;
            const char* form;
            const char* style;
        } rows[] = {{160, "ORDERS30_FORMS_v1", "ORDERS30_FORMS_CSS_v1"},
                    {250, "ORDERS30_FORMS_v2", "ORDERS30_FORMS_CSS_v2"},
                    {267, "ORDERS30_FORMS_v3", "ORDERS30_FORMS_CSS_v2"}};
        for (const auto& row : rows) {
            const QByteArray form = valueDirect(db(), QStringLiteral("select rpt_template from rpt_templates where "
                                                                     "print_form_id = %1")
                                                          .arg(row.id))
                                        .toByteArray();
            const QByteArray style = valueDirect(db(), QStringLiteral("select css_template from rpt_templates where "
                                                                      "print_form_id = %1")
                                                           .arg(row.id))
                                         .toByteArray();
            forms << QStringLiteral("%1:%2:%3")
                         .arg(row.id)
                         .arg(form == LoadResourceBytes(QStringLiteral("printforms/") + QLatin1String(row.form))
                                  ? QStringLiteral("form")
                                  : QStringLiteral("other form"))
                         .arg(style == LoadResourceBytes(QStringLiteral("printforms/") + QLatin1String(row.style))
                                  ? QStringLiteral("style")
                                  : QStringLiteral("other style"));
        }
        return forms;
    }
    QString Statement(const char* id) const
    {
        return valueDirect(db(), QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(QLatin1String(id)))
            .toString()
            .trimmed();
    }
};

TEST_F(CreditingFormatsRefreshTest, TheChainGivesTheDescriptorsTheSchemaTheFormsAndTheStatements)
{
    EXPECT_EQ(Keys(), QStringLiteral("187:1,189:1,259:1,399:1,422:1,424:1,518:1"));
    EXPECT_EQ(Forms(), (QStringList{QStringLiteral("160:form:style"), QStringLiteral("250:form:style"),
                                    QStringLiteral("267:form:style")}));
    EXPECT_TRUE(Statement("xml35_v7").startsWith(QStringLiteral("select o.doc_id as id"))) << Statement("xml35_v7").toStdString();
}

// An earlier database: the schema's row and the forms' rows empty, no keys,
// the marker of 35/1's select. The refresh gives all of them; a key of another schema is kept.
TEST_F(CreditingFormatsRefreshTest, AnEarlierDatabaseTakesThemAtTheRefresh)
{
    execDirect(db(), QStringLiteral("update xml_schemas set xml_schema = null where xml_schema_id = 1"));
    execDirect(db(), QStringLiteral("update order_descriptors set xml_schema_id = case order_desc_id when 259 then 2 end "
                                    "where order_desc_id in (%1)")
                         .arg(QLatin1String(kDescriptors_CreditingFormatsRefreshTest)));
    execDirect(db(), QStringLiteral("update rpt_templates set rpt_template = null, css_template = null where "
                                    "print_form_id in (160, 250, 267)"));
    execDirect(db(), QStringLiteral("update sqls set sql_str = '%1' where sql_id = 'xml35_v7'")
                         .arg(QLatin1String(kCatalogTextNotWritten)));
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(Keys(), QStringLiteral("187:1,189:1,259:2,399:1,422:1,424:1,518:1"));
    EXPECT_EQ(Forms(), (QStringList{QStringLiteral("160:form:style"), QStringLiteral("250:form:style"),
                                    QStringLiteral("267:form:style")}));
    EXPECT_TRUE(Statement("xml35_v7").startsWith(QStringLiteral("select o.doc_id as id"))) << Statement("xml35_v7").toStdString();
}

} // namespace
