/*
 * Runs RegisterRegistrarDocuments on a chain database and checks the tables, reference values,
 * document formats, templates, categories, field checks and view it leaves behind. Some tests
 * plant rows or a column before the step to see what it replaces and what it keeps. Others insert
 * documents afterwards and run the stored category selects or the view over them. Most
 * expectations are rows glued into one text, so the order by in a query is part of what makes the
 * comparison stable. The last tests run the step twice and make it fail inside.
 */
#include "RegistrationSetsFixture.h"

#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrarDocuments.h"

namespace {

// The set runs in version 41; the chain to version 29 already holds every
// table and column it reads (the template's statement id comes with version 26).
class RegistrarDocumentsTest : public RegistrationSetsTest
{
protected:
    // Takes the place of the 24 that the shared fixture is built with.
    int chainVersion() const override { return 29; }

    // Reads the type from the PostgreSQL catalog, where format_type writes it with its length or
    // precision, such as character varying(255). Names are lowered because PostgreSQL folds
    // unquoted names, so pg_InstToDeliver is stored as pg_insttodeliver. The cast to regclass
    // raises an error for an unknown table, while an unknown column just gives no row. Dropped
    // columns stay in pg_attribute and have to be filtered out.
    QString columnType(const QString& table, const QString& column) const
    {
        return Scalar(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                                     "lower('%1')::regclass and attname = lower('%2') and not attisdropped")
                          .arg(table, column))
            .toString();
    }
};

