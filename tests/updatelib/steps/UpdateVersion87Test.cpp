// Version 87: the schema probes and the registrar's owner list (4RESTR08,
// descriptor 335).
#include "ChainStepTest.h"

#include "updatelib/steps/CheckProcedures.h"

// Runs step 87 on a database the chain has brought to version 86 and reads the outcome back
// through SQL. Three tests exercise the schema probes: their answers, how RunCheckProcedureScript
// makes them again, and how they drop a column's default and statistics. The other three look at
// the rows and tables of descriptor 335, first after one run, then after a second run, then on a
// table that already has the link column. The probes are called after RunStep, because the step is
// what puts them into the database.
extern "C" void UpdateVersion87();

namespace {

class UpdateVersion87Test : public ChainStepTest<86>
{
protected:
    // A procedure hands its answer back through its last argument, so the callers pass null there
    // and CALL returns one row with the value. "p_column_exists('orders', 'DOC_ID', null)" is sent
    // as "call p_column_exists('orders', 'DOC_ID', null)" and reads "1".
    QString probe(const QString& call) const { return text(QStringLiteral("call ") + call); }
};

TEST_F(UpdateVersion87Test, ColumnProbesMatchNamesWithoutRegardToCase)
{
    RunStep(&UpdateVersion87);
    EXPECT_EQ(storedVersion(), QStringLiteral("87"));
    struct Case {
        const char* call;
        const char* expected;
    };
    // A null table or column name has to give 0 and not null or an error. The q_order_codes row
    // differs from the function list below: the procedure answers 0 for order_name while
    // f_column_exists answers 1, so the two cannot be swapped for one another.
    const Case cases[] = {
        {"p_column_exists(null, 'doc_id', null)", "0"},
        {"p_column_exists('orders', null, null)", "0"},
        {"p_column_exists('ORDERS', 'doc_id', null)", "1"},
        {"p_column_exists('orders', 'DOC_ID', null)", "1"},
        {"p_column_exists('orders', 'no_such_column', null)", "0"},
        {"p_column_exists('no_such_table', 'doc_id', null)", "0"},
        {"p_column_exists('q_order_codes', 'order_name', null)", "0"},
        {"p_index_exists('ORDER_VIEWS', 'UX_ORDER_VIEWS', null)", "1"},
        {"p_index_exists('order_views', 'no_such_index', null)", "0"},
        {"p_index_exists(null, 'ux_order_views', null)", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(probe(QString::fromLatin1(c.call)), QLatin1String(c.expected)) << c.call;
    // Functions are selected and not called, so these go to text() without probe(). The last row
    // also fixes the lowest server the test accepts, major version 15.
    const Case functions[] = {
        {"select f_column_exists('q_order_codes', 'ORDER_NAME')", "1"},
        {"select f_column_exists('ORDERS', 'doc_id')", "1"},
        {"select f_column_exists('orders', 'no_such_column')", "0"},
        {"select f_column_exists(null, 'doc_id')", "0"},
        {"select f_get_server_major_version() >= 15", "true"},
    };
    for (const Case& c : functions)
        EXPECT_EQ(text(QString::fromLatin1(c.call)), QLatin1String(c.expected)) << c.call;
}

TEST_F(UpdateVersion87Test, ProbesAreMadeAgainWhenAnythingOfThemChanged)
{
    RunStep(&UpdateVersion87);
    // Each probe as the script makes it: definition, owner, privileges, comment.
    const auto probes = [this] {
        return Column(QStringLiteral(
            "select concat_ws(' ', pg_get_functiondef(p.oid), pg_get_userbyid(p.proowner), p.proacl::text, "
            "obj_description(p.oid, 'pg_proc')) from pg_proc p where p.proname in ('f_get_server_major_version', "
            "'p_column_exists', 'p_index_exists', 'f_column_exists', 'p_drop_column_stat', "
            "'p_drop_column_default_constraint') order by p.oid::regprocedure::text"));
    };
    // The oid tells a remade procedure from an untouched one: dropping and creating gives a new
    // oid, while "create or replace" keeps the old one. The text from probes() would look the same
    // in both cases.
    const auto probeOid = [this] { return text(QStringLiteral("select 'p_column_exists'::regproc::oid")); };
    const QString made = probes();
    struct Case
    {
        const char* name;
        const char* change;
        bool madeAgain;
    };
    // The rows build on one another, since the database is not reset between them. The third row
    // shows that the script takes its own result as unchanged. The later rows touch other probes,
    // yet p_column_exists must get a new oid too: one difference makes the whole set again.
    const Case cases[] = {
        {"nothing changed", "select 1", false},
        {"a comment", "comment on procedure p_column_exists(text, text, integer) is 'x'", true},
        {"nothing changed since", "select 1", false},
        {"another body", "create or replace function f_get_server_major_version() returns integer language sql stable "
                         "as $$ select 1 $$", true},
        {"a privilege taken", "revoke execute on function f_column_exists(text, text) from public", true},
        {"one dropped", "drop procedure p_drop_column_stat(text, text)", true},
    };
    for (const Case& c : cases) {
        Exec(QString::fromUtf8(c.change));
        // Read after the change and before the script, so that a new oid can come from the script
        // alone.
        const QString before = probeOid();
        RunStep(&RunCheckProcedureScript);
        EXPECT_EQ(probes(), made) << c.name;
        EXPECT_EQ(probeOid() != before, c.madeAgain) << c.name;
    }

    // A view that uses a probe stops the script, as it always did.
    Exec(QStringLiteral("create view v87 as select f_get_server_major_version() as v"));
    // Creating the view alters nothing that probes() reads, and still the script has to fail. The
    // next check shows that the failed run left the six probes as they were made.
    EXPECT_NE(failureOf(&RunCheckProcedureScript), QStringLiteral("<no failure>"));
    EXPECT_EQ(probes(), made);
}

TEST_F(UpdateVersion87Test, DropProbesRemoveAColumnsDefaultAndStatistics)
{
    RunStep(&UpdateVersion87);
    // Column v has a default and id has none. The statistics cover v and w but not id, which gives
    // both drop procedures something to find and something to pass over.
    Exec(QStringLiteral("create table t87 (id integer, v varchar(10) default 'x', w integer)"));
    Exec(QStringLiteral("create statistics st87 (dependencies) on v, w from t87"));
    Exec(QStringLiteral("call p_drop_column_default_constraint('T87', 'V')"));
    // Neither this call nor the next has anything to drop, as id has no default and the other
    // table does not exist. Both have to go through without an error.
    Exec(QStringLiteral("call p_drop_column_default_constraint('t87', 'id')"));
    Exec(QStringLiteral("call p_drop_column_default_constraint('no_such_table', 'v')"));
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_name = 't87' and "
                                  "column_name = 'v'")),
              QStringLiteral("<null>"));
    Exec(QStringLiteral("call p_drop_column_stat('t87', 'id')"));
    EXPECT_EQ(count(QStringLiteral("pg_statistic_ext where stxname = 'st87'")), 1) << "the statistics do not cover id";
    // One covered column is enough: naming w removes st87 as a whole, although it covers v as
    // well. The upper-case names must match the lower-case ones in the catalog.
    Exec(QStringLiteral("call p_drop_column_stat('T87', 'W')"));
    EXPECT_EQ(count(QStringLiteral("pg_statistic_ext where stxname = 'st87'")), 0);
}

