// Versions 132 to 134.4: corporate-action instructions, section identifiers and
// the formats that carry them, tax disclosure, the reference books of order 19,
// the lock kinds of the background exchange, order 26, document numbers, the
// help page on the database's size, interest-rate books and the issuer list.
#include "ChainStepTest.h"
#include "StepRuns.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

#include <QCryptographicHash>


// Each fixture supplies a database at the end of the range before, and a test runs the steps up to
// the one it is about, often after planting rows or columns that an older database could hold. The
// results are read back through the catalogue and the registration tables. Three concerns recur: a
// repeated run leaves the same rows, data a user already has is kept, and a step that fails leaves
// the version where it was. The steps must run in order, as later ones rely on columns and
// descriptors of earlier ones; the last test checks the finished chain up to 134.4.
extern "C" void UpdateVersion132();
extern "C" void UpdateVersion132_1();
extern "C" void UpdateVersion132_2();
extern "C" void UpdateVersion132_3();
extern "C" void UpdateVersion132_4();
extern "C" void UpdateVersion132_5();
extern "C" void UpdateVersion133();
extern "C" void UpdateVersion133_4();
extern "C" void UpdateVersion134();
extern "C" void UpdateVersion134_2();
extern "C" void UpdateVersion134_4();

namespace {

using Step_v132To134Test = void (*)();

// The order here is the order of the run: runThrough passes the array on with the last step
// wanted. A step put in the wrong place would run against a database that is not ready for it.
const Step_v132To134Test kSteps132[] = {&UpdateVersion132,   &UpdateVersion132_1, &UpdateVersion132_2,
                          &UpdateVersion132_3, &UpdateVersion132_4, &UpdateVersion132_5};

// A database at 131.2, for the steps of 132.
class Versions132Test : public ChainStepTest<131>
{
protected:
    // Runs the steps of 132 up to the one given (that one included).
    void runThrough(Step_v132To134Test last)
    {
        // RunStep belongs to the fixture, so the lambda carries this to it for the steps the
        // helper hands back.
        RunStepsThrough(kSteps132, last, [this](Step_v132To134Test step) { RunStep(step); });
    }

    // Shared by the tests that repeat 132 and 132.5. A table missing from this list can gain
    // duplicate rows without those tests noticing, so a step that registers rows elsewhere needs
    // its table added.
    QString registrationDump() const
    {
        return dump({"order_codes", "order_descriptors", "doc_versions", "rpt_rel_od", "rpt_templates", "order_views",
                     "xml_templates", "xml_schemas", "SQL_descriptors", "SQLs", "order_checks", "sec_checks", "doc_types",
                     "doc_type_code_reference", "doc_category_doc_type_codes", "s_users_doc_rights", "o_rep_forms",
                     "suo_visualized_baskets", "rpz2_product_type", "rpz2_ref_events_model"});
    }

    QString columnsOf(const QString& table) const
    {
        // Gives the names in their stored letter case, joined by commas. The table name is
        // compared exactly, so it must be passed as the catalogue has it; the schema condition
        // keeps out a table of the same name elsewhere.
        return Column(QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                                     "and table_name = '%1' order by 1")
                          .arg(table));
    }
};

// A database at 132.5, for the steps of 133.
using Versions133Test = ChainStepTest<132>;
// A database at 133.12, for the steps of 134.
using Versions134Test = ChainStepTest<133>;
// The database the chain makes from the initial one up to 134.4.
using Versions134ChainTest = ChainStepTest<134>;

