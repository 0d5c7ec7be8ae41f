// Versions 42 to 47: participants' accounts as rows, print-form relations, the
// registrar's code lists, formats 35/3 and 36/2, the registrar documents of
// version 1.2, report kinds and request checks.
#include "ChainStepTest.h"

extern "C" void UpdateVersion42();
extern "C" void UpdateVersion43();
extern "C" void UpdateVersion44();
extern "C" void UpdateVersion45();
extern "C" void UpdateVersion46();
extern "C" void UpdateVersion47();

namespace {

using UpdateVersion42Test = ChainStepTest<41>;
using UpdateVersion43Test = ChainStepTest<42>;
using UpdateVersion44Test = ChainStepTest<43>;
using UpdateVersion46Test = ChainStepTest<45>;
using UpdateVersion47Test = ChainStepTest<46>;
using UpdateVersions43To47Test = ChainStepTest<42>;

TEST_F(UpdateVersion42Test, AccountLinesBecomeRowsNumberedOverAllParticipants)
{
    Exec(QStringLiteral("delete from tranzit_contragents"));
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, accounts) values "
                        "('P1', 10, E'40701\\r\\n40702'), ('P2', 20, '50801'), ('P3', 30, ''), ('P4', 40, null)"));
    RunStep(&UpdateVersion42);
    EXPECT_EQ(storedVersion(), QStringLiteral("42"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', account_id, tranzit_contragent_id, account_code) "
                                    "from tranzit_contragent_accounts order by account_id")),
              QStringLiteral("0|10|40701,1|10|40702,2|20|50801"));
    EXPECT_EQ(Scalar(QStringLiteral("select counter_value from s_counters where counter_id = 'account_id'")).toInt(), 2);
    EXPECT_EQ(text(QStringLiteral("select system from s_counters where counter_id = 'account_id'")), QStringLiteral("Y"));
    EXPECT_FALSE(hasColumn("tranzit_contragents", "accounts"));
}

TEST_F(UpdateVersion42Test, WithoutTheAccountsColumnNothingIsMovedSeededOrDropped)
{
    Exec(QStringLiteral("alter table tranzit_contragents drop column accounts"));
    Exec(QStringLiteral("delete from s_counters where counter_id = 'account_id'"));
    RunStep(&UpdateVersion42);
    EXPECT_TRUE(hasColumn("tranzit_contragent_accounts", "account_code"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_contragent_accounts")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from s_counters where counter_id = 'account_id'")).toInt(), 0);
    EXPECT_TRUE(hasColumn("tranzit_contragents", "person_code"));
}

TEST_F(UpdateVersion42Test, AnExistingCounterKeepsItsValue)
{
    Exec(QStringLiteral("delete from tranzit_contragents"));
    Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, accounts) values ('P1', 1, 'A')"));
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, system) values ('account_id', 57, 'Y') "
                        "on conflict (counter_id) do update set counter_value = 57"));
    RunStep(&UpdateVersion42);
    EXPECT_EQ(Scalar(QStringLiteral("select counter_value from s_counters where counter_id = 'account_id'")).toInt(), 57);
}

