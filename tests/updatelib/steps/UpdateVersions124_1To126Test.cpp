// Versions 123 to 126 on the real chain: the report requests and order 97,
// the notification and confirmation tables, repository schemas 3.3 and 3.4,
// the obligation and collateral orders, order 530, the order-18 formats, the
// linked corporate actions of advices and the transit order 4RESTR44.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"

extern "C" void UpdateVersion123();
extern "C" void UpdateVersion124_1();
extern "C" void UpdateVersion125();
extern "C" void UpdateVersion125_2();
extern "C" void UpdateVersion126();

namespace {

// Common base of the version fixtures: Version is the state that ChainStepTest starts from,
// usually the one just before the step under test.
template <int Version>
class OnFullChain : public ChainStepTest<Version>
{
protected:
    // Can be called repeatedly in one test, as the advice test does for 71, 72 and 73: the status
    // row is shared and its insert ignores a conflict. The document id itself must be new.
    void insertDocument(int docId, const char* docType)
    {
        // The base class depends on the template parameter, so its Exec is found only through
        // this->.
        this->Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('NEW', 'Новый') on conflict do "
                                  "nothing"));
        this->Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status) values (%1, '%2', 'NEW')")
                       .arg(docId)
                       .arg(QLatin1String(docType)));
    }
};

using Version123Test = OnFullChain<122>;
// 124 only stamps; the template at 124 would hold 124.1.
class Version124_1Test : public OnFullChain<123>
{
protected:
    // Both collateral scripts add the basket code and the rule; whichever runs
    // second finds them and adds only its own columns. Runs the two scripts in
    // the order given and checks that every column of both is there.
    void expectCollateralColumnsAfter(const char* firstScript, const char* secondScript)
    {
        // The scripts are loaded and executed directly, not through a version step, since a step
        // would fix their order and the order is what is being varied.
        for (const char* script : {firstScript, secondScript})
            ExecuteScript(LoadScriptResource(QStringLiteral("steps/v124/%1.sql").arg(QLatin1String(script))));
        // The failure message names the script that ran first and the column, which is enough to
        // tell which order lost what. EXPECT lets the loop go on and report each missing column.
        for (const char* column :
             {"keep_bad_sec", "threshold", "search_sec", "basket_code", "basket_name", "no_public"})
            EXPECT_TRUE(hasColumn(QStringLiteral("order18"), QLatin1String(column)))
                << firstScript << " first: " << column;
        for (const char* column : {"mark_type", "acc_delivery", "sec_delivery", "rule", "security_type", "discount"})
            EXPECT_TRUE(hasColumn(QStringLiteral("order18m_markup"), QLatin1String(column)))
                << firstScript << " first: " << column;
    }
};
using Version125Test = OnFullChain<124>;
using Version126Test = OnFullChain<125>;

const char* const kRegistrationTables_v124_1To126Test[] = {"order_codes", "order_descriptors", "rpt_templates", "rpt_rel_od",
                                           "order_views", "xml_templates", "SQL_descriptors", "SQLs", "order_checks",
                                           "doc_type_code_reference", "doc_category_doc_type_codes",
                                           "s_users_doc_rights", "terminal_reports", "s_counters"};