TEST_F(Versions132Test, TheInstructionCA331NamesTheOlderSchemaInItsDocumentVersion)
{
    runThrough(&UpdateVersion132);
    EXPECT_EQ(storedVersion(), QStringLiteral("132"));
    // Joining with || gives null as soon as one part is null, so a match also shows that none of
    // these fields was left empty.
    EXPECT_EQ(text(QStringLiteral("select order_type_id || ':' || body_table || ':' || isactive || ':' || xml_schema_id from "
                                  "order_descriptors where order_desc_id = 212")),
              QStringLiteral("CA331:iso_corp_action_instructions:Y:20"));
    // The document version names schema 19 while the descriptor above names 20. Both values are
    // expected, so making them equal would break this test.
    EXPECT_EQ(text(QStringLiteral("select order_desc_id || ':' || xml_schema_id from doc_versions where doc_version_id = 176")),
              QStringLiteral("212:19"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_template from order_descriptors d join "
                                  "xml_templates t on t.xml_template_id = d.xml_template_id where d.order_desc_id = 212")),
              QStringLiteral("CorporateActionInstruction:doc_unloader"));
    EXPECT_EQ(text(QStringLiteral("select print_form_id || ':' || isactive || ':' || doc_version_id from rpt_rel_od where "
                                  "order_desc_id = 212")),
              QStringLiteral("151:Y:176"));
    EXPECT_EQ(text(QStringLiteral("select order_name || ':' || in_use from order_codes where order_type_id = 'CA331'")),
              QStringLiteral("Инструкция по КД:N"));
    EXPECT_EQ(text(QStringLiteral("select schema_type || ':' || version from xml_schemas where xml_schema_id = 20")),
              QStringLiteral("KVB:2.0"));
    EXPECT_EQ(Column(QStringLiteral("select collateral_code from suo_visualized_baskets order by 1")),
              QStringLiteral("GCFEDBONDS,GCOLLATERAL,GCUSD,GCUSDLONG"));
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id from SQL_descriptors where order_desc_id = 211 order by 1")),
              QStringLiteral("CPY:copy199_3,RPT:report199_3,XML:xml199_3"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 210 order by page_number")),
              QStringLiteral("regform,07_6,reports,history,files"));
    EXPECT_TRUE(hasColumn(QStringLiteral("o07_payment_req"), QStringLiteral("payment_code")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order199"), QStringLiteral("payment_code")));
    EXPECT_EQ(text(QStringLiteral("select doc_version_id from doc_versions where order_desc_id = 849 and xml_schema_id = 37")),
              QStringLiteral("1292"));
    EXPECT_EQ(count(QStringLiteral("rpz2_product_type where order_desc_id = 820 and in_use = 'Y'")), 9);
    // Thirteen forms are listed and thirteen rows expected; a form the step passes over lowers the
    // count.
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id in (129, 210, 79, 76, 78, 2, 96, 64, 7, 14, 93, 12, 86) "
                                   "and version_cr = '11'")),
              13);
}

TEST_F(Versions132Test, Descriptor148EndsWithTheOnePrintForm7WhateverItHad)
{
    // One link is active and one is not, so the step has both sorts to clear away. The conflict
    // clause allows for a link the chain has already made.
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (148, 2, 'Y'), (148, 79, 'N') "
                        "on conflict do nothing"));
    runThrough(&UpdateVersion132);
    // The query does not filter on isactive: an old link that was merely switched off would still
    // appear and fail the comparison.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || isactive from rpt_rel_od where order_desc_id = 148")),
              QStringLiteral("7:Y"));
}

TEST_F(Versions132Test, AnOrderSecWithTheNewNameKeepsBothColumns)
{
    // The chain may have left either name, so both columns are added if absent. PostgreSQL refuses
    // to rename a column to a name already taken, so the step can get through only by leaving the
    // pair alone.
    Exec(QStringLiteral("alter table order_sec add column if not exists exposure_num varchar(50)"));
    Exec(QStringLiteral("alter table order_sec add column if not exists sec_exposure_num varchar(50)"));
    runThrough(&UpdateVersion132);
    EXPECT_TRUE(hasColumn(QStringLiteral("order_sec"), QStringLiteral("exposure_num")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order_sec"), QStringLiteral("sec_exposure_num")));
}

TEST_F(Versions132Test, TheObligationReferenceOfASecurityRowTakesItsNewName)
{
    // The opposite start to the test before: the new name must be free, or the step would keep
    // both columns and rename nothing.
    if (hasColumn(QStringLiteral("order_sec"), QStringLiteral("sec_exposure_num")))
        Exec(QStringLiteral("alter table order_sec drop column sec_exposure_num"));
    Exec(QStringLiteral("alter table order_sec add column if not exists exposure_num varchar(50)"));
    runThrough(&UpdateVersion132);
    EXPECT_FALSE(hasColumn(QStringLiteral("order_sec"), QStringLiteral("exposure_num")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order_sec"), QStringLiteral("sec_exposure_num")));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_version from order_descriptors d join xml_templates "
                                  "t on t.xml_template_id = d.xml_template_id where d.order_desc_id = 512")),
              QStringLiteral("MF018:2"));
}

TEST_F(Versions132Test, ASecondRunOf132LeavesTheSameRows)
{
    runThrough(&UpdateVersion132);
    const QString first = registrationDump();
    RunStep(&UpdateVersion132);
    EXPECT_EQ(registrationDump(), first);
}

TEST_F(Versions132Test, After132_1NoSecurityTemplateOfVersion3Remains)
{
    runThrough(&UpdateVersion132);
    // Planted after 132 so that 132.1 has a version 3 template to remove, whatever the chain left
    // behind.
    Exec(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) values "
                        "('SECURITY18', '<security/>', 3, '3') on conflict do nothing"));
    RunStep(&UpdateVersion132_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("132.1"));
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'SECURITY18' and xml_version = '3'")), 0);
    // The removal must go by version as well as by name, since versions 4 and 5 of the same
    // template have to be there afterwards.
    EXPECT_EQ(Column(QStringLiteral("select xml_version from xml_templates where xml_template_name = 'SECURITY18' and "
                                    "xml_version in ('4', '5') order by 1")),
              QStringLiteral("4,5"));
}