TEST_F(RegistrarDocumentsTest, RegistrarTablesHaveTheWidthsOfThisVersion)
{
    RunStep(&RegisterRegistrarDocuments);
    struct Case
    {
        const char* table;
        const char* column;
        const char* type;
    };
    // The types are spelled the way format_type prints them: varchar(12) has to be written
    // character varying(12), and the precision of a timestamp stands before "without time zone".
    const Case cases[] = {
        {"pg_InstToDeliver", "issuer_name", "character varying(255)"},
        {"pg_InstToDeliver", "based_type_str", "character varying(254)"},
        {"pg_InstToDeliver", "issue_code", "character varying(12)"},
        {"pg_person_dtl_info", "doc_part", "character varying(35)"},
        {"pg_person_dtl_info", "person_name", "character varying(255)"},
        {"pg_person_dtl_info", "who_r_out", "character varying(160)"},
        {"pg_client_info", "client_name", "character varying(255)"},
        {"pg_client_info", "client_code", "character varying(12)"},
        {"pg_ReqForStatement", "counterparty", "character varying(255)"},
        {"pg_ReqForStatement", "counterparty_code", "character varying(12)"},
        {"ContragentAccounts", "account_code", "character varying(35)"},
        {"contragents", "docum_ser", "character varying(35)"},
        {"contragents", "who_r_out", "character varying(160)"},
        {"contragents", "incorporation_dat", "timestamp(3) without time zone"},
        {"persons", "sedparticipant", "character varying(1)"},
        {"securities", "security_type", "character varying(4)"},
        {"securities", "state_reg_date", "timestamp(3) without time zone"},
        {"o_rep_forms", "description", "character varying(90)"},
        {"tranzit_contragents", "tranzit_contragent_id", "integer"},
        {"tranzit_contragents", "owner_type", "character varying(8)"},
        {"tranzit_files_dtl", "max_delivery_time", "timestamp(3) without time zone"},
        {"tranzit_files_dtl", "delivery_timed_out", "character varying(1)"},
        {"pg_exports", "mes_type", "character varying(12)"},
        {"tranzit_check_reqv", "root_name", "character varying(140)"},
        {"tc_rel_prd", "person_doc_id", "integer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnType(QString::fromUtf8(c.table), QString::fromUtf8(c.column)), QString::fromUtf8(c.type))
            << c.table << "." << c.column;
    EXPECT_EQ(Scalar(QStringLiteral("select column_default from information_schema.columns where table_name = 'persons' "
                                    "and column_name = 'sedparticipant'"))
                  .toString(),
              QStringLiteral("'Y'::character varying"));
}

TEST_F(RegistrarDocumentsTest, TablesKeptFromAnEarlierRunKeepTheirRows)
{
    RunStep(&RegisterRegistrarDocuments);
    // The first run has created these tables. The rows added now would be lost if the second run
    // dropped and created the tables again.
    Exec(QStringLiteral("insert into pg_InstToDeliver (tranzit_doc_id, issuer_name) values (801, 'Эмитент')"));
    Exec(QStringLiteral("insert into pg_person_dtl_info (tranzit_doc_id, person_type, person_name) values (801, 'S', 'Отправитель')"));
    Exec(QStringLiteral("insert into pg_imports values (601, '/srv/in/601')"));
    Exec(QStringLiteral("insert into pg_exports values (601, 9, 'REQUEST', 'S')"));
    Exec(QStringLiteral("insert into ContragentAccounts (person_code, account_code) values ('REG000000001', '40701')"));
    const QStringList tables{QStringLiteral("pg_InstToDeliver"), QStringLiteral("pg_person_dtl_info"),
                             QStringLiteral("pg_imports"), QStringLiteral("pg_exports"), QStringLiteral("ContragentAccounts")};
    const QStringList before = dump(tables);
    RunStep(&RegisterRegistrarDocuments);
    EXPECT_EQ(dump(tables), before);
    // One index per table is expected after two runs, so the second run must neither fail on the
    // existing primary keys nor add another index beside them.
    EXPECT_EQ(Column(QStringLiteral("select indexname from pg_indexes where tablename in ('pg_imports', 'pg_exports') order by 1")),
              QStringLiteral("pk_pg_exports,pk_pg_imports"));
}

TEST_F(RegistrarDocumentsTest, ReferenceValuesOfTheRegistrarDocuments)
{
    // The two planted rows have opposite fates. Code 04 of account_type is absent from the
    // expected list, so that group is replaced as a whole; code 09 of based_type is still there at
    // the end, so that group is only filled up and keeps foreign codes.
    Exec(QStringLiteral("insert into display_values values ('account_type', 'account_type', '04', 'Старый тип')"));
    Exec(QStringLiteral("insert into display_values values ('based_type', 'based_type', '09', 'Оставить')"));
    RunStep(&RegisterRegistrarDocuments);
    struct Case
    {
        const char* group;
        const char* values;
    };
    const Case cases[] = {
        {"account_type",
         "01=Счета владельца;02=Счет номинального держателя;03=Счет ДУ;05=Эмиссионный счет эмитента (для размещения ЦБ);"
         "06=Счет эмитента (для выкупа-погашения ЦБ);07=Счет ЦБ неустановленных лиц"},
        {"based_type",
         "00=Прочее;01=Договор купли-продажи;02=Договор передачи в номинальное держание;03=Договор вывода из номинального "
         "держания;04=Договор мены;05=Договор дарения;06=Договор наследования;07=Договор счета депо;08=Договор "
         "доверительного управления;09=Оставить"},
        {"promise_type", "BLOK=Заблокировано;COLI=Принято в залог;COLO=Передано в залог"},
        {"security_type", "ORDN=Обыкновенные;PREF=Привилегированные"},
    };
    // Group and field carry the same name in these four sets, so one argument serves both
    // conditions. The values are joined in code order, which makes an extra or lost code visible
    // as a different text.
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select string_agg(field_value || '=' || display_value, ';' order by field_value) "
                                        "from display_values where group_id = '%1' and field_name = '%1'")
                             .arg(QLatin1String(c.group)))
                      .toString(),
                  QString::fromUtf8(c.values))
            << c.group;
    EXPECT_EQ(Scalar(QStringLiteral("select description from person_types where person_type = 5")).toString(),
              QStringLiteral("Регистраторы"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status || '=' || description || '=' || filtered from doc_status "
                                    "where doc_status in ('RECPR', 'RECEIVEDERR', 'DELIVERERR') order by 1")),
              QStringLiteral("DELIVERERR=Доставлено с ошибками=1,RECEIVEDERR=Получено с ошибками=1,"
                             "RECPR=Получено от отправителя и распечатано=1"));
    // This document type has filtered at 0, unlike the three statuses above, which have 1.
    EXPECT_EQ(Column(QStringLiteral("select description || '=' || filtered from doc_types where doc_type = 'TRZTERR'")),
              QStringLiteral("Неудачный прием транзитного пакета=0"));
    // Sorting by check_reqv_id and not by name also checks the order in which the ids were given
    // out.
    EXPECT_EQ(Column(QStringLiteral("select root_name from tranzit_check_reqv order by check_reqv_id")),
              QStringLiteral("INSTRUCTION_TO_DELIVER,REQUEST_FOR_STATEMENT,STATEMENT_OF_HOLDINGS,STATEMENT_OF_TRANSACTIONS,"
                             "STATEMENT_OF_CONFIRMED_TRANSACTION"));
}

