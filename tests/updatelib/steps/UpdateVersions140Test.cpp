// Versions 140 to 140.4: formats of orders 19/0, 530, 37 and 36, the
// parameters of order 530, the execution priorities of settlement places and
// the repository's format 4.3.
#include "Steps137To148Fixture.h"

// These tests check the update steps 140 to 140.4 by running them and reading back the formats,
// parameters, print form links and schema versions they leave. The largest part concerns step 140,
// which is tried on the plain chain, run twice, and on a database where the parameter tables
// already exist with keys. Repetition is checked by dumping a fixed list of tables before and
// after the second run. The remaining steps are checked by a few rows and the version they store.
extern "C" void UpdateVersion140();
extern "C" void UpdateVersion140_1();
extern "C" void UpdateVersion140_2();
extern "C" void UpdateVersion140_3();
extern "C" void UpdateVersion140_4();

namespace {

// Each on the chain through 139.7.
using UpdateVersion140Test = StepsOnChainTest<139>;

// The tables compared around the second run of step 140. A table left out of this list could gain
// duplicates without the test noticing.
const char* const kTables_v140Test[] = {"order_descriptors", "rpt_templates", "rpt_rel_od", "order_views", "SQL_descriptors",
                               "order530_params", "order530_param_values", "settl_places_priorities"};

// The first half fixes the exact content after one run, so the later comparison of dumps starts
// from a state known to be right.
TEST_F(UpdateVersion140Test, RunTwiceItAddsNoSecondParameterValueOrPrintFormLink)
{
    RunStep(&UpdateVersion140);
    EXPECT_EQ(storedVersion(), QStringLiteral("140"));
    // Sorted by the helper and not by SQL, so the order does not depend on the database's
    // collation. By character code "16/1" comes before "16:" because the slash is lower than the
    // colon.
    EXPECT_EQ(sortedColumn(QStringLiteral("select coalesce(order_type, '-') || ':' || param_code || ':' || in_use from order530_params")),
              QStringLiteral("16/1:ORD_STAT:Y,16:ORD_STAT:Y,19/0:ORD_STAT:Y,19/0:PODBOR:Y,19/1:ORD_STAT:Y,19/4:ORD_STAT:Y,"
                             "19/5:ORD_STAT:Y,36:PRIOR_IND:Y,37:PRIOR_IND:Y"));
    // Values hang on the parameter code alone, so the two values of ORD_STAT serve all six order
    // types that use it.
    EXPECT_EQ(sortedColumn(QStringLiteral("select param_code || ':' || param_value from order530_param_values")),
              QStringLiteral("ORD_STAT:NEWM,ORD_STAT:PREA,PODBOR:N,PODBOR:Y,PRIOR_IND:0001,PRIOR_IND:0002"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || isactive from order_descriptors "
                                    "where order_desc_id between 258 and 261 order by 1")),
              QStringLiteral("258:19/0:N,259:37:N,260:36:N,261:530:N"));
    EXPECT_EQ(text(QStringLiteral("select version_cr from rpt_templates where print_form_id = 251")), QStringLiteral("11"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 258 "
                                    "order by page_number")),
              QStringLiteral("regform:0,190_3:1,reports:2,history:3,files:4,matching:5"));
    EXPECT_TRUE(hasColumn(QStringLiteral("order36"), QStringLiteral("prior_ind")));
    EXPECT_TRUE(hasColumn(QStringLiteral("settl_places"), QStringLiteral("allow_additional_fields")));

    QString before;
    for (const char* table : kTables_v140Test)
        before += dump({table});
    // Both dumps are joined in the order of the same array, so equal strings mean equal tables.
    RunStep(&UpdateVersion140);
    QString after;
    for (const char* table : kTables_v140Test)
        after += dump({table});
    EXPECT_EQ(after, before);
}

