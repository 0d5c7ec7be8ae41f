// Versions 126.1 to 127.3: encumbrances and the new format versions of orders
// 10, 16, 35, 36, 37 and 19, the advice details, the order-93 parameter
// values and the repository clients.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"

// Runs the database upgrade steps, or one of their SQL scripts, against a test database and
// compares query results with literal strings. One fixture executes the encumbrance script by
// itself, so a test can prepare rows or old tables around it; the other goes through the step
// functions with RunStep. Tests of a later step first run the ones before it, in ascending version
// order. Most checks flatten several columns into one text with concat_ws, which leaves out NULL
// columns, so an expected string can have fewer parts than the query has columns.
extern "C" void UpdateVersion126_1();
extern "C" void UpdateVersion126_2();
extern "C" void UpdateVersion126_3();
extern "C" void UpdateVersion126_4();
extern "C" void UpdateVersion127();
extern "C" void UpdateVersion127_1();
extern "C" void UpdateVersion127_2();
extern "C" void UpdateVersion127_3();

namespace {

// The encumbrance script of version 126.1 alone, on a database whose tables
// it needs: the order bodies, orders and documents.
class EncumbranceScriptTest : public ChainStepTest<107>
{
protected:
    // Executes the script resource directly instead of calling the step function, so a test can
    // run it twice or on tables it has built itself.
    void runScript() { ExecuteScript(LoadScriptResource(QStringLiteral("steps/v126/UPDATE_2257.sql"))); }

    void addStatuses() const
    {
        // Descriptors 525 and 526 supply the two order formats that the mark test chooses between.
        // The conflict clauses let this run whether or not the rows are already there.
        Exec(QStringLiteral("insert into doc_status (doc_status, description, filtered) values ('EDIT', 'e', 1), "
                            "('SENT', 's', 1) on conflict do nothing;"
                            "insert into doc_keep_status (keep_status) values ('WORK'), ('ARCHIVE') on conflict do nothing;"
                            "insert into order_descriptors (order_desc_id, order_type_id) values (525, '35'), (526, '36') "
                            "on conflict do nothing"));
    }
};

class EncumbranceStepsTest : public ChainStepTest<125>
{
protected:
    QString formatDump() const
    {
        // The rerun test compares this text before and after, so a table must be listed here for a
        // change in it to be noticed.
        return dump({"order_descriptors", "order_views", "SQL_descriptors", "rpt_rel_od", "rpt_templates",
                     "encumbrances", "encumbrances_bases", "encumbrances_reg_docs", "pledge_accept_type",
                     "pledge_limit", "pledge_accept_code_base"});
    }
};

// The rows go in between two runs of the script, so it is the second run that acts on them. This
// covers both repeating the script and its effect on existing orders.
TEST_F(EncumbranceScriptTest, PromiseMarkIsResetOnlyInOrders36OfTheNewFormatBeingEdited)
{
    runScript();
    addStatuses();
    struct Case {
        const char* name;
        int docId;
        const char* status;
        const char* keep;
        int desc;
        const char* mark; // nullptr: NULL
        // A NULL mark reads back as "<null>", which keeps a mark left at NULL distinct from one
        // that was reset.
        const char* expected;
    };
    // The first three cases meet all the conditions: status EDIT, keep status WORK and format 526.
    // Of these only the mark Y survives. The others break at least one condition and must keep
    // their mark, NULL included: case 4 differs in status, cases 5 and 6 in status and keep
    // status, case 7 in format alone.
    const Case cases[] = {
        {"edited, new format, other mark", 1, "EDIT", "WORK", 526, "X", ""},
        {"edited, new format, no mark", 2, "EDIT", "WORK", 526, nullptr, ""},
        {"edited, new format, Y", 3, "EDIT", "WORK", 526, "Y", "Y"},
        {"sent, new format", 4, "SENT", "WORK", 526, "X", "X"},
        {"archived, new format", 5, "SENT", "ARCHIVE", 526, "N", "N"},
        {"archived, no mark", 6, "SENT", "ARCHIVE", 526, nullptr, "<null>"},
        {"edited, order 35 format", 7, "EDIT", "WORK", 525, "X", "X"},
    };
    for (const Case& c : cases) {
        // The first arg() replaces every %1, so one document number serves all three inserts. The
        // two-string arg() then fills %2 and %3 together, and the last two fill %4 and %5. The
        // mark brings its own quotes, because NULL has to be written without them: document 3 gets
        // (3, 'Y') and document 2 gets (2, null).
        Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status, keep_status) values (%1, 'ORDER', '%2', '%3');"
                            "insert into orders (doc_id, order_desc_id) values (%1, %4);"
                            "insert into order36 (doc_id, promise_ch) values (%1, %5)")
                 .arg(c.docId)
                 .arg(QLatin1String(c.status), QLatin1String(c.keep))
                 .arg(c.desc)
                 .arg(c.mark ? QStringLiteral("'%1'").arg(QLatin1String(c.mark)) : QStringLiteral("null")));
    }
    runScript();
    // One run of the script serves all the cases, so they are checked in a second loop and the
    // case name tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select promise_ch from order36 where doc_id = %1").arg(c.docId)),
                  QString::fromLatin1(c.expected))
            << c.name;
}