TEST_F(RegistrarDocumentsTest, ReportFormsOfTheRequestReplaceItsOldOnesAndKeepTheOthers)
{
    // Form D belongs to order type 45 and has to survive. Form 9 belongs to 4RESTR02, the request
    // itself, and has to give way to forms 1 to 4. In the result 45 comes first because the digit
    // 5 sorts before the letter R.
    Exec(QStringLiteral("insert into o_rep_forms values ('D', '45', 'Стандартный по счету'), ('9', '4RESTR02', 'Старая')"));
    RunStep(&RegisterRegistrarDocuments);
    EXPECT_EQ(Column(QStringLiteral("select rep_form || ':' || order_type || ':' || description from o_rep_forms "
                                    "where order_type in ('45', '4RESTR02') order by order_type, rep_form")),
              QStringLiteral("D:45:Стандартный по счету,1:4RESTR02:Выписка из реестра,"
                             "2:4RESTR02:Справка об операциях проведенных по счету,"
                             "3:4RESTR02:Уведомление о проведении операции,4:4RESTR02:Справка о наличии на счете ценных бумаг"));
}

TEST_F(RegistrarDocumentsTest, LongReportFormDescriptionIsNotCut)
{
    // The widths test expects varchar(90) for this column, and 120 characters do not fit into
    // that. PostgreSQL refuses to narrow a column over such a value unless the text is cut by an
    // explicit cast, so the step has to leave the value whole and still finish. varchar counts
    // characters, so the two UTF-8 bytes of each letter do not matter.
    const QString longText = QString(120, QChar(0x0416));
    Exec(QStringLiteral("insert into o_rep_forms values ('D', '45', '%1')").arg(longText));
    RunStep(&RegisterRegistrarDocuments);
    EXPECT_EQ(Scalar(QStringLiteral("select description from o_rep_forms where order_type = '45'")).toString(), longText);
}

TEST_F(RegistrarDocumentsTest, CounterpartyColumnsComeEachOnItsOwn)
{
    // One of the columns is there already: the others still come.
    Exec(QStringLiteral("alter table contragents add f_or_p varchar(1)"));
    RunStep(&RegisterRegistrarDocuments);
    // Only the presence of the ten columns is checked here. A step that took f_or_p as a sign that
    // all of them exist, or that stopped at the duplicate, would leave the other nine out.
    for (const char* column : {"f_or_p", "docum_type", "docum_ser", "docum_num", "who_r_out", "rat_o_date", "registr_num",
                               "regist_dat", "regist_org", "incorporation_dat"})
        EXPECT_TRUE(hasColumn(QStringLiteral("contragents"), QString::fromUtf8(column))) << column;
}