TEST_F(UpdateVersion42Test, PrintFormRelationsNoticeAndCategories)
{
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (48) on conflict do nothing"));
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, print_form_id) values "
                        "(126, '4RESTR01', 48), (127, '4RESTR02', 48), (900, 'X', 999) on conflict (order_desc_id) do update "
                        "set print_form_id = excluded.print_form_id"));
    const int requests = Scalar(QStringLiteral("select min(doc_category_id) from doc_categories where caption = "
                                               "'Запросы на списки владельцев'"))
                             .toInt();
    ASSERT_GT(requests, 0);
    // Sort columns are set by field, on the category and on its first-level children.
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name, sort_column) select "
                        "doc_category_id, 'doc_status_desc', 'Состояние', 'x' from doc_categories where doc_category_id = %1 "
                        "or parent_category_id = %1 on conflict (doc_category_id, field_name) do update set sort_column = 'x'")
             .arg(requests));
    RunStep(&UpdateVersion42);
    RunStep(&UpdateVersion42);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, print_form_id, isactive, caption) from rpt_rel_od "
                                    "where order_desc_id in (126, 127, 900) order by 1")),
              QStringLiteral("126|48|Y|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "126|49|N|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ,"
                             "127|48|Y|ПФ 'Распоряжение на предоставление информации' редакция КВБ,"
                             "127|49|N|ПФ 'Распоряжение на предоставление информации' сокращенная"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', counter_id, caption, counter_value, system, period) from s_counters "
                                    "where counter_id in ('OWNERNOT_NUM', 'OWNER_REQ_NUM') order by 1")),
              QStringLiteral("OWNERNOT_NUM|Уведомление о принятии списка владельцев|0|N|3,"
                             "OWNER_REQ_NUM|Нумератор запросов списков владельцев|0|N|3"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_type2status where doc_type = 'OWNERNOT' order by 1")),
              QStringLiteral("PRCSD,RCVD"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', l.field_name, l.column_name, l.sort_column) from doc_list_columns l "
                                    "join doc_categories c on c.doc_category_id = l.doc_category_id where (c.doc_category_id = %1 "
                                    "or c.parent_category_id = %1) and l.field_name = 'doc_type_str' order by c.doc_category_id")
                         .arg(requests)),
              QStringLiteral("doc_type_str|Тип документа|dt.description,doc_type_str|Тип документа|dt.description"));
    EXPECT_TRUE(text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(requests))
                    .endsWith(QStringLiteral("where d.doc_type in ('OWNREQ', 'OWNERNOT')")));
    // The stored list queries run as they are.
    Exec(text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(requests)));
    Exec(text(QStringLiteral("select sql_str from doc_categories where parent_category_id = %1").arg(requests)));
    EXPECT_EQ(text(QStringLiteral("select alt_order_name from order_codes where order_type_id = '5RESTR09'")),
              QStringLiteral("Запрос на предоставление информации Н.Д."));
    EXPECT_EQ(Column(QStringLiteral("select distinct sort_column from doc_list_columns where field_name = 'doc_status_desc' "
                                    "and doc_category_id in (select doc_category_id from doc_categories where doc_category_id "
                                    "= %1 or parent_category_id = %1)")
                         .arg(requests)),
              QStringLiteral("ds.description"));
}

TEST_F(UpdateVersion42Test, WithoutTheRequestsCategoryNoColumnIsAddedForANonCategory)
{
    Exec(QStringLiteral("delete from doc_categories where caption = 'Запросы на списки владельцев'"));
    RunStep(&UpdateVersion42);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_list_columns where doc_category_id = 0")).toInt(), 0);
}

TEST_F(UpdateVersion42Test, AFailureRollsBackTheStepOnly)
{
    Exec(QStringLiteral("drop table bank_props"));
    EXPECT_THROW(RunStep(&UpdateVersion42), std::exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("41"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from information_schema.tables where table_name = 'rpt_rel_od'")).toInt(), 0);
    EXPECT_TRUE(hasColumn("tranzit_contragents", "accounts"));
}

TEST_F(UpdateVersion43Test, CodeListsComeFromTheOwnerListDisplayValues)
{
    Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value, in_use) values "
                        "('owner_list', 'CONTRACT_TYPE', 'DOGV', 'Договор', 'Y'), ('owner_list', 'BLOCK_TYPE', 'ARST', 'Арест', 'N') "
                        "on conflict do nothing"));
    RunStep(&UpdateVersion43);
    EXPECT_EQ(storedVersion(), QStringLiteral("43"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', partad_dict_id, kvb_code, partad_code, display_value, display_order, "
                                    "in_use) from partad_dicts where kvb_code in ('DOGV', 'ARST') order by 1")),
              QStringLiteral("BASE|DOGV|DOGV|Договор|0|Y,BLOK|ARST|ARST|Арест|0|N"));
    EXPECT_EQ(Column(QStringLiteral("select kvb_code from v_partad_dicts where kvb_code in ('DOGV', 'ARST')")), QStringLiteral("DOGV"));
}

