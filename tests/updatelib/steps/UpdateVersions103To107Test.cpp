// Versions 103 to 107: the registrar exchange, obligation orders, resource
// marking, the processing-status message, repository corrections, the
// information request 40, the registrar transfer instruction and certificates.
#include "ChainStepTest.h"
#include "StepRuns.h"

// Runs the database update steps 102 to 107 against a PostgreSQL test database and checks with SQL
// what they leave behind. A test first brings the schema to the state it needs with runThrough,
// then often plants rows that the step under test has to convert, move or delete, runs that step
// by itself and reads the result back as comma-joined text. Reruns are checked by dumping a set of
// tables before and after and comparing the two texts. The 102 steps run just to reach version 103
// and have no checks of their own here. Expected strings hold exact ids, page numbers and spaces,
// so a change to a step's data has to be made here too.
extern "C" void UpdateVersion102();
extern "C" void UpdateVersion102_1();
extern "C" void UpdateVersion102_2();
extern "C" void UpdateVersion102_3();
extern "C" void UpdateVersion102_4();
extern "C" void UpdateVersion102_5();
extern "C" void UpdateVersion102_6();
extern "C" void UpdateVersion102_7();
extern "C" void UpdateVersion103();
extern "C" void UpdateVersion103_1();
extern "C" void UpdateVersion104();
extern "C" void UpdateVersion104_1();
extern "C" void UpdateVersion104_2();
extern "C" void UpdateVersion105();
extern "C" void UpdateVersion105_1();
extern "C" void UpdateVersion105_2();
extern "C" void UpdateVersion105_3();
extern "C" void UpdateVersion106();
extern "C" void UpdateVersion106_1();
extern "C" void UpdateVersion106_2();
extern "C" void UpdateVersion106_3();
extern "C" void UpdateVersion106_4();
extern "C" void UpdateVersion107();

namespace {

using Step = void (*)();

// The order here is the order of execution, and it is what "up to" and "after" mean in runThrough
// and runFrom. A step is picked by its function address, so a new step has to be declared above
// and entered at its place in the chain before a test can name it.
const Step kSteps[] = {
    &UpdateVersion102,   &UpdateVersion102_1, &UpdateVersion102_2, &UpdateVersion102_3, &UpdateVersion102_4,
    &UpdateVersion102_5, &UpdateVersion102_6, &UpdateVersion102_7, &UpdateVersion103,   &UpdateVersion103_1,
    &UpdateVersion104,   &UpdateVersion104_1, &UpdateVersion104_2, &UpdateVersion105,   &UpdateVersion105_1,
    &UpdateVersion105_2, &UpdateVersion105_3, &UpdateVersion106,   &UpdateVersion106_1, &UpdateVersion106_2,
    &UpdateVersion106_3, &UpdateVersion106_4, &UpdateVersion107,
};

// Starts from version 101, which is why the table begins with 102. A test calls runThrough once to
// build up the schema; runFrom continues from there and expects that the steps up to and including
// `after` have already run.
class LaterStepsTest : public ChainStepTest<101>
{
protected:
    // Runs the steps up to the one given (that one included).
    void runThrough(Step last)
    {
        // The helper knows nothing of the fixture, so the lambda passes each step on to the member
        // RunStep.
        RunStepsThrough(kSteps, last, [this](Step step) { RunStep(step); });
    }

    // Runs the steps after `after` up to `last`.
    void runFrom(Step after, Step last)
    {
        RunStepsFrom(kSteps, after, last, [this](Step step) { RunStep(step); });
    }

