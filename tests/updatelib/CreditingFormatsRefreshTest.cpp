// The crediting orders (35, 35/1, 35/2, 37) on a database that reached the
// current version before this build wrote their formats: the closing refresh
// gives their descriptors the orders' schema, loads the crediting print forms
// 160, 250 and 267 with their style sheets, and writes the exchange select of
// order 35/1 that its version step stored as a marker; the earlier formats take
// their print data and the orders 35 and 36 of pages 35_4 and 35_5 the schema.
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

// An earlier database without the earlier formats' print data, their print
// statements and templates, their forms' texts and the schema of the orders 35
// and 36 of pages 35_4 and 35_5: the refresh makes the statements and
// templates from the catalogs and binds them; a descriptor given print data of
// its own keeps it.
TEST_F(CreditingFormatsRefreshTest, TheEarlierFormatsTakeTheirPrintDataAndSchemaAtTheRefresh)
{
    const QString printData = QStringLiteral(
        "select string_agg(od.order_desc_id || ':' || coalesce(t.xml_template_name || ' ' || t.xml_version, '-') || ':' "
        "|| coalesce((select string_agg(sd.sql_id, ',') from sql_descriptors sd where sd.order_desc_id = "
        "od.order_desc_id and sd.sql_type = 'X_P'), '-') || ':' || coalesce(od.xml_schema_id::text, '-'), ' ' order by "
        "od.order_desc_id) from order_descriptors od left join xml_templates t on t.xml_template_id = "
        "od.xml_print_template_id where od.order_desc_id in (77, 80, 81, 133, 136, 150)");
    const QString expected = QStringLiteral("77:MF035_PRINT 1:print35_v1:1 80:MF036_PRINT 1:print36_v1:1 "
                                            "81:MF036_2_PRINT 1:print36_v1:1 133:MF035_PRINT 3:print35_v3:1 "
                                            "136:MF036_PRINT 2:print36_v2:1 150:MF035_PRINT 5:print35_v3:1");
    EXPECT_EQ(valueDirect(db(), printData).toString(), expected);

    execDirect(db(), QStringLiteral(
                         "update order_descriptors set xml_print_template_id = null where "
                         "order_desc_id in (77, 81, 133, 136, 150); "
                         "update order_descriptors set xml_schema_id = null where order_desc_id in (133, 136, 150); "
                         "update order_descriptors set xml_print_template_id = (select xml_template_id from "
                         "xml_templates where xml_template_name = 'MF036' and xml_version = '2') where order_desc_id = 80; "
                         "delete from sql_descriptors where sql_type = 'X_P' and order_desc_id in (77, 81, 133, 136, 150); "
                         "delete from sqls where sql_id in ('print35_v1', 'print35_v3', 'print36_v1', 'print36_v2'); "
                         "delete from zelt_stored_texts where record_key like 'print3%' or record_key like 'mf03%_print:%'; "
                         "update order_descriptors set xml_print_template_id = null where xml_print_template_id in "
                         "(select xml_template_id from xml_templates where xml_template_name like 'MF03%\\_PRINT'); "
                         "delete from xml_templates where xml_template_name like 'MF03%\\_PRINT'; "
                         // The forms and the schema as a database before them held them: no text.
                         "update rpt_templates set rpt_template = null, css_template = null where print_form_id in "
                         "(21, 22, 40, 50, 51, 63); update xml_schemas set xml_schema = null where xml_schema_id = 1"));
    RecordingMessageService messages;
    const ScopedMessageService service(messages);
    ASSERT_TRUE(RunClosingRefresh(db(), DefaultClosingSteps()));
    EXPECT_EQ(valueDirect(db(), printData).toString(),
              QString(expected).replace(QStringLiteral("80:MF036_PRINT 1:print36_v1"), QStringLiteral("80:MF036 2:print36_v1")));
    for (const char* id : {"print35_v1", "print35_v3", "print36_v1", "print36_v2"})
        EXPECT_TRUE(Statement(id).startsWith(QStringLiteral("select r.doc_id as id"))) << id;
}

} // namespace