TEST_F(Version123Test, RegistersReportRequestsOrder97AndUnitOrders)
{
    // Descriptor 520 is seeded together with inactive links to other print forms, so that the step
    // has something to replace; afterwards 115 must be its only link.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (520, '36/35', "
                        "'N')"));
    // Which two forms the limit picks does not matter: 115 is excluded, and the check below
    // accepts no other form.
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) select 520, print_form_id, 'N' "
                        "from rpt_templates where print_form_id <> 115 limit 2"));

    RunStep(&UpdateVersion123);

    EXPECT_EQ(storedVersion(), QStringLiteral("123"));
    // One row per new descriptor, with the order type, template and page set it must end up with.
    struct Case
    {
        int desc;
        const char* orderType;
        const char* template_;
        int source;      // the descriptor whose pages it copies (0: its own five)
        const char* oldEditor;
    };
    // For example, 517 is order 4C on template IF04C_3: it must have as many pages as descriptor
    // 125, and none of them may still use editor 4C_2. Order 97 has source 0 and is held to five
    // pages.
    const Case cases[] = {{517, "4C", "IF04C_3", 125, "4C_2"},   {514, "40", "IF444_40_5", 500, "40_4"},
                          {515, "41", "IF444_41_5", 502, "41_4"}, {516, "42", "IF444_40_5", 343, "42_3"},
                          {513, "97", "GF097", 0, "order97_old"}};
    for (const Case& c : cases) {
        // The inner join makes this also a check that xml_template_id points to an existing
        // template; new descriptors are registered inactive.
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, t.xml_template_name) from "
                                      "order_descriptors od join xml_templates t on t.xml_template_id = od.xml_template_id "
                                      "where od.order_desc_id = %1")
                           .arg(c.desc)),
                  QStringLiteral("%1|N|%2").arg(QLatin1String(c.orderType), QLatin1String(c.template_)))
            << c.desc;
        // The expected number is read from the source descriptor at run time, so the test does not
        // depend on how many pages the chain gave it.
        EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = %1").arg(c.desc)),
                  c.source ? count(QStringLiteral("order_views where order_desc_id = %1").arg(c.source)) : 5)
            << c.desc;
        // Copying the pages is not enough: the page with the earlier editor has to be switched
        // over, or the new format would open in the old form.
        EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = %1 and editor_uid = '%2'")
                            .arg(c.desc)
                            .arg(QLatin1String(c.oldEditor))),
                  0)
            << c.desc;
        // Order 97 (descriptor 513) has four query links, the others three.
        EXPECT_EQ(count(QStringLiteral("SQL_descriptors where order_desc_id = %1").arg(c.desc)), c.desc == 513 ? 4 : 3)
            << c.desc;
    }
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, print_form_id) from rpt_rel_od where "
                                    "order_desc_id = 520")),
              QStringLiteral("520|115"));
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'GS097'")), 1);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', period, hde_def_period, hde_max_period, in_use) from order_codes "
                                  "where order_type_id = '36/35'")),
              QStringLiteral("1|1|90|N"));
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '97'")),
              QStringLiteral("Изменение порядка направления отчетов"));
    // The rights hang on the document type code through rec_id, so this count also fails if the
    // code row for order 97 is missing.
    EXPECT_EQ(count(QStringLiteral("s_users_doc_rights r join doc_type_code_reference c on c.rec_id = "
                                   "r.doc_type_code_rec_id where c.doc_type = 'ORDER' and c.order_type_id = '97'")),
              4);
    EXPECT_TRUE(hasColumn(QStringLiteral("order97_swift_report"), QStringLiteral("s_sabst_swift_type")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order3536_request_owner"), QStringLiteral("odoc_place")));
    // At 123 the encumbrance id is still expected as a plain integer.
    EXPECT_EQ(text(QStringLiteral("select data_type from information_schema.columns where table_schema = current_schema() "
                                  "and table_name = 'ol_block_type' and column_name = 'ol_block_type_id'")),
              QStringLiteral("integer"));
}

// The step is run twice in a row and the registration tables are compared as dumps, so a
// duplicated, lost or altered row in them shows up, not just a changed count.
TEST_F(Version123Test, SecondRunOfTheOrderTablesScriptChangesNothing)
{
    RunStep(&UpdateVersion123);
    const QString before = dump({"order_codes", "order_descriptors", "order_views", "SQL_descriptors", "xml_templates",
                                 "terminal_reports", "rpt_rel_od", "doc_type_code_reference", "s_users_doc_rights"});

    RunStep(&UpdateVersion123);

    EXPECT_EQ(dump({"order_codes", "order_descriptors", "order_views", "SQL_descriptors", "xml_templates",
                    "terminal_reports", "rpt_rel_od", "doc_type_code_reference", "s_users_doc_rights"}),
              before);
}

// Here the owners table exists with doc_id as its key, which allows one owner per document. The
// step must move the key to request_owner_id and rename the columns: kvb_code to okvb_code,
// doc_name to odoc_name and doc_date to odoc_date.
TEST_F(Version123Test, UnitOwnersKeyedByDocumentOfAnEarlierBuildGetTheirOwnKey)
{
    Exec(QStringLiteral("create table order3536_request_owner (request_owner_id integer not null, doc_id integer not null, "
                        "kvb_code varchar(4), doc_name varchar(100), doc_date timestamp(3), "
                        "constraint pk_order3536_request_owner primary key (doc_id))"));
    insertDocument(901, "ORDER");
    Exec(QStringLiteral("insert into order3536_request_owner values (1, 901, '0001', 'Паспорт', '2020-02-03')"));

    RunStep(&UpdateVersion123);

    // Lists the columns of the key under its unchanged name. A key still on doc_id, or one over
    // both columns, would give a different string.
    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.key_column_usage where table_schema = "
                                    "current_schema() and constraint_name = 'pk_order3536_request_owner'")),
              QStringLiteral("request_owner_id"));
    // The values of the renamed columns stay with the owner.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', okvb_code, odoc_name, odoc_date::date) from "
                                  "order3536_request_owner")),
              QStringLiteral("0001|Паспорт|2020-02-03"));
    EXPECT_FALSE(hasColumn(QStringLiteral("order3536_request_owner"), QStringLiteral("kvb_code")));
    // The renamed column must also be widened, from 100 characters to 210.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                    "current_schema() and table_name = 'order3536_request_owner' and column_name = "
                                    "'odoc_name'"))
                  .toInt(),
              210);
}

