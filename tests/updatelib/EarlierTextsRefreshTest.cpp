// Texts an earlier build wrote into a database it brought to the current
// version, which this build's catalogs write otherwise: the closing refresh
// knows them by their digests as the program's own and gives such a database
// this build's text; a text a user changed stays his.
#include "ChainTemplates.h"
#include "UpdateTestSupport.h"

#include "core/MsgDialogs.h"
#include "updatelib/ClosingRefresh.h"

#include <gtest/gtest.h>

namespace {

class EarlierTextsRefreshTest : public ChainDatabaseTest
{
protected:
    QString Statement(const char* id) const
    {
        return valueDirect(db(), QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(QLatin1String(id)))
            .toString()
            .trimmed();
    }
    QString Template(const char* name, int version) const
    {
        return valueDirect(db(), QStringLiteral("select xml_template from xml_templates where xml_template_name = '%1' "
                                                "and xml_template_version = %2")
                                     .arg(QLatin1String(name))
                                     .arg(version))
            .toString();
    }
    bool Refresh()
    {
        RecordingMessageService messages;
        const ScopedMessageService service(messages);
        return RunClosingRefresh(db(), DefaultClosingSteps());
    }
};

// A database an earlier build brought to the current version holds the first
// format's export select of order 36 without the settlement date, the place
// of settlement's BIC, the counter-order flag and the additional information
// that format's template writes, so that no such order could be written: the
// refresh gives it the select that keeps them, under both of its names.
TEST_F(EarlierTextsRefreshTest, AnEarlierOrder36SelectTakesTheColumnsItsTemplateWrites)
{
    const QString earlier = QStringLiteral(
        "select o.DOC_ID as ID, os.DEPOSIT_C, os.CONTRAG_C, os.CONTR_D_ID, os.CREATEDATE, od.ORDER_TYPE_ID as ORDER_T_ID, "
        "os.EXECUTE_DT, os.EXPIRAT_DT, os.REG_N, os.REG_DT, os.REJECTED, os.SIGNATUR, o.DEP_ACC_C, o.DEPONENT_C, o.SEC_C, "
        "o.CLIENT_COD, o.REESTR_COD, o.FULL_NAME, o.IS_ACCOUNT, o.ACC_TYPE, o.RECV_ACC_C, o.RECV_NAME, o.RECV_NUM, "
        "o.RECV_PART, o.RECV_DATE, o.RECV_ORGAN, o.PROMISE_CH, o.DOC_TYPE, o.DOC_NUM, o.DOC_DATE, o.DOC2_NUM, o.DOC2_DATE, "
        "o.DOC3_NUM, o.DOC3_DATE, o.FAX, o.EMAIL, o.BASE_ON, o.SECURITY_C, o.SECURITY_Q, o.SEC_PRICE, o.CURR_CODE, "
        "case when o.OPER_MODE = 'X' then null else o.OPER_MODE end as OPER_MODE from orders os inner join order36 o on "
        "o.DOC_ID = os.DOC_ID inner join order_descriptors od on od.order_desc_id = os.order_desc_id where o.DOC_ID = %d");
    const QString current = Statement("xml36");
    for (const char* column : {"o.oper_date", "o.reestr_bic", "o.need_cvit", "o.add_info"})
        EXPECT_TRUE(current.contains(QLatin1String(column))) << column;
    EXPECT_EQ(Statement("order36_2"), current);

    execDirect(db(), QStringLiteral("update sqls set sql_str = '%1' where sql_id in ('xml36', 'order36_2'); "
                                    "delete from zelt_stored_texts where record_key in ('xml36', 'order36_2')")
                         .arg(QString(earlier).replace(QLatin1Char('\''), QStringLiteral("''"))));
    // A select a user wrote for himself is his.
    execDirect(db(), QStringLiteral("update sqls set sql_str = sql_str || ' -- own' where sql_id = 'order36_2'"));
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Statement("xml36"), current);
    EXPECT_EQ(Statement("order36_2"), earlier + QStringLiteral(" -- own"));
}


