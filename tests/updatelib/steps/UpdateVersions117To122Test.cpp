// Versions 117 to 122: the repository's formats 3.1 and 3.2, order 19/9
// format 2, orders 07 and 06 format 5, the registrars' transit documents, the
// collateral-management orders 18/MARK, 18/PAR and 18/Y, the treasury extract,
// the bigint identifiers, the report views, FATCA and the rights of the
// connected user.
#include "ChainStepTest.h"
#include "StepRuns.h"

#include <QRegularExpression>

// The tests run the exported update steps against a database that starts at version 116, then read
// back the rows, columns and stored SQL texts that the steps leave. Most of them bring the chain
// to the step of interest with runThrough, change some rows by hand, and call RunStep again to see
// what a repeated step keeps and what it overwrites. All state lives in the database, so inserts
// made before a step are its input and inserts made after it test its defaults or its second run.
// Derived fixtures add helpers for marking orders and for user rights.
extern "C" void UpdateVersion117();
extern "C" void UpdateVersion117_1();
extern "C" void UpdateVersion117_2();
extern "C" void UpdateVersion117_3();
extern "C" void UpdateVersion118();
extern "C" void UpdateVersion118_1();
extern "C" void UpdateVersion119();
extern "C" void UpdateVersion120();
extern "C" void UpdateVersion120_1();
extern "C" void UpdateVersion120_2();
extern "C" void UpdateVersion121();
extern "C" void UpdateVersion122();

namespace {

using Step_v117To122Test = void (*)();

// The array holds the chain in running order, minor steps between the main ones. runThrough and
// runFrom find their limits in it, so a new step has to stand at its right place, or tests aimed
// at a later step would run without it.
const Step_v117To122Test kSteps_v117To122Test[] = {
    &UpdateVersion117, &UpdateVersion117_1, &UpdateVersion117_2, &UpdateVersion117_3,
    &UpdateVersion118, &UpdateVersion118_1, &UpdateVersion119,   &UpdateVersion120,
    &UpdateVersion120_1, &UpdateVersion120_2, &UpdateVersion121, &UpdateVersion122,
};

// The template argument is the version the database has before the first step of this group. The
// failure test below relies on it when it expects 116 after a rolled-back step 117.
class Versions117To122Test : public ChainStepTest<116>
{
protected:
    // Runs the steps up to the one given (that one included).
    void runThrough(Step_v117To122Test last)
    {
        RunStepsThrough(kSteps_v117To122Test, last, [this](Step_v117To122Test step) { RunStep(step); });
    }

    // Runs the steps after `after` up to `last`.
    void runFrom(Step_v117To122Test after, Step_v117To122Test last)
    {
        RunStepsFrom(kSteps_v117To122Test, after, last, [this](Step_v117To122Test step) { RunStep(step); });
    }

    // PostgreSQL folds unquoted names to lower case, so the name is lowered before the comparison.
    // The schema condition keeps a table of the same name in another schema from counting.
    bool tableExists(const char* table) const
    {
        return Scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema = "
                                     "current_schema() and table_name = lower('%1')")
                          .arg(QLatin1String(table)))
                   .toInt() > 0;
    }

    // Makes a descriptor of the order type (with its code) unless the id is
    // there; active or not.
    void descriptor(int id, const char* orderType, bool active) const
    {
        // The order type goes in before the descriptor that names it, with the same text as id and
        // name. A type that is there already keeps its own name.
        Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('%1', '%1') on conflict do nothing")
                 .arg(QLatin1String(orderType)));
        // The single arg call fills %1 and the call with two values then fills %2 and %3 in one
        // pass, so the order of the calls decides which value lands where.
        Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (%1, '%2', '%3') "
                            "on conflict do nothing")
                 .arg(id)
                 .arg(QLatin1String(orderType), active ? QStringLiteral("Y") : QStringLiteral("N")));
        // The insert does nothing for an id that exists, so the flag is set by this separate
        // update. After the call the descriptor has the wanted state in both cases, but an
        // existing one keeps its order type, whatever orderType says.
        Exec(QStringLiteral("update order_descriptors set isactive = '%2' where order_desc_id = %1")
                 .arg(id)
                 .arg(active ? QStringLiteral("Y") : QStringLiteral("N")));
    }

    // The stored text of the SQL id with its place-holders filled (the texts
    // are formats: '%s' texts, %s tables, %d document ids), run through
    // "explain" so that every table and column it names is checked.
    void explainStored(const char* sqlId, const QString& table = QString()) const
    {
        // An id that is not in SQLs gives an empty text and stops this helper at the assertion.
        // The assertion leaves only the helper, so the calling test goes on with its next text.
        QString sql = Scalar(QStringLiteral("select SQL_STR from SQLs where SQL_ID = '%1'").arg(QLatin1String(sqlId)))
                          .toString();
        ASSERT_FALSE(sql.isEmpty()) << sqlId;
        // The quoted place-holder must be replaced before the bare one. In the other order code =
        // '%s' would become code = 'order199' or code = '' instead of code = 'x', and the bare
        // table place-holder could not be told from a value.
        sql.replace(QStringLiteral("'%s'"), QStringLiteral("'x'"));
        sql.replace(QStringLiteral("%s"), table);
        sql.replace(QStringLiteral("%d"), QStringLiteral("1"));
        try {
            // A plain explain makes PostgreSQL parse and plan the statement without running it. A
            // wrong table or column name fails even when the tables are empty, and a text that
            // writes rows changes nothing.
            Exec(QStringLiteral("explain ") + sql);
        } catch (const std::exception& e) {
            // The error is recorded as a non-fatal failure with the SQL id, so one broken text
            // does not hide the results of the texts checked after it.
            ADD_FAILURE() << sqlId << ": " << e.what();
        }
    }

    // Returns the descriptor's pages as editor:page:version, joined by commas and sorted by page.
    // Pages of all document versions are included, with -1 marking a page that is not tied to a
    // version, so comparing the whole string also shows that no stray page is left.
    QString pages(int desc) const
    {
        return Column(QStringLiteral("select editor_uid || ':' || page_number || ':' || doc_version_id from order_views "
                                     "where order_desc_id = %1 order by page_number, editor_uid, doc_version_id")
                          .arg(desc));
    }
};

// --- version 117 ----------------------------------------------------------