// Dropping order4C makes the step fail partway. PostgreSQL rolls back table changes along with
// data, so the version must still be 122, the order tables must match their dump, and no order97
// with a doc_id may remain.
TEST_F(Version123Test, FailureInsideTheStepRollsBackOnlyThatStep)
{
    // Done before the step starts, so the drop itself is not undone by the step's rollback.
    Exec(QStringLiteral("drop table order4C cascade"));
    const QString before = dump({"order_codes", "order_descriptors"});

    // failureOf gives "<no failure>" when the step goes through. Without this check the test could
    // pass the wrong way, on a step that never failed.
    EXPECT_NE(failureOf(&UpdateVersion123), QStringLiteral("<no failure>"));

    EXPECT_EQ(storedVersion(), QStringLiteral("122"));
    EXPECT_EQ(dump({"order_codes", "order_descriptors"}), before);
    EXPECT_FALSE(hasColumn(QStringLiteral("order97"), QStringLiteral("doc_id")));
}

TEST_F(Version124_1Test, RegistersNotificationTablesSchema33AndTheNewOrders)
{
    RunStep(&UpdateVersion124_1);

    EXPECT_EQ(storedVersion(), QStringLiteral("124.1"));
    // The six tables do not share one key column, so having any one of the three names is taken as
    // proof that the table was created.
    for (const char* table : {"corp_action_notifications", "meeting_notifications", "information_letters",
                              "confirm_messages", "confirm_packages", "confirm_files"})
        EXPECT_TRUE(hasColumn(QLatin1String(table), QStringLiteral("doc_id")) ||
                    hasColumn(QLatin1String(table), QStringLiteral("msg_id")) ||
                    hasColumn(QLatin1String(table), QStringLiteral("cfile_id")))
            << table;
    // Schema 34 takes over as the active one and 33 is switched off, so the two are not active
    // side by side.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', version, isactive) from xml_schemas where xml_schema_id = 34")),
              QStringLiteral("3.3|Y"));
    EXPECT_EQ(text(QStringLiteral("select isactive from xml_schemas where xml_schema_id = 33")), QStringLiteral("N"));
    // Descriptor 817 is deliberately checked for absence: it must get no version under the new
    // schema.
    EXPECT_EQ(count(QStringLiteral("doc_versions where xml_schema_id = 34 and order_desc_id = 817")), 0);
    struct Case
    {
        int desc;
        const char* orderType;
        const char* template_;
        int links;
    };
    // Several descriptors may share a template, as 843 and 844 do with MF190, yet each needs its
    // own three query links and five pages.
    const Case cases[] = {{843, "19/4", "MF190", 3}, {844, "19/5", "MF190", 3}, {521, "18/MARK", "MF18M", 3},
                          {522, "18/CAR", "MF18C", 3}, {523, "18/BASK", "MF18B", 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.isactive, t.xml_template_name) from "
                                      "order_descriptors od join xml_templates t on t.xml_template_id = od.xml_template_id "
                                      "where od.order_desc_id = %1")
                           .arg(c.desc)),
                  QStringLiteral("%1|N|%2").arg(QLatin1String(c.orderType), QLatin1String(c.template_)))
            << c.desc;
        EXPECT_EQ(count(QStringLiteral("SQL_descriptors where order_desc_id = %1").arg(c.desc)), c.links) << c.desc;
        EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = %1").arg(c.desc)), 5) << c.desc;
    }
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '18/PAR'")),
              QStringLiteral("Анкета заемщика для сделок РЕПО с управлением обеспечением"));
    EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form in ('MS18C', 'MS18B')")), 2);
    EXPECT_EQ(text(QStringLiteral("select description from doc_status where doc_status = 'INCOMING_DOC'")),
              QStringLiteral("Анкета принята Репозитарием"));
    EXPECT_TRUE(hasColumn(QStringLiteral("o97_report_config"), QStringLiteral("f_replace_swift")));
}