TEST_F(Versions132Test, ASectionColumnThatIsThereInAnyLetterCaseIsSkippedAndTheOthersAdded)
{
    // Stops just before 132.4, so that the column planted next is in place when that step looks
    // for it.
    runThrough(&UpdateVersion132_3);
    // The quotes keep the capitals; unquoted, PostgreSQL would fold the name to section_id and the
    // test would lose its point.
    Exec(QStringLiteral("alter table order10 add \"SECTION_ID\" varchar(8)"));
    RunStep(&UpdateVersion132_4);
    EXPECT_EQ(storedVersion(), QStringLiteral("132.4"));
    EXPECT_TRUE(columnsOf(QStringLiteral("order10")).contains(QStringLiteral("SECTION_ID")));
    // The list is split so that whole names are compared. A plain search in the joined text would
    // also hit a longer name that ends in section_id.
    EXPECT_FALSE(columnsOf(QStringLiteral("order10")).split(QLatin1Char(',')).contains(QStringLiteral("section_id")));
    // The column that was skipped must not end the work on its table: order10 still gets
    // corr_sec_id.
    EXPECT_TRUE(hasColumn(QStringLiteral("order10"), QStringLiteral("corr_sec_id")));
    // Tables besides order10, to show that the step went on past the skipped column.
    const std::pair<const char*, const char*> added[] = {
        {"sections", "section_id"}, {"order170", "corr_sec_id"},  {"order_sec", "sec_section_id"},
        {"order18m_markup", "mark_corr_sec_id"}, {"order40", "section_id"}, {"o93_change_params", "change_object_type"}};
    for (const auto& [table, column] : added)
        EXPECT_TRUE(hasColumn(QString::fromLatin1(table), QString::fromLatin1(column))) << table << "." << column;
}

TEST_F(Versions132Test, TheNewRequestAndChangeFormatsKeepOnlyTheReportFormCheck)
{
    runThrough(&UpdateVersion132_3);
    // The formats 514, 515 and 348 get one REP_FORM check and one other. If 132.4 carried the
    // checks over to 193, 194 and 199 unsifted, DEPO_ACC_C would turn up there.
    for (int desc : {514, 515, 348})
        Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                            "(%1, 'A', 'REP_FORM', 'Y', 0, 'Вид запроса'), (%1, 'A', 'DEPO_ACC_C', 'Y', 12, 'Счет') "
                            "on conflict do nothing")
                 .arg(desc));
    RunStep(&UpdateVersion132_4);
    for (int desc : {193, 194, 199}) {
        // Needed beside the next check, which a descriptor with no checks at all would also pass.
        EXPECT_GT(count(QStringLiteral("order_checks where order_desc_id = %1 and field_name = 'REP_FORM'").arg(desc)), 0) << desc;
        EXPECT_EQ(count(QStringLiteral("order_checks where order_desc_id = %1 and field_name <> 'REP_FORM'").arg(desc)), 0) << desc;
    }
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name from order_descriptors d join xml_templates t on t.xml_template_id "
                                  "= d.xml_print_template_id where d.order_desc_id = 194")),
              QStringLiteral("IF444_print_6"));
    // Only active links are counted, so the step may either delete the links to forms 117 and 144
    // or switch them off.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id in (514, 193) and print_form_id in (117, 144) and isactive = "
                                   "'Y'")),
              0);
}

TEST_F(Versions132Test, Order97KeepsOnlyItsTwoPrintTextsAndTheConverterTemplate)
{
    runThrough(&UpdateVersion132_3);
    // Leftovers of an earlier registration: two texts, a link from descriptor 513 to one of them,
    // and two templates. The checks after the step expect them gone.
    Exec(QStringLiteral("insert into SQLs (sql_id, sql_str) values ('xml97_v1', 'select 1'), ('copy97_v1', 'select 2') on "
                        "conflict do nothing"));
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, sql_id, sql_type, num) values (513, 'xml97_v1', 'XML', 0) "
                        "on conflict do nothing"));
    Exec(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) values "
                        "('ADDRESSES_97', '<a/>', 1, '1'), ('SECURITIES18', '<s/>', 4, '4') on conflict do nothing"));
    RunStep(&UpdateVersion132_4);
    // The query takes links of any type, so the planted XML link must have disappeared. The two
    // remaining texts are both of type RPT and are told apart by num, 0 and 1.
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id || ':' || num from SQL_descriptors where order_desc_id = "
                                    "513 order by num")),
              QStringLiteral("RPT:report97_v1:0,RPT:report97_v1+:1"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_version || ':' || t.xml_template from "
                                  "order_descriptors d join xml_templates t on t.xml_template_id = d.xml_template_id where "
                                  "d.order_desc_id = 513")),
              QStringLiteral("GF097:1:doc_unloader"));
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'ADDRESSES_97' and xml_version = '1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SQLs where sql_id in ('xml97_v1', 'copy97_v1')")), 0);
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'SECURITIES18' and xml_version = '4'")), 0);
}

