// Versions 48 to 50: document versions, the exchange with another depository,
// the owner-list order 62 report texts, issue codes and duplicate persons.
#include "ChainStepTest.h"

// Checks update steps 48, 49 and 50 against a real SQL database. The number given to a fixture is
// one less than the step it tests, and where a step fails the stored version is expected to stay
// at that number. A test usually plants rows that a user or an earlier run might have left, runs
// the step once or twice, and reads the tables back as one text, with commas between rows and bars
// between fields. Second runs look for doubled rows and overwritten data. Stored queries are
// fetched and executed too, so their text has to be valid SQL, not merely present.
extern "C" void UpdateVersion48();
extern "C" void UpdateVersion49();
extern "C" void UpdateVersion50();

namespace {

using UpdateVersion48Test = ChainStepTest<47>;
using UpdateVersion49Test = ChainStepTest<48>;
using UpdateVersion50Test = ChainStepTest<49>;

// Forms are tied to document versions here. Orders 139 and 140 get two forms for a version, orders
// 141 to 145 get one, and links that existed beforehand must not survive beside the new ones.
TEST_F(UpdateVersion48Test, RegistrarDescriptorsGetExactlyTheirVersionedPrintForms)
{
    // Plants a link with an old caption that the step has to clear away. If the base already holds
    // such a row the insert does nothing, and the test still holds.
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive, caption) values (141, 53, 'Y', 'старая') "
                        "on conflict do nothing"));
    Exec(QStringLiteral("update rpt_rel_od set caption = 'старая' where order_desc_id = 139"));
    RunStep(&UpdateVersion48);
    EXPECT_EQ(storedVersion(), QStringLiteral("48"));
    // Sorting by version first puts the active and the inactive form of a version side by side:
    // version 1 has 55 active and 56 inactive, version 2 has 52 and 53, version 3 has 57 and 58.
    // The planted caption must be gone from all of them.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', print_form_id, isactive, doc_version_id, caption) from rpt_rel_od "
                                    "where order_desc_id = 139 order by doc_version_id, print_form_id")),
              QStringLiteral("55|Y|1|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "56|N|1|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ,"
                             "52|Y|2|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "53|N|2|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ,"
                             "57|Y|3|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "58|N|3|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ"));
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 140")), 6);
    // One order with its expected rows, written as print form, document version and XML schema.
    struct Case {
        int desc;
        const char* expected;
    };
    // Version ids run on by three from order to order: 141 has 7 to 9, 142 has 10 to 12, and 145
    // ends at 21. The forms 55, 52, 57 and the schemas 5, 3, 6 repeat in the same sequence, so
    // 55|7|5 means form 55, version 7, schema 5.
    const Case cases[] = {
        {141, "55|7|5,52|8|3,57|9|6"},   {142, "55|10|5,52|11|3,57|12|6"}, {143, "55|13|5,52|14|3,57|15|6"},
        {144, "55|16|5,52|17|3,57|18|6"}, {145, "55|19|5,52|20|3,57|21|6"},
    };
    // The join also compares the order id, so a link to a version belonging to another order drops
    // out and shortens the list. Requiring a null caption leaves out old captioned rows, which is
    // why the total is counted separately below.
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', r.print_form_id, r.doc_version_id, v.xml_schema_id) from rpt_rel_od r "
                                        "join doc_versions v on v.doc_version_id = r.doc_version_id and v.order_desc_id = "
                                        "r.order_desc_id where r.order_desc_id = %1 and r.isactive = 'Y' and r.caption is null "
                                        "order by r.doc_version_id")
                             .arg(c.desc)),
                  QString::fromLatin1(c.expected))
            << c.desc;
    // Five orders with three versions make 15. A surviving planted row for order 141 would be
    // hidden by the caption filter above but would raise this count to 16.
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id between 141 and 145")), 15);
    // concat_ws skips nulls, so 1|KVB without a trailing bar means that the version of schema 1 is
    // null and not an empty string.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', xml_schema_id, schema_type, version) from xml_schemas order by 1")),
              QStringLiteral("1|KVB,2|PARTAD|1.0,3|PARTAD|1.2,4|FMQ|1.0,5|PARTAD|1.1,6|PARTAD|2.0"));
}