TEST_F(UpdateVersion43Test, AddInfoBecomesAMemoKeepingItsValues)
{
    Exec(QStringLiteral("insert into pg_InstToDeliver (tranzit_doc_id, add_info) values (1, 'сведения ''о'' переводе')"));
    RunStep(&UpdateVersion43);
    EXPECT_EQ(text(QStringLiteral("select data_type from information_schema.columns where table_name = 'pg_insttodeliver' "
                                  "and column_name = 'add_info'")),
              QStringLiteral("text"));
    EXPECT_EQ(text(QStringLiteral("select add_info from pg_InstToDeliver where tranzit_doc_id = 1")),
              QStringLiteral("сведения 'о' переводе"));
}

TEST_F(UpdateVersion43Test, ExistingXmlVersionsAndBridgeFlagsAreLeftAlone)
{
    Exec(QStringLiteral("alter table xml_templates add column xml_version varchar(6)"));
    Exec(QStringLiteral("insert into xml_templates (xml_template_name, xml_template_version) values ('OWN', 7)"));
    Exec(QStringLiteral("alter table securities add column kvb_dcc_bridge varchar(1)"));
    Exec(QStringLiteral("insert into securities (security_c, kvb_dcc_bridge) values ('SEC1', 'Y')"));
    RunStep(&UpdateVersion43);
    EXPECT_EQ(text(QStringLiteral("select xml_version from xml_templates where xml_template_name = 'OWN'")), QStringLiteral("<null>"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_indexes where indexname = 'xmltemplatenameversion2'")).toInt(), 0);
    EXPECT_EQ(text(QStringLiteral("select kvb_dcc_bridge from securities where security_c = 'SEC1'")), QStringLiteral("Y"));
}

TEST_F(UpdateVersion43Test, RerunOverExistingDescriptorsKeepsRowsAndRenewsTexts)
{
    RunStep(&UpdateVersion43);
    // What a user or a later run may have changed in between.
    Exec(QStringLiteral("update rpt_rel_od set caption = 'своя' where order_desc_id = 133 and print_form_id = 50"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (137, '36_4', 7), "
                        "(134, '35_4', 7)"));
    Exec(QStringLiteral("update xml_templates set xml_template = 'старый' where xml_template_name in ('MF035', 'DOCUMENT')"));
    Exec(QStringLiteral("update SQLs set sql_str = 'старый' where sql_id in ('XML35_v3', 'report36_4')"));
    const QString descriptors = dump({"order_descriptors"});
    RunStep(&UpdateVersion43);
    EXPECT_EQ(dump({"order_descriptors"}), descriptors);
    EXPECT_EQ(text(QStringLiteral("select caption from rpt_rel_od where order_desc_id = 133 and print_form_id = 50")),
              QStringLiteral("своя"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_views where (order_desc_id = 137 and editor_uid = '36_4') or "
                                    "(order_desc_id = 134 and editor_uid = '35_4')"))
                  .toInt(),
              0);
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 137 order by page_number")),
              QStringLiteral("regform,38_4,reports,history,files"));
    EXPECT_NE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'MF035' and "
                                  "xml_template_version = 3")),
              QStringLiteral("старый"));
    EXPECT_NE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'DOCUMENT'")),
              QStringLiteral("старый"));
    EXPECT_EQ(text(QStringLiteral("select sql_str from SQLs where sql_id = 'XML35_v3'")), QStringLiteral("старый"));
    EXPECT_NE(text(QStringLiteral("select sql_str from SQLs where sql_id = 'report36_4'")), QStringLiteral("старый"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id between 133 and 138")).toInt(), 18);
}

TEST_F(UpdateVersion43Test, FormatsAndRegistrarDocumentsAreRegistered)
{
    RunStep(&UpdateVersion43);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', od.order_desc_id, od.order_type_id, od.body_table, od.print_form_id, "
                                    "od.isactive, t.xml_template_name, t.xml_version) from order_descriptors od left join "
                                    "xml_templates t on t.xml_template_id = od.xml_template_id where od.order_desc_id between 133 "
                                    "and 145 order by od.order_desc_id")),
              QStringLiteral("133|35|order35|50|N|MF035|3,134|37|order35|50|N|MF035|3,135|35/1|order35|50|N|MF035|3,"
                             "136|36|order36|51|N|MF036|2,137|38|order36|51|N|MF036|2,138|38/1|order36|51|N|MF036|2,"
                             "139|4RESTR01|pg_InstToDeliver|52|N|INSTRUCTION_TO_DELIVER|1.2,"
                             "140|4RESTR02|pg_ReqForStatement|52|N|REQUEST_FOR_STATEMENT|1.2,"
                             "141|5RESTR03||52|N|STATEMENT_OF_HOLDINGS|1.2,142|5RESTR04||52|N|STATEMENT_OF_TRANSACTIONS|1.2,"
                             "143|5RESTR05||52|N|STATEMENT_OF_CONFIRMED_TRANSACTION|1.2,"
                             "144|5RESTR06||52|N|STATEMENT_OF_REJECTED_TRANSACTION|1.2,"
                             "145|5RESTR09||52|N|CORPORATE_ACTION_NOTIFICATION_REQUEST_FOR_REGISTER|1.2"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', xml_schema_id, schema_type, version) from XML_Schemas "
                                    "where xml_schema_id in (2, 3) order by 1")),
              QStringLiteral("2|PARTAD|1.0,3|PARTAD|1.2"));
    EXPECT_EQ(text(QStringLiteral("select column_default from information_schema.columns where table_name = 'order36' and "
                                  "column_name = 'sec_price'")),
              QStringLiteral("<null>"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_category, filter_mnemonic) from doc_filters where doc_category "
                                    "in (60, 63, 64) order by 1")),
              QStringLiteral("60|Date,60|Status,63|Date,63|Status,64|Date,64|Status"));
    // The stored selects and copies of the formats run against the schema.
    for (const char* id : {"XML35_v3", "xml36_v2", "report35_4", "report36_4"}) {
        QString sql = text(QStringLiteral("select sql_str from SQLs where sql_id = '%1'").arg(QLatin1String(id)));
        sql.replace(QStringLiteral("'%s'"), QStringLiteral("'x'")).replace(QStringLiteral("%d"), QStringLiteral("0"));
        Exec(sql);
    }
    Exec(QStringLiteral("create temporary table c35 as select * from order35 where false"));
    QString copy = text(QStringLiteral("select sql_str from SQLs where sql_id = 'copy35_4'"));
    copy.replace(QStringLiteral("insert into %s select %d"), QStringLiteral("insert into c35 select 0"))
        .replace(QStringLiteral("from %s where DOC_ID=%d"), QStringLiteral("from order35 where DOC_ID=0"));
    Exec(copy);
}

