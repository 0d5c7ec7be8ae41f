/*
 * Runs RegisterOrder170Version4 on a database of the chain and checks what it leaves for ten order
 * formats, 102 to 111, each expected to take its settings from a counterpart between 67 and 76.
 * The table kFormats drives both ends: SetUp writes the source rows from it, and the first test
 * reads the results back through it. The remaining tests look at the stored statement and template
 * texts, a column default, a second run and a failure partway. SetUp only prepares the sources, so
 * each test starts the step itself, after any change it needs to the database.
 */
#include "RegistrationSetsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/Order170Version4.h"

#include <stdexcept>

namespace {

// One pair of formats: the new descriptor id, the order type both share, the descriptor it is
// taken from, and the name of page 1 before and after. For 17/20 that is 108 from 73, with 1720_3
// becoming 1720_4.
struct Format
{
    int id;
    const char* type;
    int from;
    const char* oldPage;
    const char* newPage;
};

// In each row id is from plus 35, as in 67 and 102 or 76 and 111. The ranges 67 to 76 and 102 to
// 111 and the count 10 are also written out as literals in SetUp and in the failure test, so a row
// added here has to be followed up there.
const Format kFormats[] = {
    {102, "17/0", 67, "170_3", "170_4"},    {103, "17/1", 68, "171_3", "171_4"},
    {104, "17/2", 69, "172_3", "172_4"},    {105, "17/3", 70, "173_3", "173_4"},
    {106, "17/6", 71, "176_3", "176_4"},    {107, "17/7", 72, "177_3", "177_4"},
    {108, "17/20", 73, "1720_3", "1720_4"}, {109, "17/30", 74, "1730_3", "1730_4"},
    {110, "16/2", 75, "162_3", "162_4"},    {111, "16/3", 76, "163_3", "163_4"},
};

// The third formats 67 to 76 as version 17 leaves them: pages, SQL links and
// a field check each.
class Order170Version4Test : public RegistrationSetsTest
{
protected:
    void SetUp() override
    {
        // The base class prepares the database, so it has to run before the deletes and inserts
        // below.
        RegistrationSetsTest::SetUp();
        // The settings of the third formats are made known here, whatever
        // version 17 gave them.
        for (const char* table : {"order_views", "SQL_descriptors", "order_checks", "sec_checks"})
            Exec(QStringLiteral("delete from %1 where order_desc_id between 67 and 76").arg(QLatin1String(table)));
        for (const Format& f : kFormats) {
            // Descriptors are not among the tables cleared above, so one that exists already is
            // kept as it is and only an absent one is added. The inserts after this one have no
            // conflict clause and count on the deletes.
            Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, body_table, isactive) "
                                "values (%1, '%2', 'order170', 'Y') on conflict do nothing")
                     .arg(f.from)
                     .arg(QLatin1String(f.type)));
            // arg() replaces every %1 at once, so format 67 gets (67, 'regform', 0), (67, '170_3',
            // 1) and (67, 'history', 3). Number 2 is left unused, and the copy is expected to keep
            // that gap.
            Exec(QStringLiteral("insert into order_views values (%1, 'regform', 0), (%1, '%2', 1), (%1, 'history', 3)")
                     .arg(f.from)
                     .arg(QLatin1String(f.oldPage)));
            Exec(QStringLiteral("insert into SQL_descriptors values (%1, 'o170_3_cpy', 'CPY', 0), (%1, 'xml170', 'XML', 0), "
                                "(%1, 'report170_3', 'RPT', 1), (%1, 'header', 'SGN', 0)")
                     .arg(f.from));
            Exec(QStringLiteral("insert into order_checks values (%1, '1', 'DEAL_NUM', 'Y', 16, 'Номер сделки')").arg(f.from));
        }
    }
};

TEST_F(Order170Version4Test, EachOrderGetsItsFourthFormatFromTheThird)
{
    RunStep(&RegisterOrder170Version4);
    // The template's id is looked up by name and version, so the expected rows do not depend on
    // the number it was given.
    const QString mf170 = Scalar(QStringLiteral("select xml_template_id from xml_templates where xml_template_name = 'MF170' "
                                                "and xml_template_version = 2"))
                              .toString();
    for (const Format& f : kFormats) {
        const QString id = QString::number(f.id);
        // concat_ws skips nulls, so an unset column shortens the row and the comparison fails. For
        // 102 the text is 17/0|order170|1|36|1|N| followed by the template id; the N shows that
        // the new format starts inactive.
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_type_id, body_table, template_id, print_form_id, "
                                        "editor_version, isactive, xml_template_id) from order_descriptors where order_desc_id = %1")
                             .arg(id)),
                  QStringLiteral("%1|order170|1|36|1|N|%2").arg(QLatin1String(f.type), mf170))
            << f.id;
        EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = %1 "
                                        "order by page_number")
                             .arg(id)),
                  QStringLiteral("regform:0,%1:1,history:3").arg(QLatin1String(f.newPage)))
            << f.id;
        // Sorting by type gives CPY, RPT, SGN, XML. Three links move to new statement ids, while
        // the SGN link keeps the shared id header.
        EXPECT_EQ(Column(QStringLiteral("select SQL_ID || ':' || SQL_TYPE || ':' || NUM from SQL_descriptors where order_desc_id = %1 "
                                        "order by SQL_TYPE, NUM")
                             .arg(id)),
                  QStringLiteral("o170_4_cpy:CPY:0,report170_4:RPT:1,header:SGN:0,xml170_2:XML:0"))
            << f.id;
        EXPECT_EQ(Column(QStringLiteral("select field_name || ':' || length from order_checks where order_desc_id = %1").arg(id)),
                  QStringLiteral("DEAL_NUM:16"))
            << f.id;
    }
    // The third formats keep their own settings.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 67 and page_number = 1")),
              QStringLiteral("170_3"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQL_descriptors where order_desc_id = 67 and SQL_TYPE = 'CPY'")),
              QStringLiteral("o170_3_cpy"));
    // All ten new descriptors refer to print form 36, so it has to be stored once and not once per
    // format.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpt_templates where print_form_id = 36")).toInt(), 1);
}