// A descriptor counts as a copy when it shares an order type with a built-in one but has another
// id. The step must switch off the copy and leave the built-in ones active.
TEST_F(UpdateVersion48Test, AUsersCopyOfARegistrarOrderTypeBecomesInactive)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (900, '4RESTR01', 'Y')"));
    RunStep(&UpdateVersion48);
    EXPECT_EQ(text(QStringLiteral("select isactive from order_descriptors where order_desc_id = 900")), QStringLiteral("N"));
    // With distinct, seven active descriptors collapse into a single Y. One that had been switched
    // off by mistake would turn the result into two values.
    EXPECT_EQ(Column(QStringLiteral("select distinct isactive from order_descriptors where order_desc_id between 139 and 145")),
              QStringLiteral("Y"));
    EXPECT_EQ(Column(QStringLiteral("select distinct t.xml_version from order_descriptors od join xml_templates t on "
                                    "t.xml_template_id = od.xml_template_id where od.order_desc_id between 139 and 145")),
              QStringLiteral("1.2-"));
}

TEST_F(UpdateVersion48Test, OrdersCategoryOfTheDepositoryIsRewrittenOnlyWhenThere)
{
    // A missing category gives an empty value that converts to 0, so the assertion below stops the
    // test before a child is inserted under a parent that does not exist.
    const int root = Scalar(QStringLiteral("select doc_category_id from doc_categories where caption = 'Документооборот с КВБ'"))
                         .toInt();
    ASSERT_GT(root, 0);
    const int orders = Scalar(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str) values (%1, "
                                             "'Поручения', 'старый') returning doc_category_id")
                                  .arg(root))
                           .toInt();
    RunStep(&UpdateVersion48);
    // The row is looked up by the id it got on insertion, so the step has to rewrite it in place.
    // Deleting it and adding a new one would leave nothing to find here.
    EXPECT_TRUE(text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(orders))
                    .startsWith(QStringLiteral("SELECT oc.order_type_id, oc.ORDER_NAME")));
}

// The category may have been removed by a user. The step must then neither fail nor create it
// again, and the version still moves to 48.
TEST_F(UpdateVersion48Test, WithoutTheOrdersCategoryTheStepGoesOn)
{
    Exec(QStringLiteral("delete from doc_categories where caption = 'Поручения' and parent_category_id in (select "
                        "doc_category_id from doc_categories where caption = 'Документооборот с КВБ')"));
    RunStep(&UpdateVersion48);
    EXPECT_EQ(storedVersion(), QStringLiteral("48"));
    // The parent is not restricted here, although the step itself adds another category with this
    // caption under the depositories. That one's query must therefore begin differently for the
    // count to be 0.
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Поручения' and sql_str like 'SELECT oc.order_type_id%'")), 0);
}

TEST_F(UpdateVersion48Test, DepositoryCategoriesAreRebuiltWithoutLeavingChildrenBehind)
{
    // The old top-level category has to exist beforehand, otherwise the test would not show that
    // the step copes with a tree that is already there.
    const int root = Scalar(QStringLiteral("select doc_category_id from doc_categories where caption = "
                                           "'Документооборот с участниками ЭДО КВБ' and parent_category_id is null"))
                         .toInt();
    ASSERT_GT(root, 0);
    RunStep(&UpdateVersion48);
    // The second run meets the tree built by the first one. It has to replace or keep it, because
    // a second top-level category would make the count below 2.
    RunStep(&UpdateVersion48);
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Документооборот с депозитариями'")), 1);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', c.caption, c.sort_order, c.doc_type) from doc_categories c join "
                                    "doc_categories p on p.doc_category_id = c.parent_category_id where p.caption = "
                                    "'Документооборот с депозитариями' order by c.sort_order")),
              QStringLiteral("Поручения|10|TRANZIT,Отчеты|20|TRANZIT"));
    // Looks through the whole table for rows whose parent id points nowhere, which is what
    // deleting a category without its children would leave.
    EXPECT_EQ(count(QStringLiteral("doc_categories c where c.parent_category_id is not null and not exists (select 1 from "
                                   "doc_categories p where p.doc_category_id = c.parent_category_id)")),
              0);
    const QString ordersId = text(QStringLiteral("select c.doc_category_id from doc_categories c join doc_categories p on "
                                                 "p.doc_category_id = c.parent_category_id where p.caption = "
                                                 "'Документооборот с депозитариями' and c.caption = 'Поручения'"));
    // Field names are sorted alphabetically to make the comparison stable, so the expected text
    // says nothing about the order of columns on screen.
    EXPECT_EQ(Column(QStringLiteral("select field_name from doc_list_columns where doc_category_id = %1 order by field_name")
                         .arg(ordersId)),
              QStringLiteral("contragent_code,description,doc_date,doc_num,form_code,order_name,order_type_id,"
                             "recipient_deliv_time"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by 1").arg(ordersId)),
              QStringLiteral("Date,fcode,status"));
    // The stored list query runs as it is.
    Exec(text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(ordersId)));
}