    // Snapshot of the registration tables for comparing the state before and after a rerun. A
    // change in a table that is not listed goes unnoticed, so a table that steps 104.1 or 106
    // start to fill should be added here.
    QString registrarDump() const
    {
        return dump({"order_codes", "order_descriptors", "doc_versions", "rpt_rel_od", "order_views", "xml_templates",
                     "xml_schemas", "SQL_descriptors", "SQLs", "order_checks", "doc_type_categories", "doc_status",
                     "dd_rel_types", "di_info_types", "doc_list_columns"});
    }
};

TEST_F(LaterStepsTest, RegistersTheObligationOrdersAndTheirTexts)
{
    runThrough(&UpdateVersion103);
    EXPECT_EQ(storedVersion(), QStringLiteral("103"));
    // Each row is folded into one string, id:type:body table:active flag, so a single comparison
    // covers all four orders. All of them must come out inactive (N).
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || body_table || ':' || isactive from "
                                    "order_descriptors where order_desc_id between 393 and 396 order by 1")),
              QStringLiteral("393:18/4:order18:N,394:18/5:order18:N,395:18/Z:order18:N,396:18/54:order18:N"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 395 order by page_number")),
              QStringLiteral("regform,18Z_1,reports,history,files"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_TYPE || ':' || SQL_ID from SQL_descriptors where order_desc_id = 393 order by 1")),
              QStringLiteral("CPY:copy18_1,RPT:report18_1,XML:XML18_v1"));
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'MS018'")), 1);
    EXPECT_EQ(text(QStringLiteral("select description from doc_types where doc_type = 'INFOMARK'")),
              QStringLiteral("Информационное письмо по маркированию ресурсов"));
    // The category is found by its own caption and its parent's, not by id, because ids are handed
    // out by the database. The result also proves the position in the tree: a category of that
    // caption under another parent would not match.
    EXPECT_EQ(Column(QStringLiteral("select c.sort_order || ':' || c.doc_type from doc_categories c join doc_categories p on "
                                    "p.doc_category_id = c.parent_category_id where c.caption = 'Маркирование' and p.caption "
                                    "= 'Документооборот с участниками ЭДО КВБ'")),
              QStringLiteral("10:TRANZIT"));
    // Page numbers have gaps (0, 2, 4), and they are compared as well as the order of the editors.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 410 order "
                                    "by page_number")),
              QStringLiteral("file_doc:0,history:2,filefiles:4"));
}

// Runs 103 a second time, over planted rows that still use the old order type. The step has to
// repoint what refers to 5RESTR39 and then remove the type itself, and the planted rows make sure
// that there is something to repoint.
TEST_F(LaterStepsTest, AReportsDescriptorOfTheOldTypeMovesAndTheOldTypeGoes)
{
    runThrough(&UpdateVersion103_1);
    // The type is entered first, so that the descriptor and the category row that follow refer to
    // an existing code.
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('5RESTR39', 'старый')"));
    Exec(QStringLiteral("update order_descriptors set order_type_id = '5RESTR39' where order_desc_id = 420"));
    Exec(QStringLiteral("insert into doc_type_categories (doc_tc_id, order_type_id) values ('POG', '5RESTR39')"));
    // Document version 126 is moved to a made-up descriptor 990 of type 35. After the step it must
    // point to 419, which shows that the step resets the link even when it finds another value
    // there.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id) values (990, '35')"));
    Exec(QStringLiteral("update doc_versions set order_desc_id = 990 where doc_version_id = 126"));
    RunStep(&UpdateVersion103);
    EXPECT_EQ(text(QStringLiteral("select order_type_id from order_descriptors where order_desc_id = 420")),
              QStringLiteral("5RESTR34"));
    EXPECT_EQ(count(QStringLiteral("order_codes where order_type_id = '5RESTR39'")), 0);
    EXPECT_EQ(count(QStringLiteral("doc_type_categories where order_type_id = '5RESTR39'")), 0);
    EXPECT_EQ(text(QStringLiteral("select order_desc_id from doc_versions where doc_version_id = 126")), QStringLiteral("419"));
    // The planted category row of the old type is gone, and POG must hold both replacement types,
    // each one once.
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from doc_type_categories where doc_tc_id = 'POG' and order_type_id "
                                    "in ('5RESTR34', '5RESTR38') order by 1")),
              QStringLiteral("5RESTR34,5RESTR38"));
}