TEST_F(Versions132Test, AFailureInside132_4UndoesThatStepOnly)
{
    runThrough(&UpdateVersion132_3);
    // Step 132.4 adds mark_corr_sec_id to this table, so with the table out of reach it has to
    // fail partway.
    Exec(QStringLiteral("alter table order18m_markup rename to order18m_markup_away"));
    EXPECT_NE(failureOf(&UpdateVersion132_4), QStringLiteral("<no failure>"));
    // The version stays at 132.3, and the columns and the descriptor 179 that the step would have
    // brought are absent, so its work was undone as a whole.
    EXPECT_EQ(storedVersion(), QStringLiteral("132.3"));
    EXPECT_FALSE(hasColumn(QStringLiteral("order10"), QStringLiteral("section_id")));
    EXPECT_FALSE(hasColumn(QStringLiteral("order_sec"), QStringLiteral("sec_section_id")));
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 179")), 0);
    // This column came with step 132, which shows that the undoing stops at the failed step and
    // does not reach back to earlier ones.
    EXPECT_TRUE(hasColumn(QStringLiteral("order199"), QStringLiteral("payment_code")));
}

TEST_F(Versions132Test, AnOlderTaxOrderTableGetsItsColumnsAndKeepsItsRows)
{
    runThrough(&UpdateVersion132_4);
    // An older, narrower form of both tables. The details refer to tax_orders here, whereas the
    // present form refers to documents, so the step must add columns and replace the foreign key
    // without dropping the stored order.
    Exec(QStringLiteral("create table tax_orders (doc_id integer not null, internal_reference varchar(35), "
                        "constraint pk_tax_orders primary key (doc_id))"));
    Exec(QStringLiteral("insert into tax_orders (doc_id, internal_reference) values (1, 'REF-1')"));
    Exec(QStringLiteral("create table tax_order_details (tax_order_detail_id integer not null, doc_id integer not null, "
                        "constraint pk_tax_order_details primary key (tax_order_detail_id), constraint "
                        "fk_tax_order_details_tax_orders foreign key (doc_id) references tax_orders (doc_id))"));
    RunStep(&UpdateVersion132_5);
    EXPECT_EQ(storedVersion(), QStringLiteral("132.5"));
    EXPECT_TRUE(hasColumn(QStringLiteral("tax_orders"), QStringLiteral("deponent")));
    EXPECT_TRUE(hasColumn(QStringLiteral("tax_orders"), QStringLiteral("action_name")));
    EXPECT_EQ(text(QStringLiteral("select internal_reference from tax_orders where doc_id = 1")), QStringLiteral("REF-1"));
    EXPECT_TRUE(hasColumn(QStringLiteral("tax_order_details"), QStringLiteral("tax_jurisdiction_desc")));
    // Lists every foreign key of the table, so the old one left beside the new one would show as a
    // second entry.
    EXPECT_EQ(Column(QStringLiteral("select c.conname || '>' || c.confrelid::regclass::text from pg_constraint c where c.conrelid "
                                    "= 'tax_order_details'::regclass and c.contype = 'f'")),
              QStringLiteral("fk_tax_order_details_documents>documents"));
}

TEST_F(Versions132Test, ASecondRunOf132_5LeavesOneRowPerKeyAndThePagesOf214)
{
    // Runs 132.5 once as the end of the range; the call after the dump is its second run.
    runThrough(&UpdateVersion132_5);
    const QString first = registrationDump();
    RunStep(&UpdateVersion132_5);
    EXPECT_EQ(registrationDump(), first);
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 214 order "
                                    "by page_number")),
              QStringLiteral("GF652RegForm:0,GF652_1:1,reports:2,history:3,files:4"));
    EXPECT_EQ(text(QStringLiteral("select description || ':' || filtered from doc_types where doc_type = 'TAX_DISC'")),
              QStringLiteral("Уведомление по налоговому раскрытию:1"));
    EXPECT_EQ(text(QStringLiteral("select order_type_id || ':' || body_table || ':' || xml_schema_id from order_descriptors where "
                                  "order_desc_id = 214")),
              QStringLiteral("65/2:tax_orders:21"));
    // The rights hang on the document type code, not on the descriptor, so they are reached by
    // joining doc_type_code_reference. The exact count catches rights given twice by the second
    // run.
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights r join doc_type_code_reference c on c.rec_id = r.doc_type_code_rec_id "
                                   "where c.doc_type = 'ORDER' and c.order_type_id = '65/2'")),
              4);
}