// The deal formats' print data gained the pool of orders after a build that
// had already brought databases to the current version. That build printed
// the sending and receiving side's orders (19/0, 19/1) without the pool, and
// the newest 19/4 and 19/5 through the same texts: all of them are the
// program's own and take the pool.
TEST_F(EarlierTextsRefreshTest, TheDealPrintDataOfAnEarlierBuildTakeThePool)
{
    const QString poolColumns =
        QStringLiteral("  b.pool_reference, b.pool_type, b.pool_order_num, b.pool_order_count, b.priority,\n");
    const QString poolTags =
        QStringLiteral("<#pool_reference><#pool_type><#pool_order_num><#pool_order_count><#priority>");
    const QString statements[] = {Statement("report190_7"), Statement("report190_8"), Statement("report190_9")};
    const QString templates[] = {Template("MF190_PRINT", 7), Template("MF190_PRINT", 8), Template("MF190_PRINT", 9)};
    ASSERT_TRUE(statements[0].contains(poolColumns));
    ASSERT_TRUE(templates[0].contains(poolTags));
    // The earlier build's texts: those of 19/0 without the pool, for all three.
    execDirect(db(), QStringLiteral("update sqls set sql_str = (select replace(sql_str, '%1', '') from sqls where "
                                    "sql_id = 'report190_7') where sql_id in ('report190_7', 'report190_8', "
                                    "'report190_9'); update xml_templates set xml_template = (select "
                                    "replace(xml_template, '%2', '') from xml_templates where xml_template_name = "
                                    "'MF190_PRINT' and xml_template_version = 7) where xml_template_name = "
                                    "'MF190_PRINT' and xml_template_version in (7, 8, 9); delete from "
                                    "zelt_stored_texts where record_key in ('report190_7', 'report190_8', "
                                    "'report190_9', 'mf190_print:7', 'mf190_print:8', 'mf190_print:9')")
                         .arg(poolColumns, poolTags));
    ASSERT_FALSE(Statement("report190_9").contains(QLatin1String("pool_reference")));
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Statement("report190_7"), statements[0]);
    EXPECT_EQ(Statement("report190_8"), statements[1]);
    EXPECT_EQ(Statement("report190_9"), statements[2]);
    EXPECT_EQ(Template("MF190_PRINT", 7), templates[0]);
    EXPECT_EQ(Template("MF190_PRINT", 8), templates[1]);
    EXPECT_EQ(Template("MF190_PRINT", 9), templates[2]);
}

// The exchange texts of the sending and receiving sides' orders took the
// pool of orders the same way: an earlier build's select and template, the
// same without it, take it at the refresh.
TEST_F(EarlierTextsRefreshTest, TheDealExchangeTextsOfAnEarlierBuildTakeThePool)
{
    const QString statements[] = {Statement("xml190_7"), Statement("xml190_8")};
    const QString templates[] = {Template("MF190", 10), Template("MF190", 11)};
    ASSERT_TRUE(statements[0].contains(QLatin1String("b.pool_reference")));
    ASSERT_TRUE(templates[0].contains(QLatin1String("<#pool_reference>")));
    execDirect(db(), QStringLiteral(
                         "update sqls set sql_str = replace(sql_str, e', b.pack_order_count,\\n  b.pool_reference, "
                         "b.pool_type, b.pool_order_num, b.pool_order_count, b.priority\\n', e', b.pack_order_count\\n') "
                         "where sql_id in ('xml190_7', 'xml190_8'); update xml_templates set xml_template = "
                         "replace(xml_template, '<#pool_reference><#pool_type><#pool_order_num><#pool_order_count>"
                         "<#priority>', '') where xml_template_name = 'MF190' and xml_template_version in (10, 11); "
                         "delete from zelt_stored_texts where record_key in ('xml190_7', 'xml190_8', 'mf190:10', "
                         "'mf190:11')"));
    ASSERT_FALSE(Statement("xml190_7").contains(QLatin1String("pool_reference")));
    ASSERT_FALSE(Template("MF190", 11).contains(QLatin1String("pool_reference")));
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Statement("xml190_7"), statements[0]);
    EXPECT_EQ(Statement("xml190_8"), statements[1]);
    EXPECT_EQ(Template("MF190", 10), templates[0]);
    EXPECT_EQ(Template("MF190", 11), templates[1]);
}

} // namespace