TEST_F(UpdateVersion87Test, OwnerListOfTheRegistrarIsRegistered)
{
    RunStep(&UpdateVersion87);
    EXPECT_EQ(text(QStringLiteral("select isactive from order_descriptors where order_desc_id = 149")), QStringLiteral("N"));
    // concat_ws would skip a null print_form_id and shift the later fields, so it is spelled out
    // as 'null'. The inner join gives no row when the descriptor's template is missing, which
    // fails the comparison as well.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, od.body_table, od.template_id, "
                                  "coalesce(od.print_form_id::text, 'null'), od.editor_version, t.xml_template_name, t.xml_template, "
                                  "t.xml_template_version, t.xml_version) from order_descriptors od join xml_templates t on "
                                  "t.xml_template_id = od.xml_template_id where od.order_desc_id = 335")),
              QStringLiteral("4RESTR08|Y|pg_register_of_shareholders|-1|null|1|REGISTER_OF_SHAREHOLDERS|doc_unloader|3|3"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_version_id, xml_schema_id) from doc_versions where order_desc_id = "
                                    "335 order by 1")),
              QStringLiteral("56|6,57|7"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, isactive, doc_version_id) from rpt_rel_od where "
                                    "order_desc_id = 335 order by 1")),
              QStringLiteral("57|Y|56,66|Y|57"));
    // Both document versions get the same four editors, on pages 0, 3, 6 and 9.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_version_id, editor_uid, page_number) from order_views where "
                                    "order_desc_id = 335 order by doc_version_id, page_number")),
              QStringLiteral("56|trz_stnd|0,56|pg_RegisterOfShareholders|3,56|history|6,56|trzfiles|9,"
                             "57|trz_stnd|0,57|pg_RegisterOfShareholders|3,57|history|6,57|trzfiles|9"));
    for (const char* column : {"tranzit_doc_id", "issuer_code", "issuer_name", "corporate_action_code", "record_date",
                               "message_function", "information_indicator", "out_doc_num", "in_doc_num"})
        EXPECT_TRUE(hasColumn(QStringLiteral("pg_register_of_shareholders"), QLatin1String(column))) << column;
    EXPECT_EQ(count(QStringLiteral("pg_constraint where conname in ('pk_register_of_shareholders', 'fk_ros_tranzit_doc_id', "
                                   "'fk_ordrst_tranzit_doc_id')")),
              3);
    EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = 'i_ordrst_tranzit_doc_id'")), 1);
    for (const char* column : {"sec_class", "reg_num", "reg_date"})
        EXPECT_TRUE(hasColumn(QStringLiteral("ol_tempDBF"), QLatin1String(column))) << column;
}