TEST_F(EncumbranceScriptTest, TablesOfAnEarlierBuildTakeTheirPresentShapeAndLoseOrphans)
{
    // The script must not have run before this point, because the tables are created here in their
    // old shape without an "if not exists". Encumbrance 10 belongs to the existing document 1,
    // while 20 points to document 999, which is not inserted. Base 100 hangs on encumbrance 10,
    // base 200 on the orphan 20, and base 300 on encumbrance 30, which does not exist.
    Exec(QStringLiteral(
        "insert into documents (doc_id, doc_type) values (1, 'ORDER');"
        "create table encumbrances (encum_id integer not null primary key, doc_id integer not null, encum_code varchar(4), "
        "encum_narr varchar(254), encum_restr varchar(254), pled_code varchar(12), "
        "pled_ind_ent varchar(1) constraint chk_encumbrances_pled_ind_ent check (pled_ind_ent in ('J', 'I')), "
        "pled_name varchar(254));"
        "create table encumbrances_bases (encum_base_id integer not null primary key, encum_id integer not null, "
        "kvb_code varchar(4), partad_code varchar(4), doc_name varchar(210), ddoc_num varchar(25), ddoc_date timestamp(3));"
        "insert into encumbrances values (10, 1, 'PLED', null, null, 'P1', 'J', 'Залогодержатель'), "
        "(20, 999, 'PLED', null, null, 'P2', 'I', 'Без поручения');"
        "insert into encumbrances_bases values (100, 10, 'K1', 'P1', 'Договор', '1', null), "
        "(200, 20, 'K2', 'P2', 'Договор', '2', null), (300, 30, 'K3', 'P3', 'Договор', '3', null);"));
    runScript();
    // Encumbrance 20 is gone with its missing document, and the values of row 10 are found under
    // the new column names.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', encum_id, doc_id, encum_pled_code, encum_pled_ind_ent, "
                                    "encum_pled_name) from encumbrances order by 1")),
              QStringLiteral("10|1|P1|J|Залогодержатель"));
    // The old bases table had no doc_id, so the 1 here has to come through encumbrance 10. Base
    // 200 goes because its encumbrance was itself an orphan, base 300 because it never had one.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', encum_base_id, doc_id, eb_kvb_code, eb_partad_code, "
                                    "eb_doc_name, eb_ddoc_num) from encumbrances_bases order by 1")),
              QStringLiteral("100|1|K1|P1|Договор|1"));
    // The value 'f' in contype means a foreign key. These keys could not be added while orphan
    // rows remained, so the clean-up has to come first.
    for (const char* fk : {"fk_encumbrances_doc_id", "fk_encumbrances_bases_doc_id", "fk_encumbrances_reg_docs_doc_id"})
        EXPECT_EQ(count(QStringLiteral("pg_constraint where conname = '%1' and contype = 'f'").arg(QLatin1String(fk))), 1)
            << fk;
    // The new column can only become NOT NULL once the surviving rows have been given their
    // document.
    EXPECT_EQ(text(QStringLiteral("select is_nullable from information_schema.columns where table_name = "
                                  "'encumbrances_bases' and column_name = 'doc_id'")),
              QStringLiteral("NO"));
    // The check follows the renamed column.
    EXPECT_EQ(text(QStringLiteral("select pg_get_constraintdef(oid) from pg_constraint where conname = "
                                  "'chk_encumbrances_pled_ind_ent'")),
              QStringLiteral("CHECK (((encum_pled_ind_ent)::text = ANY ((ARRAY['J'::character varying, "
                             "'I'::character varying])::text[])))"));
}