TEST_F(Versions133Test, ATerminalReportFormThatIsThereGetsNoSecondRow)
{
    // The order type is null on purpose. A comparison with null is never true in SQL, so a step
    // that looked for the pair of order type and form would miss this row and add another.
    Exec(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values (null, 'MS026')"));
    RunStep(&UpdateVersion133);
    EXPECT_EQ(storedVersion(), QStringLiteral("133"));
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'MS026'")), 1);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || body_table from order_descriptors "
                                    "where order_desc_id in (217, 218) order by 1")),
              QStringLiteral("217:26:order26,218:26/1:order26"));
    EXPECT_EQ(Column(QStringLiteral("select report_form from terminal_reports where report_form in ('IS40K', 'IS41K') order by 1")),
              QStringLiteral("IS40K,IS41K"));
    EXPECT_EQ(count(QStringLiteral("economic_activity_type")), 14);
    EXPECT_EQ(count(QStringLiteral("income_refunds")), 27);
    // The list of countries of variant B ends with a comma of its own.
    EXPECT_TRUE(text(QStringLiteral("select name from income_refunds where code = 'B'"))
                    .endsWith(QStringLiteral("Япония,, по максимальной ставке по иностранным бумагам")));
}

TEST_F(Versions133Test, RefundRatesWithAnIntegerPriorityAreMadeAgainAndOthersKeepTheirRows)
{
    // The type of priority decides the outcome. As an integer it marks the old shape: the table is
    // made again and filled with 80 rows. As text it is the present shape: the one row planted
    // stays and nothing is added.
    struct Case {
        const char* name;
        const char* priorityType;
        int rowsAfter;
    };
    const Case cases[] = {{"integer priority", "integer", 80}, {"text priority", "varchar(1)", 1}};
    for (const Case& c : cases) {
        Exec(QStringLiteral("drop table if exists income_refund_details"));
        // Apart from the type of priority the two tables are alike, so the difference in the
        // result can come from nothing else.
        Exec(QStringLiteral("create table income_refund_details (id integer not null primary key, income_refund_code varchar(1) "
                            "not null, priority %1 not null, code varchar(4) not null, name varchar(254) not null, method "
                            "varchar(7) not null, percent double precision not null)")
                 .arg(QLatin1String(c.priorityType)));
        // The quoted '1' is accepted for an integer as well as for a text column, which lets one
        // statement serve both cases. The percent is 9, where the step's own row for EQRF has 13.
        Exec(QStringLiteral("insert into income_refund_details values (1, '1', '1', 'EQRF', 'Акции РФ', 'Процент', 9)"));
        RunStep(&UpdateVersion133);
        EXPECT_EQ(count(QStringLiteral("income_refund_details")), c.rowsAfter) << c.name;
    }
    // Looks at the table the last case left, the one with text priority: 9 and not 13 shows that
    // the planted row was kept and not written over.
    EXPECT_EQ(Column(QStringLiteral("select priority || ':' || code || ':' || method || ':' || percent from income_refund_details "
                                    "where income_refund_code = '1' order by priority")),
              QStringLiteral("1:EQRF:Процент:9"));
}

TEST_F(Versions133Test, TheRatesOfTheRefundVariantsAreFilledInPriorityOrder)
{
    RunStep(&UpdateVersion133);
    struct Case {
        const char* refund;
        const char* rows;
    };
    // The percent is a double, which PostgreSQL writes without needless zeros: 13 and 7.5, not
    // 13.0 and 7.50.
    const Case cases[] = {
        {"1", "1:EQRF:Процент:13,2:BGRF:Процент:0,3:BCRF:Процент:20,4:BMRF:Процент:15,5:SFRN:Анкета:0"},
        {"0", "1:SRFE:Процент:0,2:SFRN:Процент:0"},
        {"H", "1:EQRF:Процент:10,2:BORF:Процент:7.5,3:SFRN:Анкета:0"},
        {"S", "1:SRFE:Процент:0,2:SFRN:Анкета:0"},
    };
    // The rows contain Cyrillic text and need fromUtf8; the one-character codes are plain ASCII,
    // for which QLatin1String is enough.
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select priority || ':' || code || ':' || method || ':' || percent from "
                                        "income_refund_details where income_refund_code = '%1' order by priority")
                             .arg(QLatin1String(c.refund))),
                  QString::fromUtf8(c.rows))
            << c.refund;
    EXPECT_EQ(count(QStringLiteral("income_refund_details")), 80);
}