TEST_F(Versions117To122Test, Schema32GivesActiveMessagesTheirVersionsAndTakesThemFromInactiveOnes)
{
    // Three kinds of descriptor are set up: 800 is active and gets pages, 810 is active but gets
    // none because it is a reply, and 801 is inactive and must lose what is registered for it
    // below.
    descriptor(800, "CM010", true);
    descriptor(810, "RM001", true);
    descriptor(801, "CM021", false);
    // What an earlier run registered for the inactive one goes.
    Exec(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (32, 'REPOZIT2', '3.0') "
                        "on conflict do nothing"));
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (201) on conflict do nothing"));
    // Version 1044 belongs to the inactive descriptor 801 and hangs on schema 32. The print-form
    // link and the page inserted next both name it, so the step has to remove all three kinds of
    // row.
    Exec(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (1044, 801, 32)"));
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) values "
                        "(801, 201, 'Y', 1044)"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) values "
                        "(801, 'rpz2_gen_editor', 0, 1044)"));

    RunStep(&UpdateVersion117);

    EXPECT_EQ(storedVersion(), QStringLiteral("117"));
    // The row for schema 32 was inserted with version 3.0 above, so reading 3.1 shows that the
    // step updates an existing schema row and does not merely insert a missing one.
    EXPECT_EQ(text(QStringLiteral("select schema_type || ':' || version from xml_schemas where xml_schema_id = 32")),
              QStringLiteral("REPOZIT2:3.1"));
    EXPECT_EQ(text(QStringLiteral("select isactive from xml_schemas where xml_schema_id = 30")), QStringLiteral("N"))
        << "schema 30 is set inactive when it is there";
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id = 201")), 1);
    // Both sides are counted in the database, so the check holds for whatever other descriptors
    // between 800 and 842 the start data has. Number 817 is left out because the step leaves it
    // without document versions, as the next test shows.
    EXPECT_EQ(count(QStringLiteral("doc_versions where xml_schema_id = 32")), count(QStringLiteral(
                  "order_descriptors where isactive = 'Y' and order_desc_id between 800 and 842 and order_desc_id <> 817")))
        << "every active message descriptor gets its version, and no other";
    // The missing entry for 801 proves that the old version 1044 was deleted. Version ids are not
    // the descriptor id plus a constant: 800 gives 1043, a distance of 243, but 810 gives 1052, a
    // distance of 242.
    EXPECT_EQ(Column(QStringLiteral("select doc_version_id || ':' || order_desc_id || ':' || xml_schema_id from doc_versions "
                                    "where xml_schema_id = 32 and order_desc_id in (800, 801, 810) order by 1")),
              QStringLiteral("1043:800:32,1052:810:32"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || doc_version_id from rpt_rel_od "
                                    "where print_form_id = 201 and order_desc_id in (800, 801, 810) order by 1")),
              QStringLiteral("800:201:1043,810:201:1052"));
    const QString versionPages = QStringLiteral("select editor_uid || ':' || page_number from order_views where "
                                                "order_desc_id = %1 and doc_version_id = %2 order by page_number");
    EXPECT_EQ(Column(versionPages.arg(800).arg(1043)), QStringLiteral("rpz2_gen_editor:0,history:3"));
    EXPECT_EQ(Column(versionPages.arg(810).arg(1052)), QString()) << "a reply message gets no pages";
    EXPECT_EQ(Column(versionPages.arg(801).arg(1044)), QString());
}

// Step 117 leaves descriptor 817 only with pages of version -1. Where such pages exist they win
// and the pages of single versions are dropped, so rpz_c, known only to 1990, disappears. Where
// there are none, the version pages move to -1, and rpz_a, present in 1990 and 1991, becomes a
// single row.
TEST_F(Versions117To122Test, TheQuestionnaireDescriptorEndsWithoutDocumentVersions)
{
    struct Case
    {
        const char* name;
        const char* pagesBefore; // editor:page:version;...
        const char* pagesAfter;
    };
    const Case cases[] = {
        {"pages of all versions and of 1059", "rpz_a:0:-1;rpz_b:1:-1;rpz_a:0:1059;rpz_c:2:1990",
         "rpz_a:0:-1,rpz_b:1:-1"},
        {"pages of versions only, one editor in two versions", "rpz_a:0:1990;rpz_a:0:1991;history:1:1991",
         "rpz_a:0:-1,history:1:-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same database, so the rows of the case before are removed first.
        // Pages and print-form links go before the document versions they refer to.
        for (const char* table : {"order_views", "rpt_rel_od", "doc_versions"})
            Exec(QStringLiteral("delete from %1 where order_desc_id = 817").arg(QLatin1String(table)));
        descriptor(817, "RPZTANK2", true);
        // The versions below point to schema 30, so its row has to exist first. In the second case
        // it may be there already, and the conflict clause then leaves it as it is.
        Exec(QStringLiteral("insert into xml_schemas (xml_schema_id, schema_type, version) values (30, 'REPOZIT2', '3.0') "
                            "on conflict do nothing"));
        // Only 1990 and 1991 are made as document versions here. The first case also has a page of
        // 1059, for which this loop adds no version row, and that page must go as well.
        for (int v : {1990, 1991})
            Exec(QStringLiteral("insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (%1, 817, "
                                "30) on conflict do nothing")
                     .arg(v));
        Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (200) on conflict do nothing"));
        Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, doc_version_id) values "
                            "(817, 200, 'Y', 1990)"));
        // An entry such as rpz_a:0:1059 splits into editor, page number and version. Editor names
        // in the table of cases must therefore hold neither a colon nor a semicolon.
        for (const QString& page : QString::fromLatin1(c.pagesBefore).split(QLatin1Char(';'))) {
            const QStringList p = page.split(QLatin1Char(':'));
            Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) values "
                                "(817, '%1', %2, %3)")
                     .arg(p[0], p[1], p[2]));
        }
        RunStep(&UpdateVersion117);
        EXPECT_EQ(pages(817), QString::fromLatin1(c.pagesAfter));
        EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 817")), 0);
        // Links without a version may stay. The condition looks only for links that still name a
        // version, since all versions of 817 are deleted by then.
        EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 817 and doc_version_id is not null")), 0)
            << "no print-form link is left on a version that is gone";
    }
}

TEST_F(Versions117To122Test, Order199Format2IsRegisteredAndItsTextsRun)
{
    RunStep(&UpdateVersion117);
    // The print form is null on the descriptor itself, and joining null with || would make the
    // whole result null, hence the coalesce. The form is attached through rpt_rel_od instead,
    // which is checked below with form 84.
    EXPECT_EQ(text(QStringLiteral("select order_type_id || ':' || body_table || ':' || isactive || ':' || template_id || ':' "
                                  "|| coalesce(print_form_id::text, 'null') from order_descriptors where order_desc_id = 157")),
              QStringLiteral("19/9:order199:N:-1:null"));
    EXPECT_EQ(text(QStringLiteral("select version_cr from rpt_templates where print_form_id = 84")), QStringLiteral("11"));
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 157 and print_form_id = 84 and isactive = 'Y'")), 1);
    EXPECT_EQ(pages(157), QStringLiteral("regform:0:-1,199_2:1:-1,reports:2:-1,history:3:-1,files:4:-1"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_template_version || ':' || t.xml_version from "
                                  "order_descriptors d join xml_templates t on t.xml_template_id = d.xml_template_id where "
                                  "d.order_desc_id = 157")),
              QStringLiteral("MF199:2:2"));
    // The sort is on the joined text, so the rows come out by their type, CPY, RPT and XML, and
    // not in the order in which the step inserted them.
    EXPECT_EQ(Column(QStringLiteral("select SQL_TYPE || ':' || SQL_ID || ':' || NUM from SQL_descriptors where order_desc_id "
                                    "= 157 order by 1")),
              QStringLiteral("CPY:copy199_2:0,RPT:report199_2:0,XML:XML199_v2:0"));
    for (const char* column : {"OW_INN", "PURP_OF_PAY", "VO_CODE"})
        EXPECT_TRUE(hasColumn(QStringLiteral("order199"), QLatin1String(column))) << column;
    explainStored("XML199_v2");
    explainStored("report199_2");
    // The copy text has a bare place-holder for its table, so the table name must be passed. The
    // export and print texts above are explained with the default empty name.
    explainStored("copy199_2", QStringLiteral("order199"));
}