TEST_F(RegistrarDocumentsTest, RegistrarFormatsAreRegistered)
{
    RunStep(&RegisterRegistrarDocuments);
    struct Case
    {
        int id;
        const char* row;
    };
    // Fields are separated by | in the order of the select below. For 88 that reads: order type,
    // name, period 0, document type TRANZIT, template 18, print form 28, editor version 1, active
    // Y, body table, template name. The name of 94 contains single quotes, which have to come
    // through the SQL literal unchanged.
    const Case cases[] = {
        {88, "4RESTR01|Передаточное распоряжение|0|TRANZIT|18|28|1|Y|pg_InstToDeliver|instruction_to_deliver"},
        {89, "4RESTR02|Распоряжение на предоставление информации|0|TRANZIT|18|27|1|Y|pg_ReqForStatement|request_for_statement"},
        {90, "5RESTR03|Выписка из реестра|0|TRANZIT|18|37|1|Y||statement_of_holdings"},
        {91, "5RESTR04|Справка по операциям за период|0|TRANZIT|18|38|1|Y||statement_of_transactions"},
        {92, "5RESTR05|Уведомление о проведении операции|0|TRANZIT|18|29|1|Y||confirmation"},
        {93, "5RESTR06|Уведомление (отчет) об отказе в проведении операции|0|TRANZIT|18|39|1|Y||"
             "statement_of_rejected_transaction"},
        {94, "5RESTR07|'Счет' и 'Счет фактура'|0|TRANZIT|18|999|1|Y||invoice"},
        {95, "4RESTR08|'Список владельцев' и 'Дивидендная ведомость'|0|TRANZIT|18|999|1|Y||register_of_shareholders"},
    };
    // concat_ws drops nulls but keeps empty strings, so the double | in rows 90 to 95 means that
    // body_table is empty and not null. The inner join gives no row for a descriptor whose order
    // code is absent. The left join keeps a descriptor without a template of version 1, and its
    // row then ends early and fails the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', od.order_type_id, oc.order_name, oc.period, oc.doc_type, "
                                        "od.template_id, od.print_form_id, od.editor_version, od.isactive, od.body_table, "
                                        "t.xml_template_name) from order_descriptors od join order_codes oc on "
                                        "oc.order_type_id = od.order_type_id left join xml_templates t on "
                                        "t.xml_template_id = od.xml_template_id and t.xml_template_version = 1 "
                                        "where od.order_desc_id = %1")
                             .arg(c.id)),
                  QString::fromUtf8(c.row))
            << c.id;
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || editor_uid || ':' || page_number from order_views "
                                    "where order_desc_id in (88, 89) order by order_desc_id, page_number")),
              QStringLiteral("88:trz_stnd:0,88:Pg_InstToDeliver:1,89:trz_stnd:0,89:Pg_ReqForStatement:1"));
    // These are the print forms named by formats 88 to 93. The 999 of formats 94 and 95 is not
    // among those looked up.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_templates where print_form_id in (27, 28, 29, 37, 38, 39) "
                                    "order by 1")),
              QStringLiteral("27,28,29,37,38,39"));
    // Both request formats need the same three links: a check, a report and an exchange statement.
    // The text sorts by descriptor first, then by statement id.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || SQL_ID || ':' || SQL_TYPE from SQL_descriptors "
                                    "where order_desc_id in (88, 89) order by 1")),
              QStringLiteral("88:4RESTR01_chk:CHK,88:report_4R01:RPT,88:xml4RESTR01:XML,"
                             "89:4RESTR02_chk:CHK,89:report_4R02:RPT,89:xml4RESTR02:XML"));
    EXPECT_EQ(Scalar(QStringLiteral("select DESCRIPTION from SQLs where SQL_ID = '4RESTR02_chk'")).toString(),
              QStringLiteral("rep_form"));
}

