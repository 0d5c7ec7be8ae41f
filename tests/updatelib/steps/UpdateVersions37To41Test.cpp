// Versions 37 to 41: help pages, transit delivery states, compensation orders,
// the second format of order 4C, issue types as codes, the registrar documents'
// second formats and the results of transit checks.
#include "ChainStepTest.h"

#include "core/Exceptions.h"

extern "C" void UpdateVersion37();
extern "C" void UpdateVersion38();
extern "C" void UpdateVersion39();
extern "C" void UpdateVersion40();
extern "C" void UpdateVersion41();

namespace {

using UpdateVersion37Test = ChainStepTest<36>;
using UpdateVersion38Test = ChainStepTest<37>;
using UpdateVersion39Test = ChainStepTest<38>;
using UpdateVersion40Test = ChainStepTest<39>;
using UpdateVersion41Test = ChainStepTest<40>;

TEST_F(UpdateVersion37Test, HelpPagesAndCaptions)
{
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(118, '9', 'contr_num', 'Y', 0, 'старое'), (106, '9', 'ADD_PERCEN', 'Y', 0, 'старое') "
                        "on conflict do nothing"));
    RunStep(&UpdateVersion37);
    EXPECT_EQ(storedVersion(), QStringLiteral("37"));
    // The pages are not carried by this build: the rows are there, without them.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', help_id, coalesce(length(help_file), 0)) from help_files order by 1")),
              QStringLiteral("CUR_REQV|0,RUB_REQV|0"));
    EXPECT_EQ(text(QStringLiteral("select caption from order_checks where order_desc_id = 118 and variant = '9'")),
              QStringLiteral("Номер депозитарного договора"));
    EXPECT_EQ(text(QStringLiteral("select caption from order_checks where order_desc_id = 106 and variant = '9'")),
              QStringLiteral("Начисление процентов при погашении кредита"));
}

TEST_F(UpdateVersion38Test, TransitDeliveryColumnsAndErrorStates)
{
    RunStep(&UpdateVersion38);
    RunStep(&UpdateVersion38);
    for (const char* column : {"store_in_kvb", "encrypted", "delivery_timed_out", "max_delivery_time"})
        EXPECT_TRUE(hasColumn("tranzit_files_dtl", column)) << column;
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_status, description, filtered) from doc_status where doc_status in "
                                    "('RECEIVEDERR', 'DELIVERERR') order by 1")),
              QStringLiteral("DELIVERERR|Доставлено с ошибками|1,RECEIVEDERR|Получено с ошибками|1"));
    EXPECT_EQ(storedVersion(), QStringLiteral("38"));
}

TEST_F(UpdateVersion39Test, CompensationOrdersAndSettlementTables)
{
    RunStep(&UpdateVersion39);
    EXPECT_EQ(storedVersion(), QStringLiteral("39"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, body_table, template_id, print_form_id, "
                                    "xml_template_id, isactive::text in ('true', 'Y')) from order_descriptors where "
                                    "order_desc_id in (123, 124) order by 1")),
              QStringLiteral("123|13/0|order10|-1|1|5|t,124|13/1|order10|-1|1|5|f"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_type_id, order_name, period, doc_type, hde_def_period, "
                                    "hde_max_period) from order_codes where order_type_id like '13/_' order by 1")),
              QStringLiteral("13/0|Перевод по договору об отступном ГКО-ОФЗ|1|ORDER|1|90,"
                             "13/1|Перевод по договору об отступном ГКО-ОФЗ. Встречное|1|ORDER|1|90"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from bases where base = 'Договор об отступном'")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_type_id = '31' and isactive::text in "
                                    "('true', 'Y')")).toInt(), 0);
    for (const char* table : {"settlements_centres", "range_bank_cur", "range_bank_kinds"})
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from pg_tables where tablename = '%1'").arg(QLatin1String(table))).toInt(), 1)
            << table;
    EXPECT_TRUE(Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = 34")).toString().contains(
        QStringLiteral("'UVED', 'NPTI')")));
}

TEST_F(UpdateVersion39Test, SecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion39);
    const auto tables = {"order_codes", "order_descriptors", "order_views", "SQL_descriptors", "order_checks", "bases",
                         "help_files"};
    const QString first = dump(tables);
    RunStep(&UpdateVersion39);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(UpdateVersion40Test, ReleaseDateIsTakenFromTheCreationDateOnlyOnce)
{
    Exec(QStringLiteral("insert into s_update_log (update_number, create_date) values ('U1', '2004-05-06 07:08:09')"));
    RunStep(&UpdateVersion40);
    EXPECT_EQ(text(QStringLiteral("select to_char(release_date, 'YYYY-MM-DD HH24:MI:SS') from s_update_log")),
              QStringLiteral("2004-05-06 07:08:09"));
    Exec(QStringLiteral("update s_update_log set release_date = '2005-01-01'"));
    RunStep(&UpdateVersion40);
    EXPECT_EQ(text(QStringLiteral("select to_char(release_date, 'YYYY-MM-DD') from s_update_log")), QStringLiteral("2005-01-01"));
}