// A second run treats its rows in two ways. The active flag of descriptor 157 may have been
// changed since and survives, while pages, template and SQL texts belong to the step and are
// written again.
TEST_F(Versions117To122Test, ARepeatedStep117KeepsDescriptor157ButWritesItsSettingsAndTextsAgain)
{
    // The column is added with length 30 before the first run, so that the step finds it present.
    // The last check reads 30 again, which shows that the step neither fails on the column nor
    // changes its width.
    Exec(QStringLiteral("alter table order199 add OW_INN varchar(30)"));
    RunStep(&UpdateVersion117);
    Exec(QStringLiteral("update order_descriptors set isactive = 'Y' where order_desc_id = 157"));
    // The pages are disturbed in both directions: page 4 is missing and page 9 is extra. The
    // expected list has page 4 and lacks page 9, so the step replaces the whole set and does not
    // just add what is absent.
    Exec(QStringLiteral("delete from order_views where order_desc_id = 157 and page_number = 4"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) values (157, "
                        "'stray', 9, -1)"));
    Exec(QStringLiteral("update xml_templates set xml_template = 'changed' where xml_template_name = 'MF199' and "
                        "xml_template_version = 2"));
    Exec(QStringLiteral("update SQLs set SQL_STR = 'changed' where SQL_ID in ('XML199_v2', 'copy199_2', 'report199_2')"));

    RunStep(&UpdateVersion117);

    EXPECT_EQ(text(QStringLiteral("select isactive from order_descriptors where order_desc_id = 157")), QStringLiteral("Y"));
    EXPECT_EQ(pages(157), QStringLiteral("regform:0:-1,199_2:1:-1,reports:2:-1,history:3:-1,files:4:-1"));
    // The check looks for a fragment of the template text. It is enough to show that the word
    // written by the update above has been replaced by the step's own template.
    EXPECT_TRUE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'MF199' and "
                                    "xml_template_version = 2"))
                    .contains(QStringLiteral("<#purp_of_pay><#VO_code>")));
    EXPECT_EQ(count(QStringLiteral("SQLs where SQL_ID in ('XML199_v2', 'copy199_2', 'report199_2') and SQL_STR = 'changed'")),
              0);
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'order199' and column_name = 'ow_inn'")),
              QStringLiteral("30"))
        << "a column that is there stays as it is";
}

TEST_F(Versions117To122Test, Step117RunTwiceLeavesTheSameRows)
{
    // One active message descriptor and the questionnaire descriptor are set up, so that the
    // second run passes through both the branch that gives versions and the one that takes them
    // away.
    descriptor(800, "CM010", true);
    descriptor(817, "RPZTANK2", true);
    RunStep(&UpdateVersion117);
    // The snapshot is taken after the first run and compared as text with the one after the
    // second. The two calls must name the same tables in the same order, or the comparison would
    // fail without any change in the data.
    const QString first = dump({"order_descriptors", "order_views", "doc_versions", "rpt_rel_od", "xml_schemas",
                                "xml_templates", "SQLs", "SQL_descriptors", "rpt_templates"});
    RunStep(&UpdateVersion117);
    EXPECT_EQ(dump({"order_descriptors", "order_views", "doc_versions", "rpt_rel_od", "xml_schemas", "xml_templates", "SQLs",
                    "SQL_descriptors", "rpt_templates"}),
              first);
}