TEST_F(UpdateVersion87Test, ASecondRunKeepsTheRowsAndMakesTheProbesAgain)
{
    RunStep(&UpdateVersion87);
    const QString first = dump({"order_descriptors", "doc_versions", "xml_templates", "rpt_rel_od", "order_views"});
    // With one probe gone, the second run has two things to show: the registered rows stay as they
    // were, and the missing function comes back.
    Exec(QStringLiteral("drop function f_column_exists(text, text)"));
    RunStep(&UpdateVersion87);
    EXPECT_EQ(dump({"order_descriptors", "doc_versions", "xml_templates", "rpt_rel_od", "order_views"}), first);
    EXPECT_EQ(text(QStringLiteral("select f_column_exists('orders', 'doc_id')")), QStringLiteral("1"));
}

TEST_F(UpdateVersion87Test, AnOwnerListTableThatHasTheLinkGetsNoSecondKeyOrIndex)
{
    // The column is added by hand without a key or an index. The step takes its presence as a sign
    // that the link exists and adds neither, but it still adds the other columns, such as
    // sec_class.
    Exec(QStringLiteral("alter table ol_order62_rest add tranzit_doc_id integer"));
    RunStep(&UpdateVersion87);
    EXPECT_EQ(count(QStringLiteral("pg_constraint where conname = 'fk_ordrst_tranzit_doc_id'")), 0);
    EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = 'i_ordrst_tranzit_doc_id'")), 0);
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_order62_rest"), QStringLiteral("sec_class")));
}

} // namespace