TEST_F(RegistrarDocumentsTest, TemplatesAreStoredWithTheSelectsThatFeedThem)
{
    RunStep(&RegisterRegistrarDocuments);
    struct Case
    {
        const char* name;
        const char* sqlId;
        const char* sql;
    };
    // Each select starts from a doc_id, filled in for %d, and reaches the registrar tables through
    // tranzit_doc_id. Sender, receiver and depositary rows share one table and differ only in
    // person_type S, R or D; the client tables do the same with client_type S and R.
    const Case cases[] = {
        {"PG_SENDER", "xmlpgSender",
         "select pi.* from tranzit_docs td inner join pg_person_dtl_info pi on td.tranzit_doc_id=pi.tranzit_doc_id "
         "where td.doc_id=%d and pi.person_type='S'"},
        {"PG_RECEIVER", "xmlpgReceiv",
         "select pi.* from tranzit_docs td inner join pg_person_dtl_info pi on td.tranzit_doc_id=pi.tranzit_doc_id "
         "where td.doc_id=%d and pi.person_type='R'"},
        {"PG_DEPONENT", "xmlpgDeponen",
         "select pi.* from tranzit_docs td inner join pg_person_dtl_info pi on td.tranzit_doc_id=pi.tranzit_doc_id "
         "where td.doc_id=%d and pi.person_type='D'"},
        {"PG_SENDER_CLIENT", "xmlpgSendCli",
         "select ci.* from tranzit_docs td inner join pg_client_info ci on td.tranzit_doc_id=ci.tranzit_doc_id "
         "where td.doc_id=%d and ci.client_type='S' order by ci.client_id"},
        {"PG_RECEIVER_CLIENT", "xmlpgReceCli",
         "select ci.* from tranzit_docs td inner join pg_client_info ci on td.tranzit_doc_id=ci.tranzit_doc_id "
         "where td.doc_id=%d and ci.client_type='R' order by ci.client_id"},
        {"PG_DELIVER_INFO", "xmlpgDeliver",
         "select de.* from tranzit_docs td inner join pg_InstToDeliver de on td.tranzit_doc_id=de.tranzit_doc_id "
         "where td.doc_id=%d"},
        {"PG_STATEMENT", "xml4RESTR02",
         "select d.doc_num, d.doc_date, pg.* from (documents as d inner join tranzit_docs as td on d.doc_id=td.doc_id) "
         "inner join pg_ReqForStatement as pg on td.tranzit_doc_id=pg.tranzit_doc_id where td.doc_id=%d"},
    };
    // Both halves of the link are checked: the template has to name the statement id, and the
    // statement stored under that id has to be the given text. Ids are matched as spelled, such as
    // xmlpgDeponen for PG_DEPONENT.
    for (const Case& c : cases) {
        EXPECT_EQ(Scalar(QStringLiteral("select sql_id from xml_templates where xml_template_name = '%1' and "
                                        "xml_template_version = 1")
                             .arg(QLatin1String(c.name)))
                      .toString(),
                  QString::fromUtf8(c.sqlId))
            << c.name;
        EXPECT_EQ(Scalar(QStringLiteral("select SQL_STR from SQLs where SQL_ID = '%1'").arg(QLatin1String(c.sqlId))).toString(),
                  QString::fromUtf8(c.sql))
            << c.sqlId;
    }
    // The template is compared whole, including the carriage return and line feed after the XML
    // declaration; everything after that break is one line.
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'request_for_statement'"))
                  .toString(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<request_for_statement version=\"1\">"
                             "<#TEMPLATE name=HEADER node=header relationship=CHILD><#TEMPLATE name=PG_DEPONENT><#TEMPLATE "
                             "name=PG_STATEMENT node=statement_type relationship=CHILD><comments></comments>"
                             "</request_for_statement>"));
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = '4RESTR02_AD'")).toString(),
              QStringLiteral("<accept_date><#accept_date type=DATE tag=Dt></accept_date>"));
    EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'invoice'")).toString(),
              QString(""));
}