TEST_F(Versions133Test, AnExistingSenderLockKindGetsNoRelationsAndTheExchangeLockGoes)
{
    // A SENDER kind under the user's own name, and below, with its relations removed. The step
    // must take it as it is: the name stays and no relations are added to it.
    Exec(QStringLiteral("insert into lock_types (lock_type, name, attempt_name, block_name) values ('SENDER', 'своя', 'своя', "
                        "'своя') on conflict do nothing"));
    Exec(QStringLiteral("delete from lock_rel where 'SENDER' in (attempt_lock, block_lock)"));
    RunStep(&UpdateVersion133);
    EXPECT_EQ(count(QStringLiteral("lock_rel where 'SENDER' in (attempt_lock, block_lock)")), 0);
    EXPECT_EQ(text(QStringLiteral("select name from lock_types where lock_type = 'SENDER'")), QStringLiteral("своя"));
    // RECEIVER, in contrast, gets its full set: a relation with ONLINE and with PARAM in both
    // directions, and one with itself.
    EXPECT_EQ(Column(QStringLiteral("select attempt_lock || '>' || block_lock from lock_rel where 'RECEIVER' in (attempt_lock, "
                                    "block_lock) order by 1")),
              QStringLiteral("ONLINE>RECEIVER,PARAM>RECEIVER,RECEIVER>ONLINE,RECEIVER>PARAM,RECEIVER>RECEIVER"));
    // The underscore in a like pattern stands for exactly one character, so the kind ONLINE itself
    // is not matched; ONLINE_SEND and ONLINE_RCV are, and each blocks only itself.
    EXPECT_EQ(Column(QStringLiteral("select attempt_lock || '>' || block_lock from lock_rel where attempt_lock like 'ONLINE_%' "
                                    "order by 1")),
              QStringLiteral("ONLINE_RCV>ONLINE_RCV,ONLINE_SEND>ONLINE_SEND"));
    EXPECT_EQ(count(QStringLiteral("lock_types where lock_type = 'RECEIVE_SEND'")), 0);
    // Removing the kind is not enough; the relations that name it on either side must go too, and
    // with them the one of AUTO_IE with itself.
    EXPECT_EQ(count(QStringLiteral("lock_rel where 'RECEIVE_SEND' in (attempt_lock, block_lock) or (attempt_lock = 'AUTO_IE' "
                                   "and block_lock = 'AUTO_IE')")),
              0);
    EXPECT_TRUE(hasColumn(QStringLiteral("locks"), QStringLiteral("path")));
}

TEST_F(Versions133Test, TheSemaphoreRowsTakeTheCommonSettingOrStayEmpty)
{
    struct Case {
        const char* name;
        const char* common; // nullptr: no common row
        const char* expected;
    };
    const Case cases[] = {{"with the common semaphore", "C:\\exchange\\sem.flg", "C:\\exchange\\sem.flg"},
                          {"without it", nullptr, "<null>"}};
    for (const Case& c : cases) {
        // The two new rows must go as well as the common one. The step leaves existing rows alone,
        // so in the second case those of the first would still hold its path.
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('AUTOIESEMAPHOREFILE', "
                            "'AUTOEXPORTSEMAPHOREFILE', 'AUTOIMPORTSEMAPHOREFILE')"));
        // With a null pointer no common row is written, and the step's two rows are expected to
        // exist with a null value.
        if (c.common)
            Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'AUTOIESEMAPHOREFILE', '%1')")
                     .arg(QString::fromLatin1(c.common)));
        RunStep(&UpdateVersion133);
        for (const char* row : {"AUTOEXPORTSEMAPHOREFILE", "AUTOIMPORTSEMAPHOREFILE"})
            EXPECT_EQ(text(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = '%1'")
                               .arg(QLatin1String(row))),
                      QString::fromLatin1(c.expected))
                << c.name << ": " << row;
    }
    EXPECT_EQ(text(QStringLiteral("select description from control where systemid = 'SYS' and varname = "
                                  "'AUTOIMPORTSEMAPHOREFILE'")),
              QStringLiteral("Файл - семафор авто импорта"));
    // A row that is there keeps its value.
    Exec(QStringLiteral("update control set varvalue = 'own' where systemid = 'SYS' and varname = 'AUTOEXPORTSEMAPHOREFILE'"));
    // The last case left no common setting. With this row the step has a value it could copy, so
    // the check that 'own' survives would fail if existing rows were written over.
    Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'AUTOIESEMAPHOREFILE', 'common')"));
    RunStep(&UpdateVersion133);
    EXPECT_EQ(text(QStringLiteral("select varvalue from control where systemid = 'SYS' and varname = 'AUTOEXPORTSEMAPHOREFILE'")),
              QStringLiteral("own"));
}

TEST_F(Versions133Test, ASecondRunOf133LeavesTheSameRows)
{
    RunStep(&UpdateVersion133);
    // One lambda for both dumps, so they are sure to cover the same tables.
    const auto all = [this] {
        return dump({"economic_activity_type", "income_refunds", "income_refund_details", "lock_types", "lock_rel", "control",
                     "order_codes", "order_descriptors", "rpt_rel_od", "order_views", "SQL_descriptors", "xml_templates",
                     "o_rep_forms", "order_checks", "terminal_reports", "doc_type_code_reference", "s_users_doc_rights",
                     "doc_category_doc_type_codes"});
    };
    const QString first = all();
    RunStep(&UpdateVersion133);
    EXPECT_EQ(all(), first);
}

TEST_F(Versions133Test, Step133_4NeverCutsAnEmailAddress)
{
    // A column without a limit has a null length, which becomes 0 here and is then stopped by the
    // assertion below.
    const QString lengthSql = QStringLiteral(
        "select coalesce(character_maximum_length, 0) from information_schema.columns where table_schema = current_schema() and "
        "table_name = 'order_emails' and column_name = 'email_name'");
    const int before = Scalar(lengthSql).toInt();
    // An assertion, so the test ends here if it does not hold: with a column of 60 or less an
    // unchanged length would prove nothing about cutting.
    ASSERT_GT(before, 60);
    RunStep(&UpdateVersion133_4);
    EXPECT_EQ(storedVersion(), QStringLiteral("133.4"));
    EXPECT_EQ(Scalar(lengthSql).toInt(), before);
}