// The step runs twice over a confirm_messages table that starts without a primary key. The first
// run must add the missing key, and the second must add neither a key nor a right again.
TEST_F(Version124_1Test, DeliveryRightAndKeysAreAddedOnce)
{
    // An earlier build made the messages table without its key.
    Exec(QStringLiteral("create table confirm_messages (msg_id integer generated by default as identity, msg_type "
                        "varchar(5), RECEPT_TIME timestamp(3), computer_name varchar(30), CONTRAGENT varchar(128), MAIL "
                        "varchar(320), SUBJ varchar(256), user_id integer)"));

    RunStep(&UpdateVersion124_1);
    // Taken between the two runs: it is compared with the full list of names for the first run and
    // with a fresh query for the second.
    const QString keys = Column(QStringLiteral("select constraint_name from information_schema.table_constraints where "
                                               "table_schema = current_schema() and table_name like 'confirm%' and "
                                               "constraint_type in ('PRIMARY KEY', 'FOREIGN KEY') order by 1"));
    const QString rights = dump({"s_permissions", "s_perm_items"});
    RunStep(&UpdateVersion124_1);

    // Three primary and three foreign keys, sorted by name. pk_confirm_messages is the one the
    // table made above lacked.
    EXPECT_EQ(keys, QStringLiteral("fk_confirm_files_confirm_packages,fk_confirm_messages_s_users,"
                                   "fk_confirm_packages_confirm_messages,pk_confirm_files,pk_confirm_messages,"
                                   "pk_confirm_packages"));
    EXPECT_EQ(Column(QStringLiteral("select constraint_name from information_schema.table_constraints where table_schema = "
                                    "current_schema() and table_name like 'confirm%' and constraint_type in ('PRIMARY "
                                    "KEY', 'FOREIGN KEY') order by 1")),
              keys);
    EXPECT_EQ(dump({"s_permissions", "s_perm_items"}), rights);
    EXPECT_EQ(count(QStringLiteral("s_permissions where code = 'SHOWDELIVERY'")), 1);
    // The right comes with two items, counted through the join so that items of other permissions
    // do not interfere.
    EXPECT_EQ(count(QStringLiteral("s_perm_items i join s_permissions p on p.rec_id = i.permission_id where p.code = "
                                   "'SHOWDELIVERY'")),
              2);
}

TEST_F(Version124_1Test, CollateralScriptsRunMarkingFirst)
{
    expectCollateralColumnsAfter("UPDATE_3103", "UPDATE_3105");
}

TEST_F(Version124_1Test, CollateralScriptsRunBasketsFirst)
{
    // The baskets script goes first here, so the marking script is the one that meets the shared
    // columns.
    expectCollateralColumnsAfter("UPDATE_3105", "UPDATE_3103");
}