// The step finds the category by caption and cannot choose between two of them. It has to stop
// with a message naming the path, where the leading slash marks the top level.
TEST_F(UpdateVersion48Test, TwoDepositoryCategoriesOfOneCaptionFailTheStep)
{
    Exec(QStringLiteral("insert into doc_categories (caption) values ('Документооборот с депозитариями'), "
                        "('Документооборот с депозитариями')"));
    EXPECT_EQ(failureOf(&UpdateVersion48), QStringLiteral("Найдено несколько категорий \"/Документооборот с депозитариями\"."));
    EXPECT_EQ(storedVersion(), QStringLiteral("47"));
    // The table of document versions must not remain after the failure, so a failed step leaves
    // neither its version number nor its tables behind.
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_name = 'doc_versions'")), 0);
}

TEST_F(UpdateVersion48Test, ALostResourceRowFailsTheStep)
{
    // This PostgreSQL rule makes the insert of template 3001 succeed without storing a row. The
    // insert raises no error of its own, and the step has to notice the loss when it looks for the
    // row that should receive the resource.
    Exec(QStringLiteral("create rule keep_out_3001 as on insert to rpt_templates where new.print_form_id = 3001 do instead nothing"));
    EXPECT_EQ(failureOf(&UpdateVersion48), QStringLiteral("Не найдена запись для вставки ресурса <FMQXML>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("47"));
}

TEST_F(UpdateVersion48Test, TheExchangeModuleIsInstalled)
{
    // Taking the failure as text lets the assertion print the whole protocol when the step does
    // not go through. The text <no failure> stands for success.
    const QString failure = failureOf(&UpdateVersion48);
    ASSERT_EQ(failure, QStringLiteral("<no failure>")) << qPrintable(protocol.join(QLatin1Char('\n')));
    // Order 310 has one field fewer than the other two because its body table is null and
    // concat_ws leaves it out.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', od.order_desc_id, od.order_type_id, od.body_table, t.xml_template_name, "
                                    "od.xml_schema_id, od.print_form_id) from order_descriptors od join xml_templates t on "
                                    "t.xml_template_id = od.xml_template_id where od.order_desc_id in (301, 304, 310) order by 1")),
              QStringLiteral("301|3FMQ01|depo_order_adm|MODIFICATION_CLIENT_OR_ACCOUNT_DTLS_DEPO|4|3000,"
                             "304|3FMQ04|depo_order_inv|INSTRUCTION_TO_RECEIVE_DEPO|4|3000,"
                             "310|3FMQ10|STATEMENT_OF_ACCOUNTS_HOLDINGS_DEPO|4|3000"));
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id between 301 and 310")), 20);
    EXPECT_EQ(text(QStringLiteral("select description from depo_settlement_transaction_type where code = 'SECA'")),
              QStringLiteral("Открытие раздела счета депо"));
    EXPECT_EQ(text(QStringLiteral("select person_code from distribution_centers where distribution_center = 'FMQ'")),
              QStringLiteral("QX0006100000"));
    EXPECT_EQ(count(QStringLiteral("dl_form_code")), 16);
    EXPECT_EQ(count(QStringLiteral("distr_center_tables")), 12);
    EXPECT_EQ(Column(QStringLiteral("select data_type from information_schema.columns where table_name in ('depo_order_inv', "
                                    "'depo_order_adm') and column_name = 'quantity'")),
              QStringLiteral("double precision,double precision"));
    // Type and length are glued together without a space, so varchar(64) reads as character
    // varying64. Sorting by column name puts security_type before state_regi.
    EXPECT_EQ(Column(QStringLiteral("select data_type || character_maximum_length from information_schema.columns where "
                                    "table_name = 'securities' and column_name in ('security_type', 'state_regi') order by "
                                    "column_name")),
              QStringLiteral("character varying64,character varying32"));
    EXPECT_EQ(count(QStringLiteral("information_schema.columns where table_name = 'contragents' and column_name = 'dc'")), 0);
    EXPECT_EQ(count(QStringLiteral("pg_constraint where conname in ('depo_order_adm_fk_initiating_party_role', "
                                   "'depo_order_inv_fk_initiating_party_role')")),
              0);
    // The list is searched for a whole entry, so a longer protocol line that merely includes this
    // text would not match.
    EXPECT_TRUE(protocol.contains(QStringLiteral("Модуль \"Документооборот депозитариев\""))) << qPrintable(protocol.join('\n'));
}