TEST_F(Versions134Test, AMissingHelpRowFailsTheStepWithItsCode)
{
    Exec(QStringLiteral("delete from help_files where help_id = 'HELP_DB'"));
    // The whole message is compared, table name and code included, because it is what tells the
    // reader which row to restore.
    EXPECT_EQ(failureOf(&UpdateVersion134), QStringLiteral("Не найдена запись в таблице \"help_files\" с кодом \"HELP_DB\""));
    // The version is still the one the fixture started from, so the step can be run again once the
    // row is back.
    EXPECT_EQ(storedVersion(), QStringLiteral("133.12"));
}

TEST_F(Versions134Test, TheHelpPageIsReplacedWholeOnEveryRun)
{
    const QByteArray page = LoadResourceBytes(QStringLiteral("steps/v134/HELP_DB"));
    // Both sides write the hash in small hexadecimal letters, PostgreSQL's md5 and toHex alike, so
    // they can be compared as text.
    const QString expected = QString::fromLatin1(QCryptographicHash::hash(page, QCryptographicHash::Md5).toHex());
    const QString stored = QStringLiteral("select md5(help_file) from help_files where help_id = 'HELP_DB'");
    for (int run = 1; run <= 2; ++run) {
        // Spoils the page before each run. Otherwise the second pass would succeed on the page of
        // the first, even if the step wrote it just once.
        Exec(QStringLiteral("update help_files set help_file = 'old page' where help_id = 'HELP_DB'"));
        RunStep(&UpdateVersion134);
        EXPECT_EQ(text(stored), expected) << "run " << run;
    }
    EXPECT_EQ(storedVersion(), QStringLiteral("134"));
    EXPECT_EQ(count(QStringLiteral("doc_versions where order_desc_id = 222")), 1);
}

TEST_F(Versions134Test, DocumentNumbersAreWidenedTo255AndALongerColumnStays)
{
    struct Case {
        int length;
        int expected;
    };
    // The step widens but does not shorten: 50 becomes 255, while 300 is already above that and
    // stays.
    const Case cases[] = {{50, 255}, {300, 300}};
    for (const Case& c : cases) {
        // The lambda given to RunStep captures nothing, and a static variable can be used in it
        // without capture. It is assigned on a line of its own because an initializer would run in
        // the first pass only, leaving 50 for the second.
        static int length;
        length = c.length;
        // Set the column's length the way the steps do, with the views built on it.
        RunStep([] {
            // The flag is true just when the column grows. In the second pass the column stands at
            // 255 from the first, so 300 > 255 gives true.
            const int current = GetColumnSize(QStringLiteral("documents"), QStringLiteral("doc_num"));
            SetNVarCharColumnLength(QStringLiteral("documents"), QStringLiteral("doc_num"), length, length > current);
        });
        RunStep(&UpdateVersion134);
        EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                        "current_schema() and table_name = 'documents' and column_name = 'doc_num'"))
                      .toInt(),
                  c.expected)
            << c.length;
    }
}

TEST_F(Versions134Test, TheEarlierInterestRateBooksAreReshapedAndTheirRowsKept)
{
    // The earlier shape has a primary key and a status column; the present one has the constraint
    // uk_interest_rate_type and in_use instead. The rows planted here and below show what survives
    // the change.
    Exec(QStringLiteral("create table interest_rate_type (code varchar(8) not null, item_name varchar(256), currency_code "
                        "varchar(3), status varchar(1), source varchar(1), ticker varchar(60), constraint pk_interest_rate_type "
                        "primary key (code))"));
    Exec(QStringLiteral("insert into interest_rate_type values ('KEYRATE', 'Ключевая ставка', 'RUB', 'Y', 'C', 'KEY')"));
    Exec(QStringLiteral("create table methods_calculation_percent (code varchar(8) not null primary key, swift_code varchar(4), "
                        "base_name varchar(256), status varchar(1))"));
    Exec(QStringLiteral("insert into methods_calculation_percent values ('A360', 'A004', 'Факт/360', 'Y')"));
    Exec(QStringLiteral("create table methods_calculation_percent_tabl (methods_calculation_percent_code varchar(8), "
                        "currency_code varchar(3))"));
    Exec(QStringLiteral("insert into methods_calculation_percent_tabl values ('A360', 'RUB')"));
    RunStep(&UpdateVersion134_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("134.2"));
    // All constraints of the table are listed, so the old primary key left in place would show
    // beside the new one.
    EXPECT_EQ(Column(QStringLiteral("select conname from pg_constraint where conrelid = 'interest_rate_type'::regclass")),
              QStringLiteral("uk_interest_rate_type"));
    // The 'Y' that was stored in status must come out of in_use, so the value is carried over and
    // not merely the column renamed or added empty.
    EXPECT_EQ(Column(QStringLiteral("select code || ':' || in_use || ':' || ticker from interest_rate_type")),
              QStringLiteral("KEYRATE:Y:KEY"));
    EXPECT_FALSE(hasColumn(QStringLiteral("interest_rate_type"), QStringLiteral("status")));
    EXPECT_FALSE(hasColumn(QStringLiteral("methods_calculation_percent"), QStringLiteral("status")));
    EXPECT_EQ(count(QStringLiteral("methods_calculation_percent")), 1);
    // The currency rows are not carried over, unlike the row of methods_calculation_percent above:
    // this table ends empty, with a code column its earlier shape lacked.
    EXPECT_EQ(count(QStringLiteral("methods_calculation_percent_tabl")), 0);
    EXPECT_TRUE(hasColumn(QStringLiteral("methods_calculation_percent_tabl"), QStringLiteral("code")));
    for (const char* column : {"base_rate", "spread_rate", "int_meth"})
        EXPECT_TRUE(hasColumn(QStringLiteral("order19"), QString::fromLatin1(column))) << column;
}