TEST_F(EncumbranceStepsTest, RegistersTheNewFormatsWithTheirPagesTextsFormsAndTemplates)
{
    RunStep(&UpdateVersion126_1);
    // The text fields hold whole query results: columns are separated by a bar and rows by a
    // comma.
    struct Case {
        int desc;
        const char* type;
        const char* pages;
        const char* links;
        const char* printForm;
        const char* templ;
    };
    // Several formats share their links and templates: 527 uses those of 525, and 529 and 530
    // those of 528. Only the page lists differ within such a group.
    const Case cases[] = {
        {525, "35", "regform,35_9,reports,history,files", "CPY|0|copy35_v9,RPT|0|report35_v9,RPT|1|rpt_enc_1,XML|0|xml35_v9",
         "131|11", "MF035|9"},
        {526, "36", "regform,36_10,reports,history,files",
         "CPY|0|copy36_v10,RPT|0|report36_v10,RPT|1|rpt_enc_1,XML|0|xml36_v10", "130|11", "MF036|9"},
        {527, "37", "regform,37_8,reports,history,files", "CPY|0|copy35_v9,RPT|0|report35_v9,RPT|1|rpt_enc_1,XML|0|xml35_v9",
         "131|11", "MF035|9"},
        {528, "10", "regform,10_4,reports,history,files",
         "CPY|0|copy10_v4_1,RPT|0|report10_v4a,RPT|1|rpt_enc_1,XML|0|xml10_v4_1", "132|11", "MF010|5"},
        {529, "16", "regform,16_5,reports,history,files,matching",
         "CPY|0|copy10_v4_1,RPT|0|report10_v4a,RPT|1|rpt_enc_1,XML|0|xml10_v4_1", "132|11", "MF010|5"},
        {530, "16/1", "regform,161_4,reports,history,files,matching",
         "CPY|0|copy10_v4_1,RPT|0|report10_v4a,RPT|1|rpt_enc_1,XML|0|xml10_v4_1", "132|11", "MF010|5"},
        {845, "19/0", "regform,190_1,reports,history,files,matching", "CPY|0|copy190_1,RPT|0|report190_1,XML|0|XML190_v1",
         "88", "MF190|3"},
        {846, "19/1", "regform,191_1,reports,history,files,matching", "CPY|0|copy190_1,RPT|0|report190_1,XML|0|XML190_v1",
         "88", "MF190|3"},
        {847, "19/4", "regform,194_1,reports,history,files,matching", "CPY|0|copy194_1,RPT|0|report194_1,XML|0|XML194_v1",
         "123", "MF190|4"},
        {848, "19/5", "regform,195_1,reports,history,files,matching", "CPY|0|copy194_1,RPT|0|report194_1,XML|0|XML194_v1",
         "123", "MF190|4"},
    };
    for (const Case& c : cases) {
        // The expectations do not stop the test, so the trace adds the descriptor number to each
        // failure.
        SCOPED_TRACE(c.desc);
        // The expected N shows that this step registers the formats as inactive.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, isactive, editor_version) from "
                                      "order_descriptors where order_desc_id = %1")
                           .arg(c.desc)),
                  QStringLiteral("%1|N|1").arg(QLatin1String(c.type)));
        // Sorted by page number, so the order of the pages is checked as well as their presence.
        EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = %1 order by page_number")
                             .arg(c.desc)),
                  QLatin1String(c.pages));
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sql_type, num, sql_id) from SQL_descriptors where "
                                        "order_desc_id = %1 order by 1")
                             .arg(c.desc)),
                  QLatin1String(c.links));
        // The condition below 800 sits in the join, not in the where clause. Descriptors 845 to
        // 848 therefore keep their row but get a NULL version, which concat_ws drops: "88" instead
        // of a pair such as "131|11".
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', r.print_form_id, t.version_cr) from rpt_rel_od r left join "
                                        "rpt_templates t on t.print_form_id = r.print_form_id and r.order_desc_id < 800 "
                                        "where r.order_desc_id = %1 and r.isactive = 'Y'")
                             .arg(c.desc)),
                  QLatin1String(c.printForm));
        // The inner join goes through the template id stored in the descriptor, so a wrong or
        // missing reference shows up as a different result.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', t.xml_template_name, t.xml_version) from order_descriptors d "
                                      "join xml_templates t on t.xml_template_id = d.xml_template_id where d.order_desc_id = %1")
                           .arg(c.desc)),
                  QLatin1String(c.templ));
    }
    EXPECT_EQ(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'GF034'")),
              QStringLiteral("<GF034><#TEMPLATE name=GF034_ENCUM_TYPES node=encum_types relationship=CHILD></GF034>"));
    // Only a fragment of this template is looked for, unlike the one above, which is compared in
    // full.
    EXPECT_TRUE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'MF035' and "
                                    "xml_template_version = 9"))
                    .contains(QStringLiteral("filter=\"person_type==O\"")));
}