TEST_F(UpdateVersion40Test, Order4CThirdPersonChecksUnderTheirStoredIds)
{
    RunStep(&UpdateVersion40);
    EXPECT_EQ(storedVersion(), QStringLiteral("40"));
    const struct
    {
        int suffix;
        const char* field;
        const char* caption;
    } cases[] = {
        {1, "full_name", "Полное наименование юридического лица"}, {2, "address", "Адрес доставки"},
        {3, "delivery", "Способ доставки"},                        {4, "contact", "Контактное лицо"},
        {5, "telephone", "Телефон"},
    };
    for (const auto& c : cases) {
        // The third character of the id is the Cyrillic С.
        const QString id = QStringLiteral("o4Сthdp%1").arg(c.suffix);
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', sql_str, description) from SQLs where sql_id = '%1'").arg(id)),
                  QStringLiteral("select doc_id from order4C where doc_id=%d and third_person='Y'  and (%1='' or %1 is "
                                 "null)|Обязательное поле '%2' должно быть заполнено")
                      .arg(QLatin1String(c.field), QString::fromUtf8(c.caption)))
            << c.field;
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', sql_type, num) from SQL_descriptors where order_desc_id = 125 and "
                                      "sql_id = '%1'")
                           .arg(id)),
                  QStringLiteral("CH2|0"))
            << c.field;
    }
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, body_table, template_id, print_form_id) from "
                                  "order_descriptors where order_desc_id = 125")),
              QStringLiteral("4C|order4c|-1|47"));
    EXPECT_TRUE(hasColumn("display_values", "is_active"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from help_files where help_id = 'REP_GRID'")).toInt(), 1);
}

TEST_F(UpdateVersion41Test, IssueTypesBecomeCodes)
{
    Exec(QStringLiteral("delete from securities"));
    Exec(QStringLiteral("insert into securities (security_c, issue_type) values ('A1', 'A'), ('O1', 'O'), ('X1', 'X'), "
                        "('N1', null)"));
    RunStep(&UpdateVersion41);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', security_c, coalesce(issue_type, '<null>')) from securities order by 1")),
              QStringLiteral("A1|SHAR,N1|<null>,O1|BOND,X1|<null>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("41"));
}

TEST_F(UpdateVersion41Test, EveryRowWithoutAnIdIsNumberedBeforeTheIdBecomesTheKey)
{
    // The tables come with the registrar documents of this step; here they
    // hold rows in their earlier shape, keyed as they were, the first person
    // row already numbered and the later ones not.
    RunStep(&UpdateVersion41);
    Exec(QStringLiteral("alter table pg_person_dtl_info drop constraint pg_person_dtl_info$PrimaryKey"));
    Exec(QStringLiteral("alter table pg_person_dtl_info add constraint pg_person_dtl_info$PrimaryKey primary key "
                        "(tranzit_doc_id, person_type)"));
    Exec(QStringLiteral("alter table pg_person_dtl_info alter column person_dtl_id drop not null"));
    Exec(QStringLiteral("insert into pg_person_dtl_info (tranzit_doc_id, person_type, person_name, person_dtl_id) values "
                        "(1, 'S', 'первый', 5), (1, 'R', 'второй', null), (2, 'S', 'третий', null)"));
    Exec(QStringLiteral("alter table contragentaccounts drop constraint contragentaccounts$PrimaryKey"));
    Exec(QStringLiteral("alter table contragentaccounts add constraint contragentaccounts$PrimaryKey primary key (person_code)"));
    Exec(QStringLiteral("alter table contragentaccounts alter column contragent_acc_id drop not null"));
    Exec(QStringLiteral("insert into contragentaccounts (person_code, account_code) values ('P1', 'A1'), ('P2', 'A2')"));
    RunStep(&UpdateVersion41);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', person_name, person_dtl_id) from pg_person_dtl_info order by person_dtl_id")),
              QStringLiteral("первый|5,второй|6,третий|7"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', person_code, contragent_acc_id) from contragentaccounts order by 1")),
              QStringLiteral("P1|1,P2|2"));
    const struct
    {
        const char* counter;
        int value;
    } counters[] = {{"person_dtl_id", 7}, {"contragent_acc_id", 2}};
    for (const auto& c : counters)
        EXPECT_EQ(Scalar(QStringLiteral("select max(counter_value) from s_counters where counter_id = '%1'").arg(QLatin1String(c.counter)))
                      .toInt(),
                  c.value)
            << c.counter;
    EXPECT_EQ(Column(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = "
                                    "any(i.indkey) where i.indrelid = 'pg_person_dtl_info'::regclass and i.indisprimary")),
              QStringLiteral("person_dtl_id"));
}

TEST_F(UpdateVersion41Test, TransitChecksMoveToTheirOwnTable)
{
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (900001, 'TRANZIT'), (900002, 'TRANZIT')"));
    Exec(QStringLiteral("insert into tranzit_docs (tranzit_doc_id, doc_id, kvb_checking, recipient_checking, store_in_kvb, encrypted, "
                        "delivery_timed_out) values (900001, 900001, 'нет подписи', null, 'N', 'N', 'N'), "
                        "(900002, 900002, null, 'не тот получатель', 'N', 'N', 'N')"));
    RunStep(&UpdateVersion41);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', tranzit_doc_id, checking_type, severity, description) from "
                                    "tranzit_doc_checkings order by 1")),
              QStringLiteral("900001|KVB|ERR|нет подписи,900002|RCP|WRN|не тот получатель"));
    EXPECT_FALSE(hasColumn("tranzit_docs", "kvb_checking"));
    EXPECT_FALSE(hasColumn("tranzit_docs", "recipient_checking"));
    // A second run finds the columns gone and moves nothing again.
    RunStep(&UpdateVersion41);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_doc_checkings")).toInt(), 2);
}