// Checks p_check_vlem_version, which returns -1, 0 or 1 for the stored schema version against the
// given one, and records the given version as a side effect.
TEST_F(LaterStepsTest, TheOtherProgramsVersionIsStoredAndCompared)
{
    runThrough(&UpdateVersion103);
    struct Case {
        const char* stored; // nullptr: no row
        const char* given;
        int expected;
    };
    // Just the leading number counts: stored 5 against 5.2.1 gives 0, while 4 gives -1 and 6 gives
    // 1. A missing row gives -1 like an older version. Text that is no number raises no error:
    // stored abc against 1.0 gives 0, and stored 3 against x.1 gives 1.
    const Case cases[] = {
        {"4", "5.2.1", -1}, {"6", "5.2.1", 1}, {"5", "5.2.1", 0}, {"abc", "1.0", 0}, {nullptr, "2", -1}, {"3", "x.1", 1},
    };
    for (const Case& c : cases) {
        // Both rows are removed before each case, so that neither the schema version nor the
        // recorded application version of the previous case can influence the next.
        Exec(QStringLiteral("delete from control where systemid = 'SYS' and varname in ('VLEM_SCHEMA_VERSION', "
                            "'VLEM_APP_VERSION')"));
        if (c.stored)
            Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'VLEM_SCHEMA_VERSION', '%1')")
                     .arg(QLatin1String(c.stored)));
        // The null stands in the place of the procedure's output argument. PostgreSQL returns that
        // argument as a result row of CALL, and Scalar reads it from there.
        EXPECT_EQ(Scalar(QStringLiteral("call p_check_vlem_version('%1', null)").arg(QLatin1String(c.given))).toInt(),
                  c.expected)
            << (c.stored ? c.stored : "<none>") << " / " << c.given;
        // The version is stored in full, not cut to its leading number, and even x.1 is stored as
        // given.
        EXPECT_EQ(text(QStringLiteral("select varvalue from control where varname = 'VLEM_APP_VERSION'")),
                  QLatin1String(c.given));
    }
}

// An empty description and an omitted one are treated alike: the value goes from one to two to
// three, while the text from the first call stays.
TEST_F(LaterStepsTest, ASettingKeepsItsDescriptionWhenNoneIsGiven)
{
    runThrough(&UpdateVersion103);
    Exec(QStringLiteral("call p_set_db_param('SYS', 'MY_PARAM', 'one', 'Описание')"));
    Exec(QStringLiteral("call p_set_db_param('SYS', 'MY_PARAM', 'two', '')"));
    Exec(QStringLiteral("call p_set_db_param('SYS', 'MY_PARAM', 'three')"));
    EXPECT_EQ(text(QStringLiteral("select varvalue || '|' || description from control where varname = 'MY_PARAM'")),
              QStringLiteral("three|Описание"));
}

TEST_F(LaterStepsTest, TheContractInformationListIsRegisteredAndASecondRunOnlyRewritesColumns)
{
    runThrough(&UpdateVersion103_1);
    // The coalesce is needed because a null body_table would turn the whole concatenated string
    // into null. Order 387 has no body table at this version; it gets one by 105.3, which
    // RepositoryCorrectionsOfVersions105 checks.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id || ':' || coalesce(body_table, '') from "
                                    "order_descriptors where order_desc_id between 385 and 387 order by 1")),
              QStringLiteral("385:RF014:rpz_contract_info_list,386:RF0141:rpz_contract_info_list,387:RS007:"));
    // Reads as action, client flag, repository flag: REGIYY is REGI with Y and Y, RERENY is RERE
    // with N for the client and Y for the repository.
    EXPECT_EQ(Column(QStringLiteral("select action || f_client || f_repozit from rpz_allow_action where doc_version_id = 160 "
                                    "order by 1")),
              QStringLiteral("REGIYY,RERENY,RVSLNY"));
    EXPECT_EQ(count(QStringLiteral("doc_type2status where doc_type = 'RPZTANKT' and doc_status = 'DEREGISTERED'")), 1);
    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                                    "and table_name = 'v_repozit_client' order by ordinal_position")),
              QStringLiteral("code,short_name,rpztr_code_action"));
    // An empty middle part, as in order_name::40, means a column without a sort column. The limit
    // of 30 leaves columns with a lower position out of the check.
    EXPECT_EQ(Column(QStringLiteral("select l.field_name || ':' || coalesce(l.sort_column, '') || ':' || l.orderby from "
                                    "doc_list_columns l join doc_categories c on c.doc_category_id = l.doc_category_id where "
                                    "c.caption = 'Документооборот с Репозитарием' and l.orderby >= 30 order by l.orderby")),
              QStringLiteral("order_type_id:oc.order_type_id:30,order_name::40,msgAction::50,party_1_code::60,"
                             "party_1_name::70,party_2_code::80,party_2_name::90"));
    EXPECT_EQ(Column(QStringLiteral("select oder_type || dcc_rep from vl_cros_reports order by id")),
              QStringLiteral("40DB2,40E01,41DB2,41E01,41DB3,41E02,41E03"));
    // The list includes s_counters, so a second run may not move the counters on either, besides
    // leaving the registered rows as they are.
    const QString first = dump({"order_codes", "order_descriptors", "doc_versions", "rpt_rel_od", "order_views",
                                "rpz_allow_action", "s_counters", "doc_status", "doc_type2status", "doc_list_columns",
                                "vl_tosendliste07e09", "vl_cros_reports"});
    RunStep(&UpdateVersion103_1);
    EXPECT_EQ(dump({"order_codes", "order_descriptors", "doc_versions", "rpt_rel_od", "order_views", "rpz_allow_action",
                    "s_counters", "doc_status", "doc_type2status", "doc_list_columns", "vl_tosendliste07e09",
                    "vl_cros_reports"}),
              first);
}