// A threshold column that exists with the wrong type must be converted, not merely accepted
// because the name is there. numeric(10, 2) has to become varchar(12).
TEST_F(Version124_1Test, NumericThresholdOfAnEarlierBuildBecomesText)
{
    Exec(QStringLiteral("alter table order18 add column keep_bad_sec varchar(1)"));
    // Removes whatever the chain left, since adding a column that exists would fail; the numeric
    // one below is then certain to be the starting point.
    Exec(QStringLiteral("alter table order18 drop column if exists threshold"));
    Exec(QStringLiteral("alter table order18 add column threshold numeric(10, 2)"));

    RunStep(&UpdateVersion124_1);

    EXPECT_EQ(text(QStringLiteral("select data_type || '(' || character_maximum_length || ')' from "
                                  "information_schema.columns where table_schema = current_schema() and table_name = "
                                  "'order18' and column_name = 'threshold'")),
              QStringLiteral("character varying(12)"));
}

// The step fills individual_type for individuals that have none, whether null (row 2) or empty
// (row 3). OTHR in row 1 is kept, and the ENTY holder in row 4 stays null, so concat_ws yields
// just "4" for it.
TEST_F(Version124_1Test, OwnerListIndividualKindKeepsAnOtherKind)
{
    // The column is added ahead of the step, so the step must also cope with finding it in place.
    Exec(QStringLiteral("alter table ol_shareholders add column individual_type varchar(4)"));
    Exec(QStringLiteral("insert into ol_shareholders (ol_shareholder_id, individual_or_entity, individual_type) values "
                        "(1, 'INDV', 'OTHR'), (2, 'INDV', null), (3, 'INDV', ''), (4, 'ENTY', null)"));

    RunStep(&UpdateVersion124_1);

    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', ol_shareholder_id, individual_type) from ol_shareholders "
                                    "order by 1")),
              QStringLiteral("1|OTHR,2|INDV,3|INDV,4"));
}

TEST_F(Version125Test, RepositoryDictionaryIsEmptyAfterSchema34)
{
    // The fixture starts at 124, and it is 124.1 that registers schema 34 as active. It has to run
    // first for the check that 125 switches 34 off to mean anything.
    RunStep(&UpdateVersion124_1);
    Exec(QStringLiteral("insert into rpz2_dicts (Code, Sourse, DICT_Name, IN_Use) values ('A', 'B', 'C', 'Y')"));

    RunStep(&UpdateVersion125);

    // The row put in above must be gone: the dictionary's old content is not carried over to
    // schema 3.4.
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', version, isactive) from xml_schemas where xml_schema_id = 35")),
              QStringLiteral("3.4|Y"));
    EXPECT_EQ(text(QStringLiteral("select isactive from xml_schemas where xml_schema_id = 34")), QStringLiteral("N"));

    // A row is put back so that 125.2 has something to clear. Without it the second count of 0
    // would hold even if that step left the table untouched.
    Exec(QStringLiteral("insert into rpz2_dicts (Code, Sourse, DICT_Name) values ('A', 'B', 'C')"));
    RunStep(&UpdateVersion125_2);
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    // PostgreSQL reports a column default as an expression with its cast, hence the quotes and the
    // type in the expected text.
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_schema = "
                                  "current_schema() and table_name = 'rpz2_dicts' and column_name = 'in_use'")),
              QStringLiteral("'Y'::character varying"));
}

// The dump after the first run is the reference for the second, and the single counts below then
// pin down rows that a repeated insert would double.
TEST_F(Version126Test, RunTwiceLeavesOneRowPerKey)
{
    RunStep(&UpdateVersion126);
    const QString first = dump({"order_codes", "order_descriptors", "rpt_templates", "rpt_rel_od", "order_views",
                                "xml_templates", "SQL_descriptors", "SQLs", "doc_status", "doc_type2status",
                                "terminal_reports", "doc_versions", "doc_type_categories", "doc_type_code_reference",
                                "doc_category_doc_type_codes", "s_users_doc_rights"});

    RunStep(&UpdateVersion126);

    EXPECT_EQ(dump({"order_codes", "order_descriptors", "rpt_templates", "rpt_rel_od", "order_views", "xml_templates",
                    "SQL_descriptors", "SQLs", "doc_status", "doc_type2status", "terminal_reports", "doc_versions",
                    "doc_type_categories", "doc_type_code_reference", "doc_category_doc_type_codes",
                    "s_users_doc_rights"}),
              first);
    // Repeating the step must leave three query links per descriptor, not six.
    for (int desc : {159, 160, 161})
        EXPECT_EQ(count(QStringLiteral("SQL_descriptors where order_desc_id = %1").arg(desc)), 3) << desc;
    EXPECT_EQ(count(QStringLiteral("terminal_reports where order_type_id = '530' and report_form = 'GS036'")), 1);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_desc_id, xml_schema_id) from doc_versions where "
                                  "doc_version_id = 55")),
              QStringLiteral("162|18"));
    // The pattern matches both QUITTED and NQUITTED; each must be allowed for orders exactly once.
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_type2status where doc_type = 'ORDER' and doc_status like "
                                    "'%QUITTED' order by 1")),
              QStringLiteral("NQUITTED,QUITTED"));
}