TEST_F(UpdateVersion41Test, DisplayValuesKeepTheirActivity)
{
    Exec(QStringLiteral("insert into display_values (group_id, field_name, field_value, display_value, is_active) values "
                        "('g', 'f', '1', 'один', 'Y'), ('g', 'f', '2', 'два', 'N'), ('g', 'f', '3', 'три', null)"));
    RunStep(&UpdateVersion41);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_value, coalesce(in_use, '<null>')) from display_values where "
                                    "group_id = 'g' order by 1")),
              QStringLiteral("1|Y,2|N,3|<null>"));
    EXPECT_FALSE(hasColumn("display_values", "is_active"));
}

TEST_F(UpdateVersion41Test, RegistrarDocumentsSecondFormats)
{
    RunStep(&UpdateVersion41);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, isactive::text in ('true', 'Y'), xml_schema_id) from "
                                    "order_descriptors where order_desc_id between 126 and 132 or order_desc_id in (88, 95) "
                                    "order by order_desc_id")),
              QStringLiteral("88|4RESTR01|f|1,95|4RESTR08|f|1,126|4RESTR01|t|2,127|4RESTR02|t|2,"
                             "128|5RESTR03|t|2,129|5RESTR04|t|2,130|5RESTR05|t|2,131|5RESTR06|t|2,"
                             "132|5RESTR09|t|2"));
    const struct
    {
        int desc;
        const char* variant;
        const char* fields;
    } cases[] = {
        {126, "1", "issue_code,issuer_code,issuer_name,ORIGINATOR_code,quantity_bcd,r_account_type,r_address,r_country,"
                   "r_person_name,RECIPIENT_CODE,s_account_type,s_address,s_country,s_person_name"},
        {127, "HOLD", "balance_date,d_account_type,d_address,d_country,d_person_name,issuer_code,issuer_name,rep_form"},
        {127, "TRAN", "d_account_type,d_address,d_country,d_person_name,end_date,issue_code,issuer_code,issuer_name,rep_form,"
                      "start_date"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select field_name from order_checks where order_desc_id = %1 and variant = '%2' order by "
                                        "lower(field_name::text)")
                             .arg(c.desc)
                             .arg(QLatin1String(c.variant))),
                  QString::fromLatin1(c.fields))
            << c.desc << "/" << c.variant;
    EXPECT_EQ(text(QStringLiteral("select caption from order_checks where order_desc_id = 127 and variant = 'HOLD' and field_name "
                                  "= 'balance_date'")),
              QStringLiteral("Дата, на конец опер дня кот. запрашивается выписка"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', rep_form, version) from o_rep_forms where order_type = '4RESTR02' and "
                                    "version = 2 order by 1")),
              QStringLiteral("AVAI|2,CONF|2,HOLD|2,TRAN|2"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 126 order by page_number")),
              QStringLiteral("trz_stnd,Pg_InstToDeliver2"));
    EXPECT_EQ(text(QStringLiteral("select order_name from order_codes where order_type_id = '5RESTR03'")),
              QStringLiteral("Выписка из реестра/Справка о наличии"));
}

TEST_F(UpdateVersion41Test, ViewsOverWholeTablesShowTheColumnsAddedToThem)
{
    RunStep(&UpdateVersion41);
    const struct
    {
        const char* view;
        const char* column;
    } cases[] = {
        {"v_securities", "issue_category"},
        {"v_securities", "isin_code"},
        {"q_issuers", "fcsm_code"},
        {"q_contragentaccounts", "contragent_acc_id"},
        {"q_registrators", "is_registrator"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(hasColumn(c.view, c.column)) << c.view << "." << c.column;
}

TEST_F(UpdateVersion41Test, SecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion41);
    const auto tables = {"order_codes", "order_descriptors", "order_views", "SQL_descriptors", "SQLs", "order_checks",
                         "o_rep_forms", "xml_templates", "XML_Schemas", "help_files", "s_counters", "doc_categories"};
    const QString first = dump(tables);
    RunStep(&UpdateVersion41);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(UpdateVersion41Test, FailureLeavesNothingOfTheStep)
{
    Exec(QStringLiteral("drop table imp_files_signs cascade"));
    EXPECT_THROW(RunStep(&UpdateVersion41), Exception);
    EXPECT_EQ(storedVersion(), QStringLiteral("40"));
    EXPECT_FALSE(hasColumn("securities", "issue_category"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from help_files where help_id = 'MAIN_VIEW'")).toInt(), 0);
}

} // namespace