// Step 104 comes first, then 104.1 twice, and the two runs of 104.1 are compared with each other.
// A transit document is present during both, so the routine also has to work on a database in use.
TEST_F(LaterStepsTest, TheRegistrarRoutineRunsThreeTimesToTheSameRows)
{
    runThrough(&UpdateVersion104);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'TRANZIT')"));
    EXPECT_EQ(text(QStringLiteral("select isactive from xml_schemas where xml_schema_id = 6")), QStringLiteral("N"));
    RunStep(&UpdateVersion104_1);
    const QString second = registrarDump();
    EXPECT_EQ(Column(QStringLiteral("select doc_version_id || ':' || order_desc_id from doc_versions where doc_version_id = 157")),
              QStringLiteral("157:411"));
    RunStep(&UpdateVersion104_1);
    EXPECT_EQ(registrarDump(), second);
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_status where doc_status = 'NEEDCURRCTRL'")),
              QStringLiteral("NEEDCURRCTRL"));
    EXPECT_EQ(Column(QStringLiteral("select info_type from di_info_types order by 1")),
              QStringLiteral("CALC_ACC,COE,DOC_CODE,INTR_STATUS,REP,SEC_LIST"));
}

// The row is written before 104 without a value for currency_control. The step has to give such
// existing rows N instead of leaving them null.
TEST_F(LaterStepsTest, AnExistingTransitDocumentIsNotUnderCurrencyControl)
{
    runThrough(&UpdateVersion103_1);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'TRANZIT')"));
    Exec(QStringLiteral("insert into tranzit_docs (doc_id, store_in_kvb, encrypted, delivery_timed_out) values (9001, 'N', 'N', 'N')"));
    RunStep(&UpdateVersion104);
    EXPECT_EQ(text(QStringLiteral("select currency_control from tranzit_docs where doc_id = 9001")), QStringLiteral("N"));
}

// Deactivating a format must not delete the document versions that refer to it, since their number
// is compared before and after the step.
TEST_F(LaterStepsTest, TheFirstRegistrarFormatEndsInactiveWithItsVersionsKept)
{
    runThrough(&UpdateVersion104_1);
    // A view of order 335 tied to version 157, which by now belongs to order 411. Step 104.2 has
    // to clear it and leave the views of 411 in the expected order.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id) values (335, "
                        "'stray', 0, 157)"));
    const int versions = count(QStringLiteral("doc_versions where xml_schema_id = 16"));
    RunStep(&UpdateVersion104_2);
    EXPECT_EQ(Column(QStringLiteral("select isactive from xml_schemas where version = 'FCDR_2012_01'")), QStringLiteral("N"));
    EXPECT_EQ(count(QStringLiteral("doc_versions where xml_schema_id = 16")), versions);
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 335 and doc_version_id = 157")), 0);
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 411 and "
                                    "doc_version_id = 157 order by page_number")),
              QStringLiteral("trz_stnd:0,Pg_StatusProcessingAdvice:3,history:6,trzfiles:9"));
}

TEST_F(LaterStepsTest, RepositoryCorrectionsOfVersions105)
{
    runThrough(&UpdateVersion105_3);
    EXPECT_EQ(storedVersion(), QStringLiteral("105.3"));
    // The rows are sorted as text, so 160 comes before 66. The trailing N is the client flag:
    // 160REREN is version 160, action RERE, flag N.
    EXPECT_EQ(Column(QStringLiteral("select doc_version_id || action || f_client from rpz_allow_action where action = 'RERE' "
                                    "and doc_version_id in (66, 160) order by 1")),
              QStringLiteral("160REREN,66REREN"));
    EXPECT_EQ(text(QStringLiteral("select body_table from order_descriptors where order_desc_id = 387")),
              QStringLiteral("rpz_contract_info_list"));
    EXPECT_EQ(Column(QStringLiteral("select kvb_code from partad_dicts where partad_dict_id = 'rep_dfi_type_et' order by 1")),
              QStringLiteral("ALLD,DLS4,REPO,SWAP"));
}