TEST_F(EncumbranceStepsTest, RunningAgainChangesNothingFurther)
{
    RunStep(&UpdateVersion126_1);
    // Taken after the first run, so only what the second run changes can make a difference.
    const QString first = formatDump();
    RunStep(&UpdateVersion126_1);
    EXPECT_EQ(formatDump(), first);
}

TEST_F(EncumbranceStepsTest, AFailureRollsBackTheStepOnly)
{
    const QString before = storedVersion();
    // The step needs order10, so renaming the table beforehand makes it fail.
    Exec(QStringLiteral("alter table order10 rename to order10_away"));
    EXPECT_NE(failureOf(&UpdateVersion126_1), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), before);
    // PostgreSQL rolls back table creation along with data, so neither the new table nor the new
    // descriptor may remain.
    EXPECT_EQ(count(QStringLiteral("pg_class where relname = 'encumbrances'")), 0);
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 525")), 0);
}

TEST_F(EncumbranceStepsTest, OnlyAFloatingFaceValueBecomesDecimal)
{
    RunStep(&UpdateVersion126_1);
    struct Case {
        const char* name;
        // Written as in an alter statement, while the field below uses the type name reported by
        // information_schema, hence varchar(30) against character varying.
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"float", "double precision", "numeric"},
        {"text", "varchar(30)", "character varying"},
        {"decimal", "numeric(18, 4)", "numeric"},
    };
    for (const Case& c : cases) {
        // Discarding the values with "using null" lets the column take any of the types without a
        // conversion error.
        Exec(QStringLiteral("alter table ol_advice_detl alter column face_value type %1 using null")
                 .arg(QLatin1String(c.before)));
        RunStep(&UpdateVersion126_2);
        // Only the part before the bar is compared, so "numeric|4" counts as "numeric".
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', data_type, numeric_scale) from information_schema.columns "
                                      "where table_name = 'ol_advice_detl' and column_name = 'face_value'"))
                      .section(QLatin1Char('|'), 0, 0),
                  QLatin1String(c.after))
            << c.name;
    }
    // This reads the column as the last case left it. That case had set numeric(18, 4), so the
    // step must have kept its precision and scale; reordering the cases would change what is
    // checked here.
    EXPECT_EQ(text(QStringLiteral("select numeric_precision || ',' || numeric_scale from information_schema.columns "
                                  "where table_name = 'ol_advice_detl' and column_name = 'face_value'")),
              QStringLiteral("18,4"));
    // By now the step has run three times, and the two lengths must still be 1000.
    for (const char* column : {"list_of_no", "list_of_ta"})
        EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where "
                                      "table_name = 'ol_advice_detl' and column_name = '%1'")
                           .arg(QLatin1String(column))),
                  QStringLiteral("1000"));
}

TEST_F(EncumbranceStepsTest, TheLaterStepsOfTheRangeRunInTurn)
{
    RunStep(&UpdateVersion126_1);
    RunStep(&UpdateVersion126_2);
    RunStep(&UpdateVersion126_3);
    RunStep(&UpdateVersion126_4);
    EXPECT_EQ(text(QStringLiteral("select version_cr from rpt_templates where print_form_id = 88")), QStringLiteral("11"));
    EXPECT_EQ(text(QStringLiteral("select xml_version from xml_templates where xml_template_name = 'ADDRESSES_97'")),
              QStringLiteral("1"));
    RunStep(&UpdateVersion127);
    EXPECT_TRUE(hasColumn(QStringLiteral("o93_change_params"), QStringLiteral("is_required")));
    EXPECT_EQ(count(QStringLiteral("pg_constraint where conname = 'fk_o93_change_params_field_code'")), 0);
    EXPECT_EQ(count(QStringLiteral("pg_constraint where conname in ('chk_o93_change_param_values_in_use', "
                                   "'chk_o93_change_params_is_required')")),
              2);
    RunStep(&UpdateVersion127_1);
    // One client in use and one not, so that the view read after the next step shows whether it
    // filters.
    Exec(QStringLiteral("insert into rpz_clients (kvb_code, rpztr_code, short_name, in_use) values ('K1', 'R1', 'Один', 'Y'), "
                        "('K2', 'R2', 'Два', 'N')"));
    RunStep(&UpdateVersion127_2);
    // K2 is left out because its in_use is N, and rpztr_code appears in the view as code.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', code, kvb_code, short_name) from v_repozit_client")),
              QStringLiteral("R1|K1|Один"));
    EXPECT_TRUE(hasColumn(QStringLiteral("v_repozit_client"), QStringLiteral("not_reporting")));
    RunStep(&UpdateVersion127_3);
    // The stored version must be that of the last step run.
    EXPECT_EQ(storedVersion(), QStringLiteral("127.3"));
}

} // namespace