// Data entered after the first run must come through a second one untouched. The tables are dumped
// as text before and after it and compared as a whole.
TEST_F(UpdateVersion48Test, ARerunKeepsSecurityCodesAndTypes)
{
    Exec(QStringLiteral("insert into persons (person_code) values ('P1')"));
    RunStep(&UpdateVersion48);
    Exec(QStringLiteral("insert into securities (security_c, state_regi, dc, security_type) values ('S1', '1-01', 'KVB', 'Акция')"));
    Exec(QStringLiteral("insert into depo_order_inv (tranzit_doc_id, proprietary_security_code, quantity) values (1, 'PSC1', 12.5)"));
    Exec(QStringLiteral("insert into depo_order_adm (tranzit_doc_id, proprietary_security_code, quantity) values (2, 'PSC2', 3)"));
    // The first run gave this person the system's own centre. Changing it by hand shows that a
    // rerun does not set it back.
    Exec(QStringLiteral("update persons set dc = 'FMQ' where person_code = 'P1'"));
    const QString before = dump({"securities", "depo_order_inv", "depo_order_adm", "persons", "rpt_rel_od", "doc_versions",
                                 "order_descriptors", "distr_center_tables", "dl_settlement_places"});
    RunStep(&UpdateVersion48);
    EXPECT_EQ(dump({"securities", "depo_order_inv", "depo_order_adm", "persons", "rpt_rel_od", "doc_versions",
                    "order_descriptors", "distr_center_tables", "dl_settlement_places"}),
              before);
    EXPECT_EQ(text(QStringLiteral("select security_type from securities where security_c = 'S1'")), QStringLiteral("Акция"));
}

// Existing persons get the centre KVB in the first run. P3 is added afterwards without a centre
// and must stay so, which shows that the filling is not repeated by a rerun.
TEST_F(UpdateVersion48Test, PersonsGetTheSystemsCentreOnce)
{
    Exec(QStringLiteral("insert into persons (person_code) values ('P1'), ('P2')"));
    RunStep(&UpdateVersion48);
    EXPECT_EQ(Column(QStringLiteral("select distinct dc from persons")), QStringLiteral("KVB"));
    Exec(QStringLiteral("insert into persons (person_code) values ('P3')"));
    RunStep(&UpdateVersion48);
    // The null is turned into a visible word, since otherwise it could not be told from an empty
    // string in the result.
    EXPECT_EQ(text(QStringLiteral("select coalesce(dc, '<null>') from persons where person_code = 'P3'")), QStringLiteral("<null>"));
}

TEST_F(UpdateVersion49Test, Order62ReportTextsAreReplacedAndLinkedOnce)
{
    // Two of the nine texts exist beforehand with old contents, so the step has to handle
    // replacing and adding in the same run.
    Exec(QStringLiteral("insert into SQLs (sql_id, sql_str) values ('rep62_3_v1', 'старый'), ('rep62_9_v1', 'старый')"));
    RunStep(&UpdateVersion49);
    RunStep(&UpdateVersion49);
    EXPECT_EQ(storedVersion(), QStringLiteral("49"));
    // Nine links after two runs mean that the second run did not add them again. Both planted
    // texts, 3 and 9, are linked like the new ones.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', num, sql_id, sql_type) from SQL_descriptors where order_desc_id = 146 "
                                    "and sql_type = 'RPT' order by num")),
              QStringLiteral("1|rep62_1_v1|RPT,2|rep62_2_v1|RPT,3|rep62_3_v1|RPT,4|rep62_4_v1|RPT,5|rep62_5_v1|RPT,"
                             "6|rep62_6_v1|RPT,7|rep62_7_v1|RPT,8|rep62_8_v1|RPT,9|rep62_9_v1|RPT"));
    EXPECT_NE(text(QStringLiteral("select sql_str from SQLs where sql_id = 'rep62_3_v1'")), QStringLiteral("старый"));
    EXPECT_EQ(text(QStringLiteral("select description from SQLs where sql_id = 'rep62_4_v1'")), QStringLiteral("shhcodin.dbf"));
    EXPECT_EQ(count(QStringLiteral("rpt_rel_od where order_desc_id = 146 and print_form_id = 59 and isactive = 'Y'")), 1);
    EXPECT_EQ(count(QStringLiteral("information_schema.views where table_name in ('v_person_reg_docs_indv', "
                                   "'v_partad_dict_indv')")),
              2);
}

