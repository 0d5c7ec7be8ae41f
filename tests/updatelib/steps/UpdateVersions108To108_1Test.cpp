// Versions 108 and 108.1: owner-list format 2, the scheduled account report,
// the pledgee of owner-list encumbrances and the wider bank-edition columns.
#include "ChainStepTest.h"

// Checks update steps 108 and 108.1, each from a database brought to the version just before it.
// The tests plant rows or alter columns first, run the one step and then compare registration
// rows, document states and column types read back by SQL. Much of the attention goes to what a
// step must leave alone: rows on a second run, documents in other states and columns that are
// already there or already wider.
extern "C" void UpdateVersion108();
extern "C" void UpdateVersion108_1();

namespace {

using UpdateVersion108Test = ChainStepTest<107>;
using UpdateVersion108_1Test = ChainStepTest<108>;

// Tables compared before and after the second run of 108. The list is a namespace constant, so the
// array behind it lives as long as the program and can be passed to dump at any time.
const std::initializer_list<const char*> kRegistrationTables = {
    "order_descriptors", "order_views", "order_checks", "sec_checks", "SQL_descriptors", "rpt_rel_od",
    "rpt_templates",     "SQLs",        "xml_templates", "o_rep_forms"};

// Checks the new orders 501 and 502 in detail, then runs the step again and demands identical
// rows.
TEST_F(UpdateVersion108Test, TheNewFormatsAreRegisteredInactiveAndASecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion108);
    EXPECT_EQ(storedVersion(), QStringLiteral("108"));
    // The inner join to xml_templates means that an order without a valid template would be
    // missing from the result, not just show an empty name.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', od.order_desc_id, od.order_type_id, od.body_table, od.isactive, "
                                    "t.xml_template_name, t.xml_version) from order_descriptors od join xml_templates t "
                                    "on t.xml_template_id = od.xml_template_id where od.order_desc_id in (501, 502) "
                                    "order by 1")),
              QStringLiteral("501|62|ol_order62|N|REGISTER_OF_SHAREHOLDERS|2,502|41|order40|N|IF444_5|5"));
    // concat_ws skips nulls together with their separator, so check_type goes through coalesce.
    // That is why END_DATE|0|... ends with a bar: the empty check type still takes its place.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, length, caption, coalesce(check_type, '')) from "
                                    "order_checks where order_desc_id = 502 and variant = 'B' and field_name in "
                                    "('REP_FORM', 'SEC_LIST', 'START_DATE', 'END_DATE', 'DEPO_ACC_C') order by 1")),
              QStringLiteral("DEPO_ACC_C|12|Номер счета депо|R,END_DATE|0|Отчетный период по|,REP_FORM|0|Вид запроса|X,"
                             "SEC_LIST|0|По ценным бумагам|,START_DATE|0|Отчетный период с|"));
    // The template is compared as a whole, including the space after the closing tag.
    EXPECT_EQ(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'IF444_5' and "
                                  "xml_template_version = 5")),
              QStringLiteral("<IF444> <#rep_form> <#sec_list> <#full tag=type_form> <#on_finish> <#period> "
                             "<#start_date type=DATE> <#end_date type=DATE> <#section_t tag=serv_place> <#depo_acc_c> "
                             "<#section_c tag=sec_c> <#security_c> <#make_trans tag=make_transf> <#security_isin> "
                             "<#CORPORATE_ACTION_REFERENCE_KVB tag=reference> <#incl_bal> </IF444> "));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_ID, NUM) from SQL_descriptors where order_desc_id = 501 "
                                    "order by NUM")),
              QStringLiteral("rep62_1_v2|1,rep62_2_v2|2,rep62_3_v2|3,rep62_4_v2|4,rep62_5_v2|5,rep62_6_v2|6,rep62_7_v2|7,"
                             "rep62_8_v2|8,rep62_9_v2|9"));
    EXPECT_EQ(text(QStringLiteral("select version_cr from rpt_templates where print_form_id = 102")), QStringLiteral("11"));
    // Order 501 must have as many views as order 146. The number is compared, not the editors, so
    // the test also holds if the views of 146 change earlier in the chain.
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 501")),
              count(QStringLiteral("order_views where order_desc_id = 146")));
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 502 and editor_uid = '41_3'")), 0);

    const QString once = dump(kRegistrationTables);
    // Sets the version back, so that the second run starts from the same version as the first. The
    // control table is not in kRegistrationTables, so this does not disturb the comparison.
    Exec(QStringLiteral("update control set VarValue = '107' where varname = 'SCHEMA_VERSION'"));
    RunStep(&UpdateVersion108);
    EXPECT_EQ(dump(kRegistrationTables), once);
}