TEST_F(RegistrarDocumentsTest, RegistrarCategoriesListTheirDocuments)
{
    RunStep(&RegisterRegistrarDocuments);
    // The chain may hold this status already, in which case its row is kept.
    Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('RECEIVED', 'Получено') on conflict do nothing"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_num, doc_status, keep_status) values "
                        "(601, 'TRANZIT', 'R-1', 'RECEIVED', 'WORK'), (602, 'TRANZIT', 'R-2', 'RECEIVED', 'WORK')"));
    // Document 601 gets format 88, an instruction, and 602 gets format 90, a statement. Both
    // formats are registered by the step, which is why it runs before these rows are added.
    Exec(QStringLiteral("insert into tranzit_docs (tranzit_doc_id, doc_id, is_current, order_desc_id, store_in_kvb, "
                        "encrypted, delivery_timed_out) values (801, 601, 'Y', 88, 'N', 'N', 'N'), (802, 602, 'Y', 90, 'N', 'N', 'N')"));
    struct Case
    {
        int id;
        const char* row;
        const char* docs;
    };
    // Category 60 lists both documents, 63 only the one with format 88 and 64 only the one with
    // format 90, so the filter of each branch is tested against a document it must leave out.
    const Case cases[] = {
        {60, "50|Марвет КВБ. Документооборот регистратора|80|TRANZIT", "R-1,R-2"},
        {63, "60|Распоряжения|90|TRANZIT", "R-1"},
        {64, "60|Отчеты|100|TRANZIT", "R-2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', parent_category_id, caption, sort_order, doc_type) "
                                        "from doc_categories where doc_category_id = %1")
                             .arg(c.id)),
                  QString::fromUtf8(c.row))
            << c.id;
        // The stored select is taken from the table and run as a subquery. It therefore has to be
        // a complete statement that can stand inside parentheses, with doc_num among its columns.
        const QString sql = Scalar(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(c.id)).toString();
        EXPECT_EQ(Column(QStringLiteral("select doc_num || '' from (%1) q order by 1").arg(sql)), QString::fromUtf8(c.docs)) << c.id;
        // Each of the three categories has its own set of seven list columns; a run that added
        // them twice would give 14.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_list_columns where doc_category_id = %1").arg(c.id)).toInt(), 7)
            << c.id;
    }
}

TEST_F(RegistrarDocumentsTest, FieldChecksOfTheInstructionAndOfEachRequestVariant)
{
    RunStep(&RegisterRegistrarDocuments);
    struct Case
    {
        int id;
        const char* variant;
        const char* fields;
    };
    // The instruction has one set of checks, the request has four. Each request variant asks for
    // d_owner_type and d_person_code and adds its own: a balance date in 1, a period in 2,
    // counterparty and security in 3, balance date and security in 4. The variants 1 to 4 have the
    // same numbers as the report forms of 4RESTR02.
    const Case cases[] = {
        {88, "1", "based_num,based_type,issue_code,issuer_code,quantity,r_owner_type,r_person_code,s_owner_type,s_person_code"},
        {89, "1", "balance_date,d_owner_type,d_person_code"},
        {89, "2", "d_owner_type,d_person_code,end_date,start_date"},
        {89, "3", "counterparty,d_owner_type,d_person_code,issue_code,issuer_code,quantity"},
        {89, "4", "balance_date,d_owner_type,d_person_code,issue_code,issuer_code,quantity"},
    };
    // Only required checks with length 0 are collected, so a field stored as optional or with
    // another length drops out of the list and fails the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select field_name from order_checks where order_desc_id = %1 and variant = '%2' "
                                        "and required = 'Y' and length = 0 order by 1")
                             .arg(c.id)
                             .arg(QLatin1String(c.variant))),
                  QString::fromUtf8(c.fields))
            << c.id << "/" << c.variant;
    // d_person_code occurs in four variants, yet three fields give just three distinct captions,
    // so a field has to carry the same caption wherever it is used.
    EXPECT_EQ(Column(QStringLiteral("select distinct caption from order_checks where field_name in ('counterparty', "
                                    "'based_type', 'd_person_code') order by 1")),
              QStringLiteral("Вид договора,Код зарегистрированного лица,Контрагента по сделке"));
}