TEST_F(Versions117To122Test, TheRepositoryDictionaryIsMadeAgainEmptyByBothFormats)
{
    struct Case
    {
        const char* name;
        Step_v117To122Test before;
        Step_v117To122Test step;
    };
    // The second case runs step 117 again and then goes straight to 120.1, without the steps
    // between. Both cases share one database, so the dictionary left by the first case is there
    // when the second begins.
    const Case cases[] = {{"format 3.1", nullptr, &UpdateVersion117}, {"format 3.2", &UpdateVersion117, &UpdateVersion120_1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            RunStep(c.before);
        // The row is there to be lost: a count of 0 after the step then means that the table was
        // emptied or made again. The table may be missing before step 117 runs, so its existence
        // is checked first.
        if (tableExists("rpz2_dicts"))
            Exec(QStringLiteral("insert into rpz2_dicts (Code, Sourse, DICT_Name) values ('A', 'B', 'C')"));
        RunStep(c.step);
        EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
        // The insert names neither IN_Use nor DictID, so the values read back come from the new
        // table itself: Y as the default and a positive generated number as the id.
        Exec(QStringLiteral("insert into rpz2_dicts (Code, Sourse, DICT_Name) values ('A', 'B', 'C')"));
        EXPECT_EQ(text(QStringLiteral("select IN_Use || ':' || (DictID > 0)::text from rpz2_dicts")),
                  QStringLiteral("Y:true"));
        // The table is made more than once under the same name, so the primary key is checked by
        // its name, which must be the same after each format. In pg_constraint the type p stands
        // for a primary key.
        EXPECT_EQ(text(QStringLiteral("select conname from pg_constraint where conrelid = 'rpz2_dicts'::regclass and "
                                      "contype = 'p'")),
                  QStringLiteral("pk_rpz2_dicts"));
    }
}

TEST_F(Versions117To122Test, AFailureInsideStep117RollsBackThatStepOnly)
{
    // Step 117 changes order199, so dropping that table makes it fail part of the way through,
    // after it has already written other rows.
    Exec(QStringLiteral("drop table order199"));
    EXPECT_NE(failureOf(&UpdateVersion117), QStringLiteral("<no failure>"));
    // The version stays at 116 and the rows for schema 32 and print form 201 are absent, so the
    // version stamp and the data are undone together. A step that committed in between would leave
    // one of these behind.
    EXPECT_EQ(storedVersion(), QStringLiteral("116"));
    EXPECT_EQ(count(QStringLiteral("xml_schemas where xml_schema_id = 32")), 0)
        << "what the step did before the failure is undone";
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id = 201")), 0);
}

TEST_F(Versions117To122Test, TheMinorSteps117AddTheLinkIndexOnceAndStampTheirVersions)
{
    runThrough(&UpdateVersion117_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("117.2"));
    EXPECT_EQ(count(QStringLiteral("pg_indexes where tablename = 'doc_doc' and indexname = 'idx_doc_doc_doc2_id'")), 1);
    // PostgreSQL refuses a second index of the same name in a schema, so a repeated 117.2 has to
    // notice that the index exists. The count of 1 before and after shows that the repetition
    // neither fails nor drops it.
    RunStep(&UpdateVersion117_2);
    EXPECT_EQ(count(QStringLiteral("pg_indexes where tablename = 'doc_doc' and indexname = 'idx_doc_doc_doc2_id'")), 1);
    EXPECT_EQ(count(QStringLiteral("pg_proc where proname in ('p_column_exists', 'f_column_exists', 'p_index_exists')")), 3);
}

TEST_F(Versions117To122Test, Step117_3GivesRepositoryQuestionnairesTheirRegistrationDateOnce)
{
    runThrough(&UpdateVersion117_3);
    EXPECT_EQ(storedVersion(), QStringLiteral("117.3"));
    EXPECT_TRUE(hasColumn(QStringLiteral("rpz2_ankets"), QStringLiteral("reg_date")));
    // The repeated step finds reg_date in place and must get past it without an error. The chain
    // then goes on with the steps after 117.3, which shows that the repetition does not disturb
    // them.
    RunStep(&UpdateVersion117_3);
    runFrom(&UpdateVersion117_3, &UpdateVersion118_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("118.1"));
}

// --- version 119 ----------------------------------------------------------

TEST_F(Versions117To122Test, Step119RegistersOrders07And06Format5AndTheGlobalOperationDocuments)
{
    runThrough(&UpdateVersion119);
    EXPECT_EQ(storedVersion(), QStringLiteral("119"));
    EXPECT_EQ(Column(QStringLiteral("select help_id from help_files where help_id in ('HELP_UNRG', 'BANK_CLR', 'REG_CLR') "
                                    "order by 1")),
              QStringLiteral("BANK_CLR,HELP_UNRG,REG_CLR"));
    // The new formats of orders 06 and 07 come inactive, while the three transit documents 601,
    // 602 and 608 are active at once.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || isactive from order_descriptors "
                                    "where order_desc_id in (511, 601, 602, 607, 608) order by 1")),
              QStringLiteral("511:06:N,601:5RESTR40:Y,602:4RESTR41:Y,607:07:N,608:5RESTR49:Y"));
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 607 and editor_uid = '07_4'")), 0);
    // The pages of 607 follow those of 606 with editor 07_4 replaced by 07_5. Whether 606 has that
    // page depends on the start data, so the expected value is worked out from it: 07_5 if the
    // page is there, otherwise an empty string.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 607 and editor_uid = '07_5'")),
              QString(count(QStringLiteral("order_views where order_desc_id = 606 and editor_uid = '07_4'")) ? "07_5" : ""));
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 511 and editor_uid = '06_4'")), 0);
    // The export text of 511 depends on 391 in the same way. If 391 has an XML text, 511 must have
    // xml06_v4, and if it has none, 511 has none either.
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID from SQL_descriptors where order_desc_id = 511 and SQL_TYPE = 'XML'")),
              QString(count(QStringLiteral("SQL_descriptors where order_desc_id = 391 and SQL_TYPE = 'XML'")) ? "xml06_v4" : ""));
    for (const char* column : {"depo_acc_del", "sec_del", "currency_del", "bic_bik_del", "bank_acc_del"})
        EXPECT_TRUE(hasColumn(QStringLiteral("o07_payment_req"), QLatin1String(column))) << column;
    EXPECT_TRUE(hasColumn(QStringLiteral("order07"), QStringLiteral("destin_del")));
    // The join compares both descriptor and version, so a print-form link that names the wrong
    // version would drop its row from the result. For 601 the expected row reads version 201,
    // schema 18 and print form 104.
    EXPECT_EQ(Column(QStringLiteral("select d.doc_version_id || ':' || d.order_desc_id || ':' || d.xml_schema_id || ':' || "
                                    "r.print_form_id from doc_versions d join rpt_rel_od r on r.order_desc_id = "
                                    "d.order_desc_id and r.doc_version_id = d.doc_version_id where d.order_desc_id in "
                                    "(601, 602, 608) order by 1")),
              QStringLiteral("201:601:18:104,202:602:18:104,234:608:18:104"));
    EXPECT_EQ(Column(QStringLiteral("select t.xml_template_name from order_descriptors d join xml_templates t on "
                                    "t.xml_template_id = d.xml_template_id where d.order_desc_id in (601, 602, 608) order "
                                    "by d.order_desc_id")),
              QStringLiteral("REPORT_OF_UNCONFIRMED_GLOBAL_OPERATION,GLOBAL_OPERATION_STATUS_ADVICE,"
                             "CORPORATE_ACTION_NOTIFICATION"));
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from doc_type_code_reference where doc_type = 'TRANZIT' and "
                                    "order_type_id in ('5RESTR40', '4RESTR41', '5RESTR49') order by 1")),
              QStringLiteral("4RESTR41,5RESTR40,5RESTR49"));
    explainStored("xml06_v4");
    explainStored("o07_cpy5", QStringLiteral("order07"));
}

TEST_F(Versions117To122Test, Step119RunTwiceKeepsOneRowPerHelpPageTransitTypeAndLink)
{
    runThrough(&UpdateVersion119);
    // One text is spoiled by hand before the second run, so that finding destin_del in it
    // afterwards proves that the step rewrites existing texts.
    Exec(QStringLiteral("update SQLs set SQL_STR = 'changed' where SQL_ID = 'o07_cpy5'"));
    const QStringList tables = {QStringLiteral("help_files"), QStringLiteral("doc_type_categories"),
                                QStringLiteral("SQL_descriptors"), QStringLiteral("order_views"),
                                QStringLiteral("doc_type_code_reference")};
    RunStep(&UpdateVersion119);
    EXPECT_EQ(count(QStringLiteral("help_files where help_id in ('HELP_UNRG', 'BANK_CLR', 'REG_CLR')")), 3);
    EXPECT_EQ(count(QStringLiteral("doc_type_categories where doc_tc_id = 'POG' and order_type_id in ('5RESTR40', "
                                   "'4RESTR41', '5RESTR49')")),
              3);
    // Subtracting the distinct combinations from all rows gives the number of surplus ones. Five
    // rows with one repeated pair would give 5 - 4 = 1, and 0 means that no text is linked twice
    // under the same type and number.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) - count(distinct (SQL_ID, SQL_TYPE, NUM)) from SQL_descriptors where "
                                    "order_desc_id = 607"))
                  .toInt(),
              0);
    EXPECT_TRUE(text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'o07_cpy5'")).contains(QStringLiteral("destin_del")))
        << "an existing text keeps its id and gets the step's text";
    // The snapshot is taken after the second run, when the spoiled text has been put right. The
    // third run must then leave these tables exactly as they are.
    const QString first = dump({"help_files", "doc_type_categories", "SQL_descriptors", "order_views", "SQLs",
                                "xml_templates", "doc_type_code_reference", "doc_category_doc_type_codes"});
    RunStep(&UpdateVersion119);
    EXPECT_EQ(dump({"help_files", "doc_type_categories", "SQL_descriptors", "order_views", "SQLs", "xml_templates",
                    "doc_type_code_reference", "doc_category_doc_type_codes"}),
              first);
}

// --- version 120 ----------------------------------------------------------