// Step 106 leaves the stored version at 105.3, so it can meet its own results on the next run and
// has to produce the same rows again.
TEST_F(LaterStepsTest, Version106StampsNothingAndRunsAgainAfterAFailure)
{
    runThrough(&UpdateVersion105_3);
    RunStep(&UpdateVersion106);
    EXPECT_EQ(storedVersion(), QStringLiteral("105.3"));
    const QString first = registrarDump();
    // A run that stopped after 106 starts again with 106.
    RunStep(&UpdateVersion106);
    EXPECT_EQ(registrarDump(), first);
    // The expected order is not byte order: client_name stands before DEPO_ACC_C, and SEC_LIST
    // before SECURITY_C. A database with the C collation would sort these rows differently and
    // fail here although the rules are right.
    EXPECT_EQ(Column(QStringLiteral("select field_name || ':' || length || ':' || coalesce(check_type, '') from order_checks "
                                    "where order_desc_id = 500 and variant = 'A' order by field_name")),
              QStringLiteral("client_name:0:,DEPO_ACC_C:12:R,END_DATE:0:,Quantity:0:,REP_FORM:0:,SEC_LIST:0:,SECURITY_C:0:"));
    // The brackets make the leading and trailing space visible. These spaces, like the one before
    // the closing quote of the caption and the one at the end of the order name below, are part of
    // the stored data and must not be trimmed.
    EXPECT_EQ(text(QStringLiteral("select '[' || person_type_name || ']' from pg_person_types where person_type = 'C'")),
              QStringLiteral("[ Контрагент ]"));
    EXPECT_EQ(text(QStringLiteral("select caption from rpt_rel_od where order_desc_id = 600 and print_form_id = 100")),
              QStringLiteral("ПФ 'Передаточное распоряжение по лицевому счету номинального держателя центрального депозитария '"));
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '4RESTR39'")).right(1),
              QStringLiteral(" "));
}

// The planted rule belongs to order 341, variant A, with required N, length 20 and its own
// caption. Order 500 must still end up with Y, 12 and the new caption, so a rule taken over from
// 341 may not win over the one the step defines.
TEST_F(LaterStepsTest, ACopiedRuleOfTheSameFieldGivesWayToTheNewRule)
{
    runThrough(&UpdateVersion105_3);
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(341, 'A', 'DEPO_ACC_C', 'N', 20, 'старое')"));
    RunStep(&UpdateVersion106);
    EXPECT_EQ(text(QStringLiteral("select required || length || caption from order_checks where order_desc_id = 500 and "
                                  "variant = 'A' and field_name = 'DEPO_ACC_C'")),
              QStringLiteral("Y12Номер счета депо"));
}

TEST_F(LaterStepsTest, RepositoryDatesKeepTheDayOnly)
{
    runThrough(&UpdateVersion106);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9001, 'REPOZIT')"));
    Exec(QStringLiteral("insert into rpz_clt_ma_trade_status_advice (doc_id, status_datetime) values (9001, "
                        "'2013-05-14 17:30')"));
    // The time lies 3 ms before midnight on purpose. Rounding would move the date to 15 May;
    // cutting off the time keeps 14 May, and that is what the test demands.
    Exec(QStringLiteral("insert into rpz_declaration_dtls (doc_id, maRealDate) values (9001, '2013-05-14 23:59:59.997')"));
    RunStep(&UpdateVersion106_1);
    EXPECT_EQ(text(QStringLiteral("select to_char(status_datetime, 'YYYY-MM-DD HH24:MI:SS.MS') from "
                                  "rpz_clt_ma_trade_status_advice")),
              QStringLiteral("2013-05-14 00:00:00.000"));
    EXPECT_EQ(text(QStringLiteral("select to_char(maRealDate, 'YYYY-MM-DD HH24:MI:SS.MS') from rpz_declaration_dtls")),
              QStringLiteral("2013-05-14 00:00:00.000"));
    EXPECT_EQ(storedVersion(), QStringLiteral("106.1"));
}