// The tables are created here in an older shape, with keys and without in_use, so the step meets
// them instead of creating them.
TEST_F(UpdateVersion140Test, KeyedParameterTablesOfAnOlderDatabaseLoseTheirKeysAndGetOnlyTheMissingRows)
{
    // A key on param_code alone allows ORD_STAT for one order type. The step needs it for six, so
    // the key has to go before the missing rows can be added.
    Exec(QStringLiteral("create table order530_params (order_type varchar(8), param_code varchar(20) not null, "
                        "param_name varchar(254) not null, constraint pk_param_code primary key (param_code))"));
    // This foreign key rests on the primary key above, and PostgreSQL refuses to drop a referenced
    // key unless the reference goes first or along with it.
    Exec(QStringLiteral("create table order530_param_values (param_code varchar(20) not null, param_value varchar(25) not null, "
                        "constraint fk_param_code foreign key (param_code) references order530_params (param_code))"));
    Exec(QStringLiteral("insert into order530_params values ('16', 'ORD_STAT', 'Статус поручения')"));
    Exec(QStringLiteral("insert into order530_param_values values ('ORD_STAT', 'NEWM')"));
    RunStep(&UpdateVersion140);
    // The filter on the constraint type matters: information_schema also lists not-null columns as
    // CHECK constraints, and those may remain.
    EXPECT_EQ(count(QStringLiteral("information_schema.table_constraints where table_schema = current_schema() and table_name "
                                   "in ('order530_params', 'order530_param_values') and constraint_type in ('PRIMARY KEY', "
                                   "'FOREIGN KEY')")),
              0);
    // One row was there and eight are added. The next check makes sure that the existing pair was
    // not written a second time.
    EXPECT_EQ(count(QStringLiteral("order530_params")), 9);
    EXPECT_EQ(count(QStringLiteral("order530_params where order_type = '16' and param_code = 'ORD_STAT'")), 1);
    // The row that was there keeps its empty flag; the new ones are in use.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(in_use, '-') from order530_param_values where param_value = 'NEWM'")),
              QStringLiteral("-"));
    // NEWM was there, so five of the six values are new.
    EXPECT_EQ(count(QStringLiteral("order530_param_values")), 6);
}

TEST_F(UpdateVersion140Test, TheOldFormatsOfOrders37And36StopPrintingThroughTheirOldForms)
{
    // Version 138 took the old formats off these forms; here they print through
    // them again.
    Exec(QStringLiteral("update rpt_rel_od set isactive = 'Y' where (order_desc_id, print_form_id) in ((189, 140), (190, 141))"));
    // An update that matches no row succeeds silently, so this confirms that both links exist and
    // are active before the step is expected to switch them off.
    ASSERT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || isactive from rpt_rel_od where "
                                    "(order_desc_id, print_form_id) in ((189, 140), (190, 141)) order by 1")),
              QStringLiteral("189:140:Y,190:141:Y"));
    RunStep(&UpdateVersion140);
    // The old links stay as rows with N instead of being deleted, while the new descriptors 259
    // and 260 print through both 195 and 250.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || isactive from rpt_rel_od where "
                                    "order_desc_id in (259, 260) or (order_desc_id, print_form_id) in ((189, 140), (190, 141)) "
                                    "order by 1")),
              QStringLiteral("189:140:N,190:141:N,259:195:Y,259:250:Y,260:195:Y,260:250:Y"));
    // Descriptor 260 belongs to order 36, so its three queries must be those of that order and not
    // the ones for 37.
    EXPECT_EQ(sortedColumn(QStringLiteral("select SQL_TYPE || ':' || SQL_ID from SQL_descriptors where order_desc_id = 260")),
              QStringLiteral("CPY:copy36_v12,XML:xml36_v12,X_P:report36_v12"));
}

TEST_F(UpdateVersion140Test, TheMinorStepsStoreTheirVersion)
{
    RunStep(&UpdateVersion140_1);
    // A count of one covers both faults: a query never stored and a query stored twice.
    EXPECT_EQ(count(QStringLiteral("SQLs where SQL_ID = 'copy35_v11'")), 1);
    RunStep(&UpdateVersion140_2);
    RunStep(&UpdateVersion140_3);
    EXPECT_EQ(storedVersion(), QStringLiteral("140.3"));
}

TEST_F(UpdateVersion140Test, Format43OfTheRepositoryReplaces42)
{
    RunStep(&UpdateVersion140_4);
    // The row of format 4.2 is kept but made inactive, which leaves 4.3 as the active one of the
    // two.
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id || ':' || version || ':' || isactive from xml_schemas where "
                                    "xml_schema_id in (41, 42) order by 1")),
              QStringLiteral("41:4.2:N,42:4.3:Y"));
}

} // namespace