// The rows form a chain by their ids: document 7001, register 1, shareholder 11, balances 21 and
// 22. The report query has to follow it from the document down to the balances.
TEST_F(UpdateVersion49Test, BalancesWithoutBlockingsGiveOnlyBalanceRows)
{
    RunStep(&UpdateVersion49);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (7001, 'ORDER')"));
    Exec(QStringLiteral("insert into ol_order62 (doc_id) values (7001)"));
    Exec(QStringLiteral("insert into ol_register_list (doc_id, ol_register_id) values (7001, 1)"));
    Exec(QStringLiteral("insert into ol_shareholders (ol_register_id, ol_shareholder_id, individual_or_entity) values (1, 11, 'INDV')"));
    Exec(QStringLiteral("insert into ol_sec_balances (ol_shareholder_id, ol_sec_balance_id, total_quantity) values (11, 21, 5), "
                        "(11, 22, 7)"));
    QString sql = text(QStringLiteral("select sql_str from SQLs where sql_id = 'rep62_6_v1'"));
    // The stored text carries a placeholder for the document id, which is filled in by hand here
    // before the query can run.
    sql.replace(QStringLiteral("%0:d"), QStringLiteral("7001"));
    // Without blockings there is one row of type 1 for a balance: 5 units for 21 and 7 units for
    // 22. No empty row of type 3 may appear.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', REC_ID, REC_TYPE, UNITS, SEC_ID) from (%1) t").arg(sql)),
              QStringLiteral("11|1|5|21,11|1|7|22"));
    Exec(QStringLiteral("insert into ol_blocked (ol_sec_balance_id, ol_blocked_id, blocked_category, blocked_quantity, "
                        "order_reg_num) values (21, 31, 'FRZ', 2, 'R-1')"));
    // Blocking 2 of the 5 units adds a row of type 3 with quantity 2 and the number R-1, while the
    // balance row still shows the full 5. The single trailing bar in a balance row means that one
    // of its last two fields is null and the other an empty string.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', REC_ID, REC_TYPE, UNITS, ADD_UNITS, IN_DOC_NUM) from (%1) t").arg(sql)),
              QStringLiteral("11|1|5|,11|1|7|,11|3|2|2|R-1"));
}

// A row without a centre goes when its code occurs more than once. A keeps its KVB row, B loses
// both rows because neither has a centre, the single C receives KVB, and D keeps FMQ.
TEST_F(UpdateVersion50Test, DuplicatePersonsWithoutACentreGoAndSinglesGetTheSystemsCentre)
{
    // Emptying the table first lets the expected text list the complete contents.
    Exec(QStringLiteral("delete from persons"));
    Exec(QStringLiteral("insert into persons (person_code, dc) values ('A', 'KVB'), ('A', null), ('B', null), ('B', null), "
                        "('C', null), ('D', 'FMQ')"));
    RunStep(&UpdateVersion50);
    EXPECT_EQ(storedVersion(), QStringLiteral("50"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', person_code, dc) from persons order by 1")),
              QStringLiteral("A|KVB,C|KVB,D|FMQ"));
}

TEST_F(UpdateVersion50Test, IssueCodesAndSettlementPlaceColumnsRunTwiceAlike)
{
    RunStep(&UpdateVersion50);
    const QString columns = Column(QStringLiteral("select table_name || '.' || column_name from information_schema.columns where "
                                                  "table_name in ('issue_codes', 'settl_places') order by 1"));
    RunStep(&UpdateVersion50);
    EXPECT_EQ(Column(QStringLiteral("select table_name || '.' || column_name from information_schema.columns where "
                                    "table_name in ('issue_codes', 'settl_places') order by 1")),
              columns);
    // Two empty lists would also be equal, so these checks make sure that the compared columns are
    // really there.
    EXPECT_TRUE(columns.contains(QStringLiteral("issue_codes.in_use")));
    EXPECT_TRUE(columns.contains(QStringLiteral("settl_places.dep_name")));
}

TEST_F(UpdateVersion50Test, AFailureRollsBackTheStepOnly)
{
    // Without this table the step breaks on the way. The table of issue codes must then be absent
    // as well, and the version stays at 49.
    Exec(QStringLiteral("drop table settl_places"));
    EXPECT_THROW(RunStep(&UpdateVersion50), std::exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("49"));
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_name = 'issue_codes'")), 0);
}

} // namespace