TEST_F(Order170Version4Test, CopyTextAndTemplateAreStoredAsGiven)
{
    RunStep(&RegisterOrder170Version4);
    // The %s and %d belong to the stored text and are compared literally. The whole statement is
    // matched, so the order of the columns and the spacing count too.
    EXPECT_EQ(Scalar(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'o170_4_cpy'")).toString(),
              QStringLiteral("INSERT into %s select %d as DOC_ID, DEAL_NUM, CON_CODE, DEAL_DATE, SEN_ACC, REC_ACC, PAY_SUM, "
                             "PAY_CURR, DEP_ACC_C, COR_ACC_C, SEC_C, COR_SEC_C, BASE_ON, CR_DATE_IN, CR_DATE_OU, ADD_PERCEN, "
                             "CURR_CREDI, SUM_CREDIT, RATE_CREDI, STATE_DEAL, DEPONENT1, DEPONENT2, REP_FORM, SEN_BIC, "
                             "REC_BIC, ADD_INFO, BLOCK_SECURITIES from %s where DOC_ID=%d"));
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'MF170' and "
                                    "xml_template_version = 2"))
                  .toString(),
              QStringLiteral("<MF170><#dep_acc_c><#sec_c><#cor_acc_c tag=corr_acc_c><#cor_sec_c tag=corr_sec_c><#deal_num>"
                             "<#deal_date type=DATE><#con_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum "
                             "type=NUMBER><#pay_curr><#add_info><#base_on tag=based_on><#block_securities><#TEMPLATE "
                             "name=SECURITIES_170 filter=\"SEC_DIR==N\" node=securities relationship=CHILD></MF170>"
                             "<#TEMPLATE name=AA017 filter=\"SUM_CREDIT!=\" node=AA017 relationship=SIBLING>"));
    // The print data and the exchange data select the body with the credit
    // deal and every securities line of the order; the print data name the
    // signer and carry the blocking flag under the report's name as well.
    const QString print = Column(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'report170_4'"));
    for (const char* part : {"b.block_securities as block_sec", "b.sum_credit", "s.discount_i",
                             "cast('%s' as varchar(254)) as sign_fio", "where o.doc_id = %d"})
        EXPECT_TRUE(print.contains(QLatin1String(part))) << part << "\n" << print.toStdString();
    const QString exchange = Column(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'xml170_2'"));
    // The left join matters: with an inner join an order that has no securities line would yield
    // no row at all.
    for (const char* part : {"b.sum_credit", "s.discount_i", "left join order_sec s on s.doc_id = o.doc_id",
                             "where o.doc_id = %d"})
        EXPECT_TRUE(exchange.contains(QLatin1String(part))) << part << "\n" << exchange.toStdString();
}

TEST_F(Order170Version4Test, BodyTableGetsTheBlockFlagWithDefaultN)
{
    RunStep(&RegisterOrder170Version4);
    // PostgreSQL reports a default as an expression with its cast, hence the quotes and the type
    // name around N.
    EXPECT_EQ(Scalar(QStringLiteral("select column_default from information_schema.columns where table_name = 'order170' "
                                    "and column_name = 'block_securities'"))
                  .toString(),
              QStringLiteral("'N'::character varying"));
}

TEST_F(Order170Version4Test, RepeatedRunLeavesTheSameRows)
{
    // Whole rows of these tables are compared, so a duplicate, a lost row or a changed value after
    // the second run shows up.
    const QStringList tables{QStringLiteral("order_descriptors"), QStringLiteral("order_views"), QStringLiteral("SQL_descriptors"),
                             QStringLiteral("order_checks"),      QStringLiteral("SQLs"),        QStringLiteral("xml_templates"),
                             QStringLiteral("rpt_templates")};
    RunStep(&RegisterOrder170Version4);
    const QStringList once = dump(tables);
    RunStep(&RegisterOrder170Version4);
    EXPECT_EQ(dump(tables), once);
}

TEST_F(Order170Version4Test, FailureInsideTheSetKeepsNothingOfIt)
{
    // Without the template table the set fails at its template.
    Exec(QStringLiteral("drop table xml_templates"));
    EXPECT_THROW(RunStep(&RegisterOrder170Version4), EUpdateSqlError);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id between 102 and 111")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from rpt_templates where print_form_id = 36")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQLs where SQL_ID = 'o170_4_cpy'")).toInt(), 0);
    // One CPY link for each of the ten source formats written by SetUp: the failed set must leave
    // its sources alone as well as take back its own rows.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where SQL_ID = 'o170_3_cpy'")).toInt(), 10);
}

} // namespace