TEST_F(Versions117To122Test, Step120RegistersTheServiceOrdersInactiveWithTheirTextsAndTemplates)
{
    // The chain stops at step 120 itself, so the texts explained below are those that this step
    // writes. For the print text of 18/MARK this matters, because step 120.2 puts another one in
    // its place.
    runThrough(&UpdateVersion120);
    EXPECT_EQ(Column(QStringLiteral("select order_type_id || ':' || period || ':' || hde_def_period || ':' || hde_max_period "
                                    "|| ':' || in_use || ':' || doc_type from order_codes where order_type_id in ('18/MARK', "
                                    "'18/PAR') order by 1")),
              QStringLiteral("18/MARK:1:1:90:N:ORDER,18/PAR:1:1:90:N:ORDER"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || isactive || ':' || body_table from order_descriptors "
                                    "where order_desc_id in (509, 510) order by 1")),
              QStringLiteral("509:N:order18,510:N:order18"));
    EXPECT_EQ(pages(509), QStringLiteral("regform:0:-1,18mark_1:1:-1,reports:2:-1,history:3:-1,files:4:-1"));
    EXPECT_EQ(pages(510), QStringLiteral("regform:0:-1,18par_1:1:-1,reports:2:-1,history:3:-1,files:4:-1"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || SQL_TYPE || ':' || SQL_ID from SQL_descriptors where "
                                    "order_desc_id in (509, 510) order by 1")),
              QStringLiteral("509:CPY:copy18m_1,509:RPT:report18m_1,509:XML:XML18M_v1,510:CPY:copy18p_1,"
                             "510:RPT:report18p_1,510:XML:XML18P_v1"));
    EXPECT_EQ(Column(QStringLiteral("select t.xml_template_name from order_descriptors d join xml_templates t on "
                                    "t.xml_template_id = d.xml_template_id where d.order_desc_id in (509, 510) order by 1")),
              QStringLiteral("MF18M,MF18P"));
    // The two report forms are registered without an order type at this point, which is why the
    // condition asks for null.
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form in ('MS18M', 'MS18P') and order_type_id is null")), 2);
    EXPECT_EQ(text(QStringLiteral("select schema_type || ':' || version from xml_schemas where xml_schema_id = 33")),
              QStringLiteral("REPOZIT2:3.2"));
    EXPECT_EQ(text(QStringLiteral("select body_table from order_descriptors where order_desc_id = 605")),
              QStringLiteral("tranzit_4fkotch"));
    for (const char* id : {"XML18M_v1", "report18m_1", "XML18P_v1", "report18p_1", "report18_1"})
        explainStored(id);
    explainStored("copy18m_1", QStringLiteral("order18"));
    explainStored("copy18p_1", QStringLiteral("order18"));
    for (const char* table : {"order18m_markup", "order18m_agr", "suo_agreem_rule", "tranzit_4fkotch",
                              "tranzit_4fkotch_account_operations"})
        EXPECT_TRUE(tableExists(table)) << table;
}

TEST_F(Versions117To122Test, TheTreasuryExtractGetsItsVersionPagesInPlaceOfThePagesOfAllVersions)
{
    runThrough(&UpdateVersion119);
    RunStep(&UpdateVersion120);
    // All pages of 605 are returned, whatever their version. An exact match on pages of version
    // 235 thus also proves that none of version -1 is left beside them.
    EXPECT_EQ(pages(605), QStringLiteral("trz_FKextract:0:235,trz_treeNavigated_FKextract:1:235,history:2:235,"
                                         "trzfiles:3:235"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_version || ':' || t.xml_template from "
                                  "order_descriptors d join xml_templates t on t.xml_template_id = d.xml_template_id where "
                                  "d.order_desc_id = 605")),
              QStringLiteral("SPCEX_DOC:2.0:doc_unloader"));
    // The pages above refer to version 235, so its row must exist and belong to the same
    // descriptor. It is tied to schema 31.
    EXPECT_EQ(text(QStringLiteral("select order_desc_id || ':' || xml_schema_id from doc_versions where doc_version_id = 235")),
              QStringLiteral("605:31"));
}

TEST_F(Versions117To122Test, TheIdentifiersBecomeBigintOnceAndAReportIdThatIsBigintKeepsItsDefault)
{
    runThrough(&UpdateVersion120_2);
    // A second run finds every column bigint: nothing is retyped, and the
    // report id's default is not touched.
    Exec(QStringLiteral("alter table reports alter column report_id set default 7"));
    RunStep(&UpdateVersion120_2);
    const QString typeSql = QStringLiteral("select data_type from information_schema.columns where table_schema = "
                                           "current_schema() and table_name = '%1' and column_name = '%2'");
    // The pairs are the columns that must be bigint after step 120.2. The report id is listed in
    // three tables, because the tables that refer to a report must hold the same range of numbers
    // as reports itself.
    const std::pair<const char*, const char*> columns[] = {
        {"tranzit_docs", "kvb_letter_id"}, {"tranzit_files_dtl", "kvb_storage_doc_id"}, {"tranzit_files_dtl", "contr_doc_id"},
        {"reports", "report_id"},          {"ol_advice", "report_id"},                   {"ol_corp_action_cklst", "report_id"},
        {"tranzit_docs", "recipient_letter_id"}};
    for (const auto& [table, column] : columns)
        EXPECT_EQ(text(typeSql.arg(QLatin1String(table), QLatin1String(column))), QStringLiteral("bigint"))
            << table << "." << column;
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'reports' and column_name = 'report_id'")),
              QStringLiteral("7"))
        << "a report id that is bigint already keeps its default";
    // This is the state after two runs of 120.2, so the third run is the one being compared.
    const QString first = dump({"order_views", "SQLs", "xml_templates"});
    RunStep(&UpdateVersion120_2);
    EXPECT_EQ(dump({"order_views", "SQLs", "xml_templates"}), first);
    // PostgreSQL does not let a column change its type while a view uses it, so views over the
    // report id have to be dropped and made again around the change. Comparing the columns by
    // position shows that the view is back with its full list.
    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = "
                                    "current_schema() and table_name = 'v_ui_reports' order by ordinal_position")),
              QStringLiteral("doc_id,maker_code,order_doc_id,order_reg_date_sgd,order_reg_no,order_reg_no_sgd,order_t_id,"
                             "order_t_n,out_form,person_code,reciv_code,reference,report_id,sec_code"));
    // Only the end of the column list of v_reports is fixed here, so columns may be added before
    // report_id without breaking the test.
    EXPECT_TRUE(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = "
                                      "current_schema() and table_name = 'v_reports' order by ordinal_position"))
                    .endsWith(QStringLiteral("report_id,sec_code,file_name,archived,move_hdd,file_body,file_body_arh")));
}

TEST_F(Versions117To122Test, AnIntegerReportIdBecomesBigintWithItsDefaultOfZero)
{
    // Here the column goes from integer to bigint in the one run, and the step sets the default to
    // 0. The test before has the other case, where the column is bigint already and a default of 7
    // stays.
    runThrough(&UpdateVersion120_2);
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'reports' and column_name = 'report_id'")),
              QStringLiteral("0"));
}

// Builds orders with marking rows for the one-time fill in step 120.2. The fill reads
// order18m_markup and order18m_agr and writes joined lists to orders and codelist, so the tests
// insert their rows between steps 120.1 and 120.2.
class CodeListFillTest : public Versions117To122Test
{
protected:
    // Google Test makes a new fixture object for each test, so the three counters begin again each
    // time. The marking ids therefore start at 1, and the expected strings below can name them.
    int nextDoc = 9000;
    int nextMarkup = 1;
    int nextAgreement = 1;