TEST_F(Versions134Test, ASecondRunOf134_2LeavesTheSameRows)
{
    RunStep(&UpdateVersion134_2);
    const auto all = [this] {
        return dump({"order_descriptors", "rpt_templates", "rpt_rel_od", "order_views", "SQL_descriptors", "xml_templates",
                     "interest_rate_type", "methods_calculation_percent", "methods_calculation_percent_tabl"});
    };
    const QString first = all();
    RunStep(&UpdateVersion134_2);
    EXPECT_EQ(all(), first);
    // Read after the second run, so a link registered twice would lengthen this list.
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id from SQL_descriptors where order_desc_id = 237 order by 1")),
              QStringLiteral("CPY:copy190_3,RPT:report190_3,XML:xml190_3"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_version from order_descriptors d join xml_templates t on t.xml_template_id = "
                                  "d.xml_template_id where d.order_desc_id = 236 and t.xml_template_name = 'MF190'")),
              QStringLiteral("6"));
}

TEST_F(Versions134Test, TheIssuerListNumbersBothKindsOfIssuersWithACode)
{
    // ISS1 has a code and ISS2 an empty one, so just the first may enter the list.
    Exec(QStringLiteral("insert into issuers (person_code, short_name, name, fcsm_code, ogrn) values "
                        "('ISS1', 'Альфа', 'АО Альфа', 'F1', '1027700000001'), ('ISS2', 'Без кода', 'Без кода', '', '')"));
    // The registrar matters for the result: the view shows REG1 as the person code of ISS1, not
    // the issuer's own code.
    Exec(QStringLiteral("insert into securities (security_c, issuer_code, registrator_code) values ('SEC1', 'ISS1', 'REG1'), "
                        "('SEC2', 'ISS2', 'REG1')"));
    // TA2 and TA3 each miss one condition: TA2 has a code but is not in use, TA3 is in use but has
    // no code. TA1 meets both and appears under its own person code.
    Exec(QStringLiteral("insert into ta_issuers (person_code, issuer_full_name, fcsm_code, in_use) values "
                        "('TA1', 'ПАО Бета', 'F0', 'Y'), ('TA2', 'Гамма', 'F9', 'N'), ('TA3', 'Дельта', '', 'Y')"));
    RunStep(&UpdateVersion134_4);
    EXPECT_EQ(storedVersion(), QStringLiteral("134.4"));
    // The numbering runs across both kinds in order of the code, not kind by kind: F0 from
    // ta_issuers is 1 and F1 from issuers is 2. The name "row" is a keyword in PostgreSQL and
    // stays in quotes.
    EXPECT_EQ(Column(QStringLiteral("select fcsm_code || ':' || short_name || ':' || ta_doc || ':' || person_code || ':' || \"row\" "
                                    "from v_issuer_union order by \"row\"")),
              QStringLiteral("F0:ПАО Бета:Да:TA1:1,F1:Альфа:Нет:REG1:2"));
}

TEST_F(Versions134ChainTest, AnEmptyDatabaseReachesVersion134_4)
{
    // No step is called here; the fixture has already run the chain, and the test reads what it
    // left.
    EXPECT_EQ(storedVersion(), QStringLiteral("134.4"));
    // Gaps in the chain are tolerated for other versions; an entry that begins with 132, 133 or
    // 134 fails the test and is printed.
    for (const QString& gap : ChainGaps())
        EXPECT_FALSE(gap.startsWith(QLatin1String("132")) || gap.startsWith(QLatin1String("133")) ||
                     gap.startsWith(QLatin1String("134")))
            << gap.toStdString();
    EXPECT_EQ(count(QStringLiteral("lock_types where lock_type in ('ONLINE_SEND', 'ONLINE_RCV', 'SENDER', 'RECEIVER')")), 4);
}

} // namespace