TEST_F(LaterStepsTest, SectionTypesAndThePrintFormsOfRequests40)
{
    runThrough(&UpdateVersion106_1);
    // Gives the four orders an active print form 83, so that the later steps have something to
    // switch off. Rows that already exist are left alone by the conflict clause.
    for (int desc : {342, 343, 344, 345})
        Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (%1, 83, 'Y') "
                            "on conflict do nothing").arg(desc));
    // 106.1 has already run, so this covers 106.2, 106.3 and 106.4.
    runFrom(&UpdateVersion106_1, &UpdateVersion106_4);
    EXPECT_EQ(text(QStringLiteral("select description from section_types where section_type = 'ММ'")),
              QStringLiteral("Блокировано для торгов. Рынок гос. ценных бумаг"));
    EXPECT_EQ(text(QStringLiteral("select '[' || description || ']' from section_types where section_type = '88'")),
              QStringLiteral("[Ценные бумаги для распределения Депонентам ]"));
    // Distinct folds the four orders into two rows: form 101 active, form 83 inactive. An order
    // with a different state would add a third row, but an order lacking one of the forms would
    // not show.
    EXPECT_EQ(Column(QStringLiteral("select distinct print_form_id || isactive from rpt_rel_od where order_desc_id between 342 "
                                    "and 345 order by 1")),
              QStringLiteral("101Y,83N"));
    EXPECT_EQ(storedVersion(), QStringLiteral("106.4"));
}

TEST_F(LaterStepsTest, CertificatesAndRevocationListsAreGost)
{
    runThrough(&UpdateVersion106_4);
    // The rows have to exist before 107, because the test is about what the step does with
    // certificates and lists already stored.
    Exec(QStringLiteral("insert into certificates (key_id, person_code) values ('K1', 'P1'), ('K2', 'P1')"));
    Exec(QStringLiteral("insert into crl (crl_id, isactive) values (1, 'Y')"));
    RunStep(&UpdateVersion107);
    EXPECT_EQ(storedVersion(), QStringLiteral("107"));
    EXPECT_EQ(Column(QStringLiteral("select distinct crypto_algorithm from certificates")), QStringLiteral("GOST"));
    EXPECT_EQ(Column(QStringLiteral("select distinct crypto_algorithm from crl")), QStringLiteral("GOST"));
    // The same key id under a second person must now be accepted, which needs person_code to be
    // part of the primary key. The catalogue query that follows confirms the two key columns,
    // sorted by name and not by their position in the index.
    Exec(QStringLiteral("insert into certificates (key_id, person_code) values ('K1', 'P2')"));
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and "
                                    "a.attnum = any(i.indkey) where i.indrelid = 'certificates'::regclass and i.indisprimary "
                                    "order by a.attname")),
              QStringLiteral("key_id,person_code"));
}

// With the new key (key_id, person_code) two such rows cannot both stay. The step has to fail with
// a message and leave the database at 106.4, without the new column.
TEST_F(LaterStepsTest, TwoCertificatesOfOneKeyAndPersonFailVersion107)
{
    runThrough(&UpdateVersion106_4);
    // Looks up the name of the primary key instead of assuming it, and does nothing if the table
    // has none. The key has to go before the next statement, as a table can have just one primary
    // key.
    Exec(QStringLiteral("do $$ declare n text; begin select conname into n from pg_constraint where conrelid = "
                        "'certificates'::regclass and contype = 'p'; if n is not null then execute format('alter table "
                        "certificates drop constraint %I', n); end if; end $$"));
    // This key tells the rows apart by subj, so K1 can be entered twice for P1, once with subject
    // a and once with b.
    Exec(QStringLiteral("alter table certificates add constraint pk_certificates primary key (key_id, subj)"));
    Exec(QStringLiteral("insert into certificates (key_id, subj, person_code) values ('K1', 'a', 'P1'), ('K1', 'b', 'P1')"));
    EXPECT_TRUE(failureOf(&UpdateVersion107).startsWith(QStringLiteral("Ошибка: ")));
    EXPECT_EQ(storedVersion(), QStringLiteral("106.4"));
    // The missing column shows that the failed step left no half-made change of the table, which a
    // later run would stumble over.
    EXPECT_FALSE(hasColumn(QStringLiteral("certificates"), QStringLiteral("crypto_algorithm")));
}

} // namespace