    // A document of the descriptor with its orders row; returns its id.
    int order(int desc)
    {
        const int doc = nextDoc++;
        Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (%1, 'ORDER')").arg(doc));
        Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (%1, %2)").arg(doc).arg(desc));
        return doc;
    }

    // A marking row with its agreement codes (NULL written for a null pointer).
    void markup(int doc, const char* acc, const char* section, const char* security, const char* quantity,
                std::initializer_list<const char*> codes)
    {
        // A null pointer becomes NULL and an empty string becomes '', so that both kinds of
        // missing value can be given to the fill. Values are not escaped and must contain no
        // apostrophe.
        const auto lit = [](const char* v) {
            return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("NULL");
        };
        const int id = nextMarkup++;
        Exec(QStringLiteral("insert into order18m_markup (order_markup_id, doc_id, acc_code, section_code, security_code, "
                            "quantity1) values (%1, %2, %3, %4, %5, %6)")
                 .arg(id)
                 .arg(doc)
                 .arg(lit(acc), lit(section), lit(security), lit(quantity)));
        // Agreement ids rise in the order of the list, so the codes of a row have a definite
        // order: GA01 is stored before GA02, and the joined list is expected the same way.
        for (const char* code : codes)
            Exec(QStringLiteral("insert into order18m_agr (order_agr_id, order_markup_id, doc_id, code) values (%1, %2, %3, "
                                "%4)")
                     .arg(nextAgreement++)
                     .arg(id)
                     .arg(doc)
                     .arg(lit(code)));
    }
};

TEST_F(CodeListFillTest, MarkingOrdersGetTheirListsJoinedAndEachRowItsCodes)
{
    // Stopping at 120.1 matters: the codelist column does not exist yet, and the next step both
    // adds it and fills it from the rows inserted here.
    runThrough(&UpdateVersion120_1);
    // Only RU0001 gets a securities row. RU0002 and RU0009 have none here, so the list of names
    // for the marked order is expected to hold just one entry.
    Exec(QStringLiteral("insert into securities (security_c, short_name) values ('RU0001', 'Облигация А') on conflict do "
                        "nothing"));
    const int marked = order(509);
    // The three rows cover the gaps that a list may have. The first has an empty code between two
    // real ones, the second an empty account and no quantity, the third neither section nor
    // security but a quantity of 5.
    markup(marked, "ACC1", "S1", "RU0001", "10", {"GA01", "", "GA02"});
    markup(marked, "", "S2", "RU0002", nullptr, {"", nullptr});
    markup(marked, "ACC3", nullptr, nullptr, "5", {});
    const int other = order(510); // an 18/PAR order with marking rows is not summed up
    markup(other, "ACC9", "S9", "RU0009", "1", {"GA09"});
    Exec(QStringLiteral("update orders set depo_acc_code = 'kept' where doc_id = %1").arg(other));

    RunStep(&UpdateVersion120_2);

    // Missing parts are left out without an extra separator. The accounts ACC1, empty and ACC3
    // give ACC1; ACC3, and the pairs of security and quantity give RU0001 10, then RU0002 alone,
    // then 5 alone. The upright bar only separates the four columns.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', depo_acc_code, section_code, sec_code_count, secur_name) from orders "
                                  "where doc_id = %1")
                       .arg(marked)),
              QStringLiteral("ACC1; ACC3|S1; S2|RU0001 10; RU0002; 5|Облигация А"));
    EXPECT_EQ(text(QStringLiteral("select depo_acc_code from orders where doc_id = %1").arg(other)), QStringLiteral("kept"));
    // Codes within a row are joined with a comma and a blank, rows with a bare comma. A row whose
    // codes are all empty or null gets null, not an empty text. Row 4 belongs to the 18/PAR order
    // and still gets GA09, so codelist is filled for its row although its order is not summed up.
    EXPECT_EQ(Column(QStringLiteral("select order_markup_id || ':' || coalesce(codelist, '<null>') from order18m_markup "
                                    "order by 1")),
              QStringLiteral("1:GA01, GA02,2:<null>,3:<null>,4:GA09"));
}

TEST_F(CodeListFillTest, WithoutMarkingOrdersNothingChangesButTheColumnComes)
{
    runThrough(&UpdateVersion120_1);
    const int doc = order(510);
    markup(doc, "ACC9", "S9", "RU0009", "1", {});
    // The one order here is of type 18/PAR, so the whole orders table must read the same after the
    // step, while the column is still added for later use.
    const QString before = dump({"orders"});
    RunStep(&UpdateVersion120_2);
    EXPECT_TRUE(hasColumn(QStringLiteral("order18m_markup"), QStringLiteral("codelist")));
    EXPECT_EQ(dump({"orders"}), before);
    EXPECT_TRUE(text(QStringLiteral("select SQL_STR from SQLs where SQL_ID = 'report18m_1'")).contains(QStringLiteral("codelist")));
    // The print text reads codelist, so explaining it also proves that the column was added to the
    // table the text selects from.
    explainStored("report18m_1");
}

TEST_F(CodeListFillTest, TheFillRunsOnlyOnce)
{
    runThrough(&UpdateVersion120_2);
    // The order is inserted after 120.2 has run, when codelist already exists. The repeated step
    // must leave its lists null, so a later run cannot overwrite what has been stored in the
    // orders since.
    const int doc = order(509);
    markup(doc, "ACC1", "S1", "RU0001", "10", {"GA01"});
    RunStep(&UpdateVersion120_2);
    EXPECT_EQ(text(QStringLiteral("select coalesce(codelist, '<null>') from order18m_markup")), QStringLiteral("<null>"));
    EXPECT_EQ(text(QStringLiteral("select coalesce(depo_acc_code, '<null>') from orders where doc_id = %1").arg(doc)),
              QStringLiteral("<null>"));
}

// --- version 121 ----------------------------------------------------------

TEST_F(Versions117To122Test, Step121RegistersOrder18YAndTheOwnerListsInTwoParts)
{
    runThrough(&UpdateVersion121);
    EXPECT_EQ(storedVersion(), QStringLiteral("121"));
    EXPECT_EQ(text(QStringLiteral("select order_name || ':' || period || ':' || hde_def_period || ':' || hde_max_period || "
                                  "':' || in_use from order_codes where order_type_id = '18/Y'")),
              QStringLiteral("Замена обеспечения без подбора:1:1:90:N"));
    EXPECT_EQ(text(QStringLiteral("select isactive || ':' || body_table from order_descriptors where order_desc_id = 512")),
              QStringLiteral("N:order18"));
    EXPECT_EQ(pages(512), QStringLiteral("regform:0:-1,18Y_1:1:-1,reports:2:-1,history:3:-1,files:4:-1"));
    // Descriptors 609 and 610 are the two parts of the owner lists. Their pages are tied to
    // versions 236 and 237, while the pages of 18/Y above have version -1 and so belong to no
    // single version.
    EXPECT_EQ(pages(609), QStringLiteral("trz_stnd:0:236,history:1:236,trzfiles:2:236"));
    EXPECT_EQ(pages(610), QStringLiteral("trz_stnd:0:237,history:1:237,trzfiles:2:237"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || print_form_id || ':' || doc_version_id from rpt_rel_od "
                                    "where order_desc_id in (609, 610) order by 1")),
              QStringLiteral("609:104:236,610:104:237"));
    // The result also has rows for 18/MARK, 18/PAR and the forms MS18M and MS18P, which were
    // registered with step 120. After step 121 each of them must appear once under its document
    // type.
    EXPECT_EQ(Column(QStringLiteral("select doc_type || ':' || order_type_id from doc_type_code_reference where order_type_id "
                                    "in ('18/Y', '4RESTR47', '4RESTR48', '18/MARK', '18/PAR', 'MS18M', 'MS18P') order by 1")),
              QStringLiteral("ORDER:18/MARK,ORDER:18/PAR,ORDER:18/Y,REPORT:MS18M,REPORT:MS18P,TRANZIT:4RESTR47,"
                             "TRANZIT:4RESTR48"));
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from doc_type_categories where doc_tc_id = 'POG' and order_type_id "
                                    "in ('4RESTR47', '4RESTR48') order by 1")),
              QStringLiteral("4RESTR47,4RESTR48"));
    // The export and print texts read securities columns that later versions
    // add to order_sec; the copy runs now.
    explainStored("copy18y_1", QStringLiteral("order18"));
}