TEST_F(UpdateVersion108Test, AccruedSecuritiesReportsAreArchivedAndTheirCategoryLeavesTheTree)
{
    // The states are entered first because the documents below use them; the conflict clause lets
    // the test work whether or not the chain has already filled the table.
    Exec(QStringLiteral("insert into doc_keep_status (keep_status, description) values ('WORK', 'В работе'), "
                        "('DEL', 'Удален'), ('ARCHIVE', 'Архив') on conflict do nothing"));
    // One document that must change and two that must not: a deleted RESTREP keeps DEL, and a
    // REPORT in work is of another type. The expected result is therefore ARCHIVE,DEL,WORK in the
    // order of the ids.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, keep_status) values (990001, 'RESTREP', 'WORK'), "
                        "(990002, 'RESTREP', 'DEL'), (990003, 'REPORT', 'WORK')"));
    // The tail of a query from the table name on, used both for counting and for reading the id.
    const QString registrarReports = QStringLiteral("doc_categories c join doc_categories p on p.doc_category_id = "
                                                    "c.parent_category_id where c.caption = 'Отчеты регистратора о "
                                                    "начисленных ценных бумагах' and p.caption = 'Сбор списка владельцев "
                                                    "ценных бумаг'");
    // The category may be absent at version 107. It is then created under the owner-list category,
    // so that its removal is really tested. If that parent is missing too, coalesce yields 0 and
    // the assertion stops the test before a category with a wrong parent is written.
    if (count(registrarReports) == 0) {
        const int parent = Scalar(QStringLiteral("select coalesce((select min(doc_category_id) from doc_categories where "
                                                 "caption = 'Сбор списка владельцев ценных бумаг'), 0)"))
                               .toInt();
        ASSERT_GT(parent, 0) << "no owner-list category in the chain's database";
        Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption) values (%1, "
                            "'Отчеты регистратора о начисленных ценных бумагах')")
                 .arg(parent));
    }
    // The id has to be read before the step, since the category is gone afterwards and its list
    // columns could no longer be found.
    const int id = Scalar(QStringLiteral("select c.doc_category_id from ") + registrarReports).toInt();
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values (%1, 'doc_num', "
                        "'Номер') on conflict do nothing")
             .arg(id));
    RunStep(&UpdateVersion108);
    EXPECT_EQ(Column(QStringLiteral("select keep_status from documents where doc_id between 990001 and 990003 order by doc_id")),
              QStringLiteral("ARCHIVE,DEL,WORK"));
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Отчеты регистратора о начисленных ценных бумагах'")), 0);
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = %1").arg(id)), 0);
}

TEST_F(UpdateVersion108Test, EncumbrancesGetOnlyThePledgeeColumnsTheyLack)
{
    // One of the pledgee columns exists beforehand with length 300. The step must neither fail on
    // it nor change its type, and still add the others.
    Exec(QStringLiteral("alter table ol_blocked add column code varchar(300)"));
    RunStep(&UpdateVersion108);
    struct Case {
        const char* column;
        const char* type;
    };
    const Case cases[] = {{"account_type", "character varying(2)"}, {"code", "character varying(300)"},
                          {"code_type", "character varying(4)"},     {"organization", "character varying(255)"},
                          {"scheme_name", "character varying(4)"},   {"person_code", "character varying(12)"},
                          {"person_name", "character varying(255)"}, {"country", "character varying(2)"},
                          {"postal_index", "character varying(16)"}, {"address", "character varying(255)"},
                          {"narrative", "character varying(254)"}};
    // format_type gives the type together with its length, such as character varying(2), so a
    // column of the right name but the wrong width fails. The column name is printed because the
    // types alone would not tell which case failed.
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select format_type(a.atttypid, a.atttypmod) from pg_attribute a where a.attrelid = "
                                      "'ol_blocked'::regclass and a.attname = '%1' and not a.attisdropped")
                           .arg(QLatin1String(c.column))),
                  QLatin1String(c.type))
            << c.column;
    // The same step also extends these three tables; here it is enough that the columns exist.
    EXPECT_TRUE(hasColumn(QStringLiteral("pg_ident_docs"), QStringLiteral("narrative")));
    EXPECT_TRUE(hasColumn(QStringLiteral("pg_emails"), QStringLiteral("email")));
    EXPECT_TRUE(hasColumn(QStringLiteral("order40"), QStringLiteral("incl_bal")));
}

TEST_F(UpdateVersion108_1Test, BankEditionColumnsWidenTo128AndAWiderOneStays)
{
    // Sets up both sides of the rule: reg_org with 60 is below 128 and must grow, narrative with
    // 300 is above it and must not be cut down.
    Exec(QStringLiteral("alter table depo_entity_reg_dtls alter column reg_org type varchar(60)"));
    Exec(QStringLiteral("alter table depo_based_info alter column narrative type varchar(300)"));
    RunStep(&UpdateVersion108_1);
    EXPECT_EQ(storedVersion(), QStringLiteral("108.1"));
    // Table and column are matched as pairs, so a column of the same name in the other table does
    // not get into the result.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', table_name, character_maximum_length) from information_schema.columns "
                                    "where table_schema = current_schema() and (table_name, column_name) in "
                                    "(('depo_entity_reg_dtls', 'reg_org'), ('depo_based_info', 'narrative')) order by 1")),
              QStringLiteral("depo_based_info|300,depo_entity_reg_dtls|128"));
}

} // namespace