// Three advices cover the cases: 71 has an action but no detail row, 72 has only empty values, and
// 73 has an action and two detail rows. 71 gets a new row, 72 gets none, and both rows of 73
// receive the values.
TEST_F(Version126Test, LinkedCorporateActionMovesIntoTheAdviceDetails)
{
    // The source columns are added only where the chain did not already create them, as the
    // inserts below need all three.
    if (!hasColumn(QStringLiteral("ol_advice"), QStringLiteral("ca_ref_ln")))
        Exec(QStringLiteral("alter table ol_advice add column ca_ref_ln varchar(16), add column ca_typ_ln varchar(12), add "
                            "column ca_nam_ln varchar(255)"));
    for (int doc : {71, 72, 73})
        insertDocument(doc, "ADVICE");
    Exec(QStringLiteral("insert into ol_advice (doc_id, ca_ref_ln, ca_typ_ln, ca_nam_ln) values (71, 'REF1', 'DVCA', "
                        "'Дивиденды'), (72, '', null, ''), (73, 'REF3', 'INTR', 'Купон')"));
    // The advice of 73 already has two detail rows; the highest id is above the counter.
    Exec(QStringLiteral("insert into ol_advice_detl (doc_id, ol_detl_id) values (73, 40), (73, 41)"));
    // The counter is set to 10, well below the existing detail id 41. Taking the next id from the
    // counter alone would give 11; the step must start above the higher of the two.
    Exec(QStringLiteral("delete from s_counters where counter_id = 'OL_DETL_ID'"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value, system) values ('OL_DETL_ID', "
                        "date '2020-01-01', 10, 'Y')"));

    RunStep(&UpdateVersion126);

    // The new row of 71 gets 42, one above 41, and so sorts last. 72 does not appear, which shows
    // that empty values create no detail row.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, ol_detl_id, ca_ref_ln, ca_typ_ln, ca_nam_ln) from "
                                    "ol_advice_detl where doc_id in (71, 72, 73) order by ol_detl_id")),
              QStringLiteral("73|40|REF3|INTR|Купон,73|41|REF3|INTR|Купон,71|42|REF1|DVCA|Дивиденды"));
    // The counter must end on the last id handed out, 42, so that the next detail row does not
    // collide with it.
    EXPECT_EQ(Scalar(QStringLiteral("select max(counter_value) from s_counters where counter_id = 'OL_DETL_ID'")).toInt(),
              42);
    // The old columns may go only after their values have moved; the result above and this check
    // together cover both halves.
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_advice"), QStringLiteral("ca_ref_ln")));
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_advice"), QStringLiteral("LinkedCorpActionNames")));
}

// A matching table that already has the potential column counts as up to date. The step must
// neither rebuild it nor add columns to it, so the same three names are expected in their original
// order.
TEST_F(Version126Test, ExistingMatchingTableWithPotentialIsLeftAlone)
{
    Exec(QStringLiteral("create table matching (matching_id integer primary key, doc_id integer not null, potential "
                        "varchar(18))"));

    RunStep(&UpdateVersion126);

    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = "
                                    "current_schema() and table_name = 'matching' order by ordinal_position")),
              QStringLiteral("matching_id,doc_id,potential"));
}

} // namespace