TEST_F(UpdateVersion44Test, PrintDataOfOrder36GetsTheRowIdsAndOrder35FiltersItsDocuments)
{
    RunStep(&UpdateVersion44);
    EXPECT_EQ(storedVersion(), QStringLiteral("44"));
    const QString report = text(QStringLiteral("select sql_str from SQLs where sql_id = 'report36_4'"));
    EXPECT_TRUE(report.contains(QStringLiteral("prd.doc_ser as pdoc_ser, odb.order_doc_base_id as odb_id, "
                                               "prd.person_reg_doc_id as prd_id from orders os")))
        << qPrintable(report);
    EXPECT_TRUE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'MF035' and "
                                    "xml_template_version = 3"))
                    .contains(QStringLiteral("<#TEMPLATE name=DOCUMENTS filter=\"order_doc_base_id!=\" node=documents "
                                             "relationship=CHILD></MF035>")));
}

TEST_F(UpdateVersion46Test, ReportKindsAreExactlyTheTableWhateverWasEditedByHand)
{
    Exec(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description, version) values "
                        "('Z', '40', 'своя', 1), ('6', '42', 'своя для 42', 3) "
                        "on conflict (rep_form, order_type) do update set description = excluded.description, version = 3"));
    RunStep(&UpdateVersion46);
    EXPECT_EQ(storedVersion(), QStringLiteral("46"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from o_rep_forms where order_type in ('40', '41', '43')")).toInt(), 22);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from o_rep_forms where order_type = '40' and rep_form = 'Z'")).toInt(), 0);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', description, version) from o_rep_forms where rep_form = '6' and "
                                  "order_type = '42'")),
              QStringLiteral("своя для 42|3"));
    EXPECT_EQ(text(QStringLiteral("select description from o_rep_forms where rep_form = 'V' and order_type = '41'")),
              QStringLiteral("по ценным бумагам, учитываемым на счете депо \"Ценные бумаги до выяснения\""));
}