TEST_F(RegistrarDocumentsTest, UnmatchedSignatureKeysOfTransitFilesAreListed)
{
    RunStep(&RegisterRegistrarDocuments);
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (601, 'TRANZIT'), (602, 'TRANZIT')"));
    Exec(QStringLiteral("insert into tranzit_docs (tranzit_doc_id, doc_id, store_in_kvb, encrypted, delivery_timed_out) "
                        "values (801, 601, 'N', 'N', 'N'), (802, 602, 'N', 'N', 'N')"));
    // The file rows go in before tranzit_files_dtl, which ties file 11 to transit document 801 and
    // file 12 to 802.
    Exec(QStringLiteral("insert into files (file_id, file_name) values (11, 'a.xml'), (12, 'b.xml')"));
    Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb) values (801, 11, 'N'), (802, 12, 'N')"));
    // The last value is the person a key was matched to. KEY-A has none, KEY-B and KEY-C have one.
    // File 11 carries both kinds, so the view has to judge each signature by itself and not the
    // file as a whole.
    Exec(QStringLiteral("insert into imp_files_signs values (11, 1, 'KEY-A', 0, null), (11, 2, 'KEY-B', 0, 'REG000000001'), "
                        "(12, 1, 'KEY-C', 0, 'REG000000002')"));
    // Of three signatures one row remains, 801:KEY-A. Document 802 is absent because its only key
    // has a person.
    EXPECT_EQ(Column(QStringLiteral("select tranzit_doc_id || ':' || key_id from v_tranzit_certs")), QStringLiteral("801:KEY-A"));
}

TEST_F(RegistrarDocumentsTest, RepeatedRunLeavesTheSameRows)
{
    const QStringList tables{
        QStringLiteral("order_codes"),     QStringLiteral("order_descriptors"), QStringLiteral("order_views"),
        QStringLiteral("SQL_descriptors"), QStringLiteral("SQLs"),              QStringLiteral("rpt_templates"),
        QStringLiteral("order_checks"),    QStringLiteral("xml_templates"),     QStringLiteral("display_values"),
        QStringLiteral("o_rep_forms"),     QStringLiteral("doc_categories"),    QStringLiteral("doc_list_columns"),
        QStringLiteral("doc_status"),      QStringLiteral("doc_types"),         QStringLiteral("person_types")};
    RunStep(&RegisterRegistrarDocuments);
    // tranzit_check_reqv is compared by root_name alone and not through dump, which takes whole
    // rows. Its ids may therefore differ between the runs, but a name added twice or lost still
    // shows.
    const QStringList once = dump(tables) + columnDirect(db(), QStringLiteral("select root_name from tranzit_check_reqv order by 1"));
    RunStep(&RegisterRegistrarDocuments);
    EXPECT_EQ(dump(tables) + columnDirect(db(), QStringLiteral("select root_name from tranzit_check_reqv order by 1")), once);
}

// A step in its own right, so that RunStep can be given a plain function. The drop happens inside
// the step, together with the set, and so has to be undone with it; a table dropped beforehand
// would stay gone. The set then fails once it needs the table, and cascade also removes what
// depends on it, which a plain drop would refuse.
void runRegistrarDocumentsWithoutTransitFiles()
{
    ExecuteStatement(QStringLiteral("drop table tranzit_files_dtl cascade"));
    RegisterRegistrarDocuments();
}

TEST_F(RegistrarDocumentsTest, FailureInsideTheSetKeepsNothingOfIt)
{
    EXPECT_THROW(RunStep(&runRegistrarDocumentsWithoutTransitFiles), EUpdateSqlError);
    // The table dropped by the wrapper is back, which shows that the whole step was rolled back
    // and not just the statement that failed.
    EXPECT_TRUE(hasTable(QStringLiteral("tranzit_files_dtl")));
    // PostgreSQL rolls back table creation like row changes, so a table the set had already made
    // must be gone too.
    EXPECT_FALSE(hasTable(QStringLiteral("pg_InstToDeliver")));
    // Each underscore in the pattern stands for one character, so it covers both prefixes and all
    // numbers, from 4RESTR01 to 4RESTR08.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_codes where order_type_id like '_RESTR0_'")).toInt(), 0);
}

} // namespace