TEST_F(Versions117To122Test, TheTradersLoseShowRestAndGainThePriceCalculationOnce)
{
    runThrough(&UpdateVersion120_2);
    // The group may be missing from the start data, so it is made when needed. The right to
    // SHOWREST is then given to it, so that step 121 has something to take away.
    Exec(QStringLiteral("insert into s_groups (group_name) select 'Трейдеры' where not exists (select 1 from s_groups where "
                        "group_name = 'Трейдеры')"));
    Exec(QStringLiteral("insert into s_perm_items (permission_id, group_id) select p.rec_id, g.group_id from s_permissions p, "
                        "s_groups g where p.code = 'SHOWREST' and g.group_name = 'Трейдеры' on conflict do nothing"));
    const QString rights = QStringLiteral(
        "select p.code from s_perm_items i join s_permissions p on p.rec_id = i.permission_id join s_groups g on "
        "g.group_id = i.group_id where g.group_name = 'Трейдеры' and p.code in ('SHOWREST', 'SUOCALCPRICE') order by 1");
    // The new right can be given only if its permission exists, so the expected value depends on
    // the start data. The count is taken before the step, which means that the step is not
    // expected to create the permission itself.
    const int suoCalcPrice = count(QStringLiteral("s_permissions where code = 'SUOCALCPRICE'"));
    RunStep(&UpdateVersion121);
    EXPECT_EQ(Column(rights), suoCalcPrice ? QStringLiteral("SUOCALCPRICE") : QString());
    // A second run must not add the right again. The query does not remove duplicates, so a second
    // row would show as SUOCALCPRICE,SUOCALCPRICE.
    RunStep(&UpdateVersion121);
    EXPECT_EQ(Column(rights), suoCalcPrice ? QStringLiteral("SUOCALCPRICE") : QString());
}

TEST_F(Versions117To122Test, WithoutTheTradersGroupThePermissionsStayAsTheyAre)
{
    runThrough(&UpdateVersion120_2);
    // The members of the permission list go before the group, because they are found through the
    // group's name and could no longer be selected once the group is gone.
    Exec(QStringLiteral("delete from s_perm_items where group_id in (select group_id from s_groups where group_name = "
                        "'Трейдеры')"));
    Exec(QStringLiteral("delete from s_groups where group_name = 'Трейдеры'"));
    // The snapshot is taken after the deletions above, so the comparison covers only what step 121
    // does without the group.
    const QString before = dump({"s_perm_items"});
    RunStep(&UpdateVersion121);
    EXPECT_EQ(dump({"s_perm_items"}), before);
}

TEST_F(Versions117To122Test, Steps120To121RunTwiceLeaveTheSameRows)
{
    runThrough(&UpdateVersion121);
    // Each table is dumped separately so that a failure names the table that changed. Entry i of
    // the snapshots belongs to entry i of this array, and the comparison below depends on that.
    const char* const tables[] = {"order_codes", "order_descriptors", "order_views", "rpt_templates", "rpt_rel_od",
                                  "doc_versions", "xml_schemas", "xml_templates", "SQLs", "SQL_descriptors",
                                  "terminal_reports", "doc_type_categories", "doc_type_code_reference",
                                  "doc_category_doc_type_codes", "s_users_doc_rights", "s_perm_items"};
    QStringList first;
    for (const char* table : tables)
        first << dump({table});
    // Step 120 writes its own print text of 18/MARK, which 120.2 replaces.
    runFrom(&UpdateVersion119, &UpdateVersion121);
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(dump({tables[i]}), first[i]) << tables[i];
}

// --- version 122 ----------------------------------------------------------

class UserRightsTest : public Versions117To122Test
{
protected:
    // Brings the database to version 122 before each test of this group, so the tests find the
    // rights views, the user check and the FATCA tables ready.
    void SetUp() override
    {
        Versions117To122Test::SetUp();
        // A fatal assertion or a skip in the base SetUp leaves only that function and returns
        // here. Without this check the steps would run although the base had not finished its
        // preparation.
        if (HasFatalFailure() || IsSkipped())
            return;
        runThrough(&UpdateVersion122);
    }

    // Returns the id that the database gave the new user. In these tests A marks an active user,
    // and D one who must be treated as unknown.
    int user(const char* code, const char* status)
    {
        return Scalar(QStringLiteral("insert into s_users (user_code, user_name, user_status) values ('%1', 'u', '%2') "
                                     "returning user_id")
                          .arg(QString::fromUtf8(code), QLatin1String(status)))
            .toInt();
    }

    int group(const char* name)
    {
        return Scalar(QStringLiteral("insert into s_groups (group_name) values ('%1') returning group_id")
                          .arg(QString::fromUtf8(name)))
            .toInt();
    }

    // Returns the id of the reference row for a document type and order type, making it first when
    // it is missing. Rights are stored against this id and not against the two texts, and calling
    // it twice for the same pair gives the same row.
    int reference(const char* docType, const char* orderType)
    {
        Exec(QStringLiteral("insert into doc_type_code_reference (doc_type, order_type_id) select '%1', '%2' where not exists "
                            "(select 1 from doc_type_code_reference where doc_type = '%1' and order_type_id = '%2')")
                 .arg(QLatin1String(docType), QLatin1String(orderType)));
        return Scalar(QStringLiteral("select rec_id from doc_type_code_reference where doc_type = '%1' and order_type_id = "
                                     "'%2'")
                          .arg(QLatin1String(docType), QLatin1String(orderType)))
            .toInt();
    }

    void login(const char* name) const
    {
        // The last argument false keeps the setting for the whole session and not just for the
        // current transaction, so the queries sent afterwards still see this login name.
        Exec(QStringLiteral("select set_config('zelt.user_code', %1, false)").arg(StepLiteralForTest(name)));
    }

    // Doubles apostrophes so that a name can stand in an SQL literal. A backslash is passed on
    // unchanged, which the login names with a domain need.
    static QString StepLiteralForTest(const char* text)
    {
        QString t = QString::fromUtf8(text);
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("'%1'").arg(t);
    }