TEST_F(UpdateVersion46Test, RequestChecksAndTheGroupSendFlag)
{
    Exec(QStringLiteral("delete from tranzit_contragents"));
    Exec(QStringLiteral("insert into tranzit_contragents (person_code) values ('P1')"));
    RunStep(&UpdateVersion46);
    RunStep(&UpdateVersion46);
    struct Case {
        int desc;
        const char* expected;
    };
    const Case cases[] = {
        {60, "1,2,3,4,5,7,D,M"},
        {61, "1,2,3,4,5,6,7,9,D,M,V"},
        {62, "1,3,4,5,6,7"},
        {63, "1,2,3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select variant from order_checks where order_desc_id = %1 and field_name = 'REP_FORM' "
                                        "order by variant")
                             .arg(c.desc)),
                  QString::fromLatin1(c.expected))
            << c.desc;
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, required, caption, check_type) from order_checks where "
                                    "order_desc_id = 64 and variant = '' order by field_name")),
              QStringLiteral("END_DATE|Y|Отчетный период по|R,START_DATE|Y|Отчетный период с|R"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, required) from order_checks where order_desc_id = 62 and "
                                    "variant = '6' and field_name <> 'REP_FORM' order by field_name")),
              QStringLiteral("DEPO_ACC_C|N,END_DATE|Y,PERSON_C|Y,START_DATE|N"));
    EXPECT_EQ(text(QStringLiteral("select exclude_group_send from tranzit_contragents where person_code = 'P1'")), QStringLiteral("N"));
    Exec(QStringLiteral("insert into tranzit_contragents (person_code) values ('P2')"));
    EXPECT_EQ(text(QStringLiteral("select exclude_group_send from tranzit_contragents where person_code = 'P2'")), QStringLiteral("N"));
    EXPECT_EQ(text(QStringLiteral("select description from control where varname = 'PRINT_TEMPLATE'")),
              QStringLiteral("IE-шаблон для печати html-файлов"));
}

TEST_F(UpdateVersion46Test, ShortCodesAreNotAltered)
{
    // Shrink mode: a shorter code column is neither widened nor touched.
    Exec(QStringLiteral("alter table currencies alter column central_bank_code type varchar(2)"));
    RunStep(&UpdateVersion46);
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_name = "
                                    "'currencies' and column_name = 'central_bank_code'"))
                  .toInt(),
              2);
}

TEST_F(UpdateVersion47Test, HelpRowOfTheOrder36Variant)
{
    RunStep(&UpdateVersion47);
    RunStep(&UpdateVersion47);
    EXPECT_EQ(storedVersion(), QStringLiteral("47"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from help_files where help_id = 'ORD36_VEXH'")).toInt(), 1);
}

TEST_F(UpdateVersions43To47Test, EachStepStampsItsVersionAndASecondRunChangesNothing)
{
    struct Case {
        void (*step)();
        const char* version;
    };
    const Case cases[] = {{&UpdateVersion43, "43"}, {&UpdateVersion44, "44"}, {&UpdateVersion45, "45"},
                          {&UpdateVersion46, "46"}, {&UpdateVersion47, "47"}};
    const auto tables = {"order_descriptors", "order_views", "order_checks", "SQL_descriptors", "SQLs", "xml_templates",
                         "rpt_rel_od",        "rpt_templates", "partad_dicts", "display_values", "doc_list_columns",
                         "doc_filters",       "o_rep_forms",   "file_types",   "help_files",     "XML_Schemas"};
    for (const Case& c : cases) {
        RunStep(c.step);
        EXPECT_EQ(storedVersion(), QString::fromLatin1(c.version));
        const QString first = dump(tables);
        RunStep(c.step);
        EXPECT_EQ(dump(tables), first) << c.version;
    }
}

} // namespace