    QString checkUser() const { return text(QStringLiteral("select user_id from p_check_zelt_user()")); }
};

TEST_F(UserRightsTest, TheLoginNameIsFoundWithoutItsDomainOrWholeAndOnlyForAnActiveUser)
{
    const int ivanov = user("ivanov", "A");
    const int petrov = user("corp.petrov", "A");
    user("sidorov", "D");
    const int ref = reference("ORDER", "77");
    // The place-holder %3 stands in both rows, and one arg call fills both, so the two users get a
    // right on the same order type.
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) values (%1, %3), (%2, %3)")
             .arg(ivanov)
             .arg(petrov)
             .arg(ref));
    struct Case
    {
        const char* login;
        QString userId;
        const char* rights;
    };
    // A domain before a backslash is dropped, so DOMAIN\ivanov and ivanov are the same user. A dot
    // does not separate a domain: corp.petrov is found only as a whole. With two backslashes, no
    // part that remains equals corp.petrov, so the result is -1, as it is for an inactive or
    // unknown user.
    const Case cases[] = {
        {"DOMAIN\\ivanov", QString::number(ivanov), "ORDER:77"},
        {"ivanov", QString::number(ivanov), "ORDER:77"},
        {"corp.petrov", QString::number(petrov), "ORDER:77"},
        {"DOMAIN\\corp\\petrov", QStringLiteral("-1"), ""},
        {"sidorov", QStringLiteral("-1"), ""},
        {"nobody", QStringLiteral("-1"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        login(c.login);
        EXPECT_EQ(checkUser(), c.userId);
        EXPECT_EQ(Column(QStringLiteral("select doc_type || ':' || order_type_id from v_users_doc_rights where order_type_id "
                                        "= '77'")),
                  QString::fromLatin1(c.rights));
    }
}

// The user has no rights of his own and is only a member of a group that has both a document right
// and a category right. Both views must be empty, so the status has to be respected on the way
// through the group as well.
TEST_F(UserRightsTest, AnInactiveUserHasNoRightsEvenThroughAGroup)
{
    const int sidorov = user("sidorov", "D");
    const int g = group("Группа для проверки");
    Exec(QStringLiteral("insert into s_group_members (user_id, group_id) values (%1, %2)").arg(sidorov).arg(g));
    const int ref = reference("ORDER", "77");
    Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) values (%1, %2)").arg(g).arg(ref));
    // Which category is taken does not matter, so the first one found is used. The right exists
    // only if doc_categories has at least one row.
    Exec(QStringLiteral("insert into s_users_doc_categories_rights (group_id, doc_category_id) select %1, doc_category_id "
                        "from doc_categories limit 1")
             .arg(g));
    login("DOMAIN\\sidorov");
    EXPECT_EQ(checkUser(), QStringLiteral("-1"));
    EXPECT_EQ(count(QStringLiteral("v_users_doc_rights")), 0);
    EXPECT_EQ(count(QStringLiteral("v_users_doc_categories_rights")), 0);
}

TEST_F(UserRightsTest, ARightOnAnyOrderTypeGivesTheFiveStandardCategories)
{
    // All six categories are made sure to exist, the sixth being rpzPatterns. It must not appear
    // with the first right, which shows that the five are a fixed set and not simply everything in
    // the table.
    for (const char* code : {"kvbReports", "kvbOrders", "kvbReportInfoRequests", "kvbReportDepoOrders", "kvbOrderTemplates",
                             "rpzPatterns"})
        Exec(QStringLiteral("insert into doc_categories (code, caption) select '%1', '%1' where not exists (select 1 from "
                            "doc_categories where code = '%1')")
                 .arg(QLatin1String(code)));
    const int ivanov = user("ivanov", "A");
    const int g = group("Группа для проверки");
    Exec(QStringLiteral("insert into s_group_members (user_id, group_id) values (%1, %2)").arg(ivanov).arg(g));
    login("DOMAIN\\ivanov");
    const QString categories = QStringLiteral(
        "select c.code from v_users_doc_categories_rights v join doc_categories c on c.doc_category_id = v.doc_category_id "
        "order by 1");
    EXPECT_EQ(Column(categories), QString()) << "no rights, no categories";

    Exec(QStringLiteral("insert into s_users_doc_rights (group_id, doc_type_code_rec_id) values (%1, %2)")
             .arg(g)
             .arg(reference("ORDER", "77")));
    // The right comes through the group and is on an order type of ORDER. The expected order needs
    // a database collation that compares letters before case: by byte values kvbOrderTemplates
    // would come before kvbOrders, since T is less than s.
    EXPECT_EQ(Column(categories),
              QStringLiteral("kvbOrders,kvbOrderTemplates,kvbReportDepoOrders,kvbReportInfoRequests,kvbReports"));

    // This right belongs to the user directly and has the document type REPOZIT2, which adds
    // rpzPatterns. The five others must still appear once each, although the user now has two
    // rights that could bring them.
    Exec(QStringLiteral("insert into s_users_doc_rights (user_id, doc_type_code_rec_id) values (%1, %2)")
             .arg(ivanov)
             .arg(reference("REPOZIT2", "CM010")));
    EXPECT_EQ(Column(categories),
              QStringLiteral("kvbOrders,kvbOrderTemplates,kvbReportDepoOrders,kvbReportInfoRequests,kvbReports,rpzPatterns"));
}

TEST_F(UserRightsTest, Step122RegistersFatcaWithItsTablesAndCounterOnce)
{
    // SetUp has already run the whole chain, so the first checks read the result of the first run
    // of step 122.
    EXPECT_EQ(storedVersion(), QStringLiteral("122"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || isactive from order_descriptors "
                                    "where order_desc_id in (611, 612) order by 1")),
              QStringLiteral("611:FATCA:Y,612:FAINF:Y"));
    EXPECT_EQ(pages(611), QStringLiteral("trz_FATCA:0:-1,history:1:-1,trz_FAINF:2:-1,filefiles:3:-1"));
    EXPECT_EQ(text(QStringLiteral("select counter_value || ':' || system || ':' || caption || ':' || period from s_counters "
                                  "where counter_id = 'FATCA_NUM'")),
              QStringLiteral("0:N:Нумератор анкет FATCA:3"));
    EXPECT_TRUE(tableExists("tranzit_fatca_anketa"));
    EXPECT_TRUE(tableExists("tranzit_fatca_ticket"));
    // The column is set to a width of 100 so that the second run has something to do. The check at
    // the end expects 500, while the row snapshots taken here must stay the same.
    Exec(QStringLiteral("alter table tranzit_fatca_ticket alter column fatca_status type varchar(100)"));
    const QString first = dump({"order_codes", "order_descriptors", "order_views", "xml_templates", "s_counters",
                                "doc_type_code_reference", "s_users_doc_rights"});
    RunStep(&UpdateVersion122);
    EXPECT_EQ(dump({"order_codes", "order_descriptors", "order_views", "xml_templates", "s_counters",
                    "doc_type_code_reference", "s_users_doc_rights"}),
              first);
    EXPECT_EQ(text(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'tranzit_fatca_ticket' and column_name = "
                                  "'fatca_status'")),
              QStringLiteral("500"))
        << "a second run widens the statuses only";
}

} // namespace
