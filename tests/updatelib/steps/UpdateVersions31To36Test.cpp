// Versions 31 to 36: the fourth format of the order-17 family, the request for
// the state of orders, the third format of orders 35, the certificates of the
// signing officers, the second formats of orders 16/4 and 07, the third of the
// account orders and the summary columns of the order list.
#include "ChainStepTest.h"

#include "core/Exceptions.h"
#include "updatelib/steps/OrderListFieldFilling.h"

// Runs each chain step on a database left at the version before it and reads the outcome back
// through SQL. The extern "C" functions declared here are handed as pointers to RunStep, and each
// fixture alias carries the number of the preceding version, so the step for 36 starts from 35. A
// test usually reshapes a table or seeds rows, runs the step, then compares rows flattened into
// one string, with the stored version and the protocol as further evidence. Several tests run a
// step more than once on the same database to pin down that repeating it is harmless.
extern "C" void UpdateVersion31();
extern "C" void UpdateVersion32();
extern "C" void UpdateVersion33();
extern "C" void UpdateVersion34();
extern "C" void UpdateVersion35();
extern "C" void UpdateVersion36();

namespace {

using UpdateVersion31Test = ChainStepTest<30>;
using UpdateVersion32Test = ChainStepTest<31>;
using UpdateVersion33Test = ChainStepTest<32>;
using UpdateVersion34Test = ChainStepTest<33>;
using UpdateVersion35Test = ChainStepTest<34>;
using UpdateVersion36Test = ChainStepTest<35>;

TEST_F(UpdateVersion31Test, CreditTransfersOfTheFourthFormatUseTheNewSelectAndTemplate)
{
    // Both descriptors get the same old link, so the test can tell a targeted change from a
    // blanket one: after the step 102 must point to transpawn_4 while 101, just outside the range,
    // keeps transpawn_3. The conflict clause lets the seed pass when such a row is already there.
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (102, 'transpawn_3', 'XX', 7), "
                        "(101, 'transpawn_3', 'XX', 7) on conflict do nothing"));
    RunStep(&UpdateVersion31);
    EXPECT_EQ(storedVersion(), QStringLiteral("31"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_id from SQL_descriptors where order_desc_id = 102 and sql_type = 'XX' and num = 7"))
                  .toString(),
              QStringLiteral("transpawn_4"));
    EXPECT_EQ(Scalar(QStringLiteral("select sql_id from SQL_descriptors where order_desc_id = 101 and sql_type = 'XX' and num = 7"))
                  .toString(),
              QStringLiteral("transpawn_3"));
    // The query counts exceptions, so 0 means that no descriptor from 102 to 111 carries a
    // template number other than 21.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id between 102 and 111 and "
                                    "template_id <> 21"))
                  .toInt(),
              0);
    // Only the beginning and the end of the statement are compared, so the column list between
    // them may change without breaking this test. The %d is part of the stored text: the document
    // number is put in when the select is used, not by the step.
    const QString sql = Scalar(QStringLiteral("select sql_str from SQLs where sql_id = 'transpawn_4'")).toString();
    EXPECT_TRUE(sql.startsWith(QStringLiteral("select DEP_ACC_C, COR_ACC_C, SEC_C"))) << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(", PAY_CURR, ADD_INFO, 'N' from order170 where DOC_ID = %d"))) << sql.toStdString();
}

TEST_F(UpdateVersion32Test, NamesBecomeLongTextsWithEveryValueKept)
{
    // A questionnaire without a questionnaire number could not be matched back
    // by the old copy through a side table; its names stay all the same.
    Exec(QStringLiteral("alter table ankets drop constraint if exists pk_ankets"));
    // PostgreSQL refuses to drop "not null" on a column that belongs to a primary key, which is
    // why the constraint has to go first. Only then can the second questionnaire be stored with a
    // null anket_id.
    Exec(QStringLiteral("alter table ankets alter column anket_id drop not null"));
    Exec(QStringLiteral("insert into ankets (doc_id, anket_id, name, org_form) values (1, 1, 'Первая', 'АО'), (2, null, 'Вторая', 'ООО')"));
    RunStep(&UpdateVersion32);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, name, org_form) from ankets order by doc_id")),
              QStringLiteral("1|Первая|АО,2|Вторая|ООО"));
    // The types are spelled as format_type prints them, with the length in brackets, so a column
    // of the right kind but the wrong width fails too. A text column has no length and prints as
    // the bare word.
    const struct
    {
        const char* table;
        const char* column;
        const char* type;
    } cases[] = {
        {"ankets", "name", "text"},           {"ankets", "cor_name", "text"},        {"persons", "self_name", "text"},
        {"persons", "agr_name", "text"},      {"order_sec", "quantity", "character varying(34)"},
        {"order35", "security_q", "character varying(34)"}, {"persons", "short_name", "character varying(60)"},
        {"issuers", "short_name", "character varying(60)"},
    };
    // The regclass cast finds the table by name along the search path and raises an error when it
    // does not exist, so a missing table is not mistaken for a wrong type.
    for (const auto& c : cases)
        EXPECT_EQ(text(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = '%1'::regclass "
                                      "and attname = '%2'")
                           .arg(QLatin1String(c.table), QLatin1String(c.column))),
                  QString::fromLatin1(c.type))
            << c.table << "." << c.column;
}

TEST_F(UpdateVersion32Test, RegistersTheThirdFormatOfOrders35)
{
    RunStep(&UpdateVersion32);
    EXPECT_EQ(storedVersion(), QStringLiteral("32"));
    // Column joins the rows with commas, and "order by 1" sorts by the whole concatenated string,
    // not by the number. The order still comes out numeric here because the three ids have the
    // same number of digits.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, body_table, template_id, print_form_id) "
                                    "from order_descriptors where order_desc_id between 114 and 116 order by 1")),
              QStringLiteral("114|35|order35|-1|40,115|35/1|order35|-1|40,116|37|order35|-1|40"));
    // The two checks are opposites on the same parameter: 35/1, descriptor 115, demands that
    // payment by the recipient is set, and 37, descriptor 116, demands that it is not. Swapping
    // the descriptors would reverse the rule for both orders.
    const struct
    {
        const char* sqlId;
        int desc;
        const char* description;
    } checks[] = {
        {"o351_chk", 115, "Параметр [Оплата перевода получателем] должен быть установлен"},
        {"o37_chk", 116, "Параметр [Оплата перевода получателем] не должен быть установлен"},
    };
    // Two things are needed for a check: its text in SQLs and its link in SQL_descriptors. Both
    // are read, since either one could be registered without the other.
    for (const auto& c : checks) {
        EXPECT_EQ(text(QStringLiteral("select description from SQLs where sql_id = '%1'").arg(QLatin1String(c.sqlId))),
                  QString::fromUtf8(c.description));
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', sql_type, num) from SQL_descriptors where order_desc_id = %1 and "
                                      "sql_id = '%2'")
                           .arg(c.desc)
                           .arg(QLatin1String(c.sqlId))),
                  QStringLiteral("CH2|0"))
            << c.sqlId;
    }
    EXPECT_EQ(text(QStringLiteral("select description from o_rep_forms where rep_form = 'V' and order_type = '41'")),
              QStringLiteral("По учитываемым ценным бумагам депонента на счете \"Ценные бумаги до выяснения\""));
    EXPECT_EQ(text(QStringLiteral("select file_name_template from file_types where file_type = 'REQUESTP'")),
              QStringLiteral("w:dd::m::n4:.zip"));
    EXPECT_EQ(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'HEADER' and "
                                  "xml_template_version = 1")),
              QStringLiteral("<header><#DOC_NUM tag=doc_num skip=TRUE><doc_date><#DOC_DATE type=ISODATETIME "
                             "skip=TRUE></doc_date></header>"));
}

TEST_F(UpdateVersion32Test, SecondRunLeavesTheSameRows)
{
    // The reference dump is taken after the first run, not before it, so the test says nothing
    // about what the step adds, only that a repeat neither doubles nor alters rows. A table that
    // the step begins to write to has to be added to the list to be covered.
    RunStep(&UpdateVersion32);
    const auto tables = {"order_descriptors", "order_views", "SQL_descriptors", "SQLs", "xml_templates", "file_types",
                         "o_rep_forms", "order_checks"};
    const QString first = dump(tables);
    RunStep(&UpdateVersion32);
    EXPECT_EQ(dump(tables), first);
}

// Adds a document helper to the version 33 fixture. Deriving from the alias keeps the same
// starting version, and the tests that need no documents use this class as well.
class UpdateVersion33Cases : public UpdateVersion33Test
{
protected:
    // Only the number and the status vary; type ORDER and keeping status WORK are fixed, so the
    // status alone separates the documents in a test. The status is pasted between quotes as it
    // stands and must not contain a quote itself.
    void addDocument(int id, const char* status)
    {
        Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status, keep_status) values (%1, 'ORDER', '%2', 'WORK')")
                 .arg(id)
                 .arg(QLatin1String(status)));
    }
};

TEST_F(UpdateVersion33Cases, RequestViewShowsTheLastStateOfEachAcceptedOrder)
{
    // The documents are added after the step, which works because a view reads its tables at the
    // moment of the query.
    RunStep(&UpdateVersion33);
    addDocument(900001, "ACCEPT");
    addDocument(900002, "ACCEPT");
    addDocument(900003, "SENT");
    // 900001 is accepted and has COE, REP and XYZ rows: the REP text wins, although the XYZ row
    // was inserted later. 900002 is accepted but has only an XYZ row, and 900003 has a COE row but
    // is merely SENT, so neither may appear. One line is left, "900001|последнее".
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_text) values (900001, 'COE', 'первое'), "
                        "(900001, 'REP', 'последнее'), (900001, 'XYZ', 'иное'), (900002, 'XYZ', 'не то'), "
                        "(900003, 'COE', 'не принят')"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, info_text) from v_order_request order by doc_id")),
              QStringLiteral("900001|последнее"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', column_name, sort_column) from doc_list_columns where doc_category_id = 1 "
                                  "and field_name = 'info_text'")),
              QStringLiteral("Состояние документа в КВБ|info_text"));
}

TEST_F(UpdateVersion33Cases, TerminalReportIs41vIsAddedOnlyWhenNoRowHasThatForm)
{
    // The name of each case says what the table holds before the step. With no row, one with a
    // null order type is added; an existing row, with or without an order type, stays the only
    // one. A superfluous insert would show up as a second value after a comma, for example beside
    // the 41.
    const struct
    {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"none", "", "<null>"},
        {"without order type", "insert into terminal_reports values (null, 'IS41V')", "<null>"},
        {"with an order type", "insert into terminal_reports values ('41', 'IS41V')", "41"},
    };
    for (const auto& c : cases) {
        // All cases share one database, so the row left by the previous pass has to go first;
        // otherwise only the first case would start as its name says.
        Exec(QStringLiteral("delete from terminal_reports where report_form = 'IS41V'"));
        if (*c.before)
            Exec(QString::fromLatin1(c.before));
        RunStep(&UpdateVersion33);
        // The coalesce makes a null order type visible as a marker, so a row without a type can be
        // told from no row at all.
        EXPECT_EQ(Column(QStringLiteral("select coalesce(order_type_id, '<null>') from terminal_reports where report_form = "
                                        "'IS41V'")),
                  QString::fromLatin1(c.after))
            << c.name;
    }
}

TEST_F(UpdateVersion33Cases, RemovesTheRoubleAndTheOrder36PersonCheck)
{
    // The rouble is put in beforehand so that the count of 0 below proves a deletion and not just
    // an absence. If the currency is already there, the insert does nothing.
    Exec(QStringLiteral("insert into currencies (currency_code, name) values ('RUR', 'Рубль') on conflict do nothing"));
    RunStep(&UpdateVersion33);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from currencies where currency_code = 'RUR'")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sec_checks where order_desc_id = 99 and field_name = 'person_c'")).toInt(),
              0);
    EXPECT_EQ(storedVersion(), QStringLiteral("33"));
}

TEST_F(UpdateVersion34Test, StateRegistrationNumberMovesUnderItsShortName)
{
    // In the first case the number moves over from state_reg_num, in the second the value already
    // under state_regi wins over the old one. The marker after the bar is a constant of the query,
    // present in every result: concat_ws skips nulls, so a state_regi left null would give the
    // marker alone, without a bar.
    const struct
    {
        const char* name;
        bool hasShortColumn;
        const char* expected;
    } cases[] = {
        {"old column only", false, "1-01-001|<null>"},
        {"short column already there", true, "свой|<null>"},
    };
    for (const auto& c : cases) {
        // PostgreSQL will not drop a column that a view reads, so the view has to go before the
        // columns are rearranged.
        Exec(QStringLiteral("drop view if exists v_securities"));
        Exec(QStringLiteral("alter table securities drop column if exists state_regi"));
        // Each pass rebuilds the old layout, because the step of the previous pass has removed
        // this column. The "if exists" and "if not exists" forms let the same lines serve both the
        // untouched table and the one already converted.
        Exec(QStringLiteral("alter table securities add column if not exists state_reg_num varchar(20)"));
        Exec(QStringLiteral("delete from securities"));
        Exec(QStringLiteral("insert into securities (security_c, state_reg_num) values ('S1', '1-01-001')"));
        // Needs no "if not exists", since state_regi was dropped a few lines above. The update
        // follows the insert of S1, so that row holds different values in the two columns and
        // shows which one the step keeps.
        if (c.hasShortColumn)
            Exec(QStringLiteral("alter table securities add state_regi varchar(20); update securities set state_regi = 'свой'"));
        RunStep(&UpdateVersion34);
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', state_regi, '<null>') from securities")), QString::fromUtf8(c.expected))
            << c.name;
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from information_schema.columns where table_name = 'securities' and "
                                        "column_name = 'state_reg_num'"))
                      .toInt(),
                  0)
            << c.name;
    }
}

TEST_F(UpdateVersion34Test, CertificatesNotCarriedByThisBuildGetNoRow)
{
    RunStep(&UpdateVersion34);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from certificates")).toInt(), 0);
    // The protocol is joined into one text because contains on a string list matches whole entries
    // only, while here the path is looked for inside a longer message. A certificate that is not
    // found is thus reported, yet the step still reaches version 34.
    EXPECT_TRUE(protocol.join(QLatin1Char('\n')).contains(QStringLiteral("steps/v34/CERT_KEY1")));
    EXPECT_EQ(storedVersion(), QStringLiteral("34"));
}

TEST_F(UpdateVersion35Test, LinksTheExecutionModeAndCounterOrderChecks)
{
    RunStep(&UpdateVersion35);
    // The number is part of the link: execution mode checks sit at 1 and counter order checks at
    // 2, so a descriptor can hold both. 114 and 115 share o35_ncn, while 116 takes o35_ncy in the
    // same place.
    const struct
    {
        const char* sqlId;
        int desc;
        int num;
    } links[] = {
        {"o35_om", 114, 1}, {"o35_om", 115, 1}, {"o35_om", 116, 1}, {"o36_om", 80, 1},
        {"o35_ncy", 116, 2}, {"o35_ncn", 114, 2}, {"o35_ncn", 115, 2},
    };
    // Expecting exactly 1 catches a missing link as well as a doubled one.
    for (const auto& l : links)
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = %1 and sql_id = '%2' and "
                                        "sql_type = 'CH2' and num = %3")
                             .arg(l.desc)
                             .arg(QLatin1String(l.sqlId))
                             .arg(l.num))
                      .toInt(),
                  1)
            << l.sqlId << " " << l.desc;
    EXPECT_EQ(text(QStringLiteral("select description from SQLs where sql_id = 'o35_ncn'")),
              QStringLiteral("Признак 'Необходимость встречного поручения' не должен быть установлен"));
    // The condition treats an empty and a null OPER_MODE alike. For null, "= ''" gives null, "is
    // null" gives true, their "or" is true and the "not" drops the row; for a filled mode both
    // parts are false and the document is selected.
    EXPECT_EQ(text(QStringLiteral("select sql_str from SQLs where sql_id = 'o36_om'")),
              QStringLiteral("select doc_id from order36 where doc_id=%d and not (OPER_MODE = '' or OPER_MODE is null)"));
    EXPECT_EQ(storedVersion(), QStringLiteral("35"));
}

TEST_F(UpdateVersion36Test, Order164SecondFormatChecksAndPayeeAccountKept)
{
    // Puts the table back to the long column name, whatever layout it starts with, so that the
    // account stored next must be carried over to pay_accoun by the step. Merely adding the short
    // column would leave it null and fail the comparison.
    Exec(QStringLiteral("alter table order164 drop column if exists pay_accoun"));
    Exec(QStringLiteral("alter table order164 add column if not exists pay_account varchar(20)"));
    Exec(QStringLiteral("insert into order164 (doc_id, pay_account) values (900001, '40702810000000000001')"));
    RunStep(&UpdateVersion36);
    EXPECT_EQ(text(QStringLiteral("select pay_accoun from order164 where doc_id = 900001")), QStringLiteral("40702810000000000001"));
    // Each row reads required, length, caption. The lookup needs the variant as well as the field,
    // since currency_c occurs in both variants with different settings.
    const struct
    {
        const char* variant;
        const char* field;
        const char* row;
    } cases[] = {
        {"1", "currency_c", "Y|3|Код валюты"},
        {"1", "ow_acc", "Y|0|Номер счета владельца"},
        {"2", "currency_c", "Y|0|Банк получателя"},
        {"2", "bank_corr", "Y|0|Корр./счет банка"},
        {"2", "pay_accoun", "Y|0|Сч №"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(QStringLiteral("select concat_ws('|', required, length, caption) from order_checks where order_desc_id = "
                                      "117 and variant = '%1' and field_name = '%2'")
                           .arg(QLatin1String(c.variant), QLatin1String(c.field))),
                  QString::fromUtf8(c.row))
            << c.variant << "/" << c.field;
    // The total guards the rows not listed above: a check added to or dropped from descriptor 117
    // changes the 14. The next count makes sure that no check still refers to the old column name,
    // which the table no longer uses.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_checks where order_desc_id = 117")).toInt(), 14);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_checks where order_desc_id = 117 and field_name = 'pay_account'"))
                  .toInt(),
              0);
    EXPECT_EQ(text(QStringLiteral("select description from SQLs where sql_id = 'o164_deal'")),
              QStringLiteral("Поле 'Дата заключения' должно быть обязательным после заполнения '№ сделки'"));
}

TEST_F(UpdateVersion36Test, RegistersDescriptorsCategoriesAndOwnerTypes)
{
    RunStep(&UpdateVersion36);
    EXPECT_EQ(storedVersion(), QStringLiteral("36"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, template_id, print_form_id) from "
                                    "order_descriptors where order_desc_id between 117 and 122 order by 1")),
              QStringLiteral("117|16/4|-1|41,118|01|1|42,119|03|1|43,120|05|1|44,121|90|1|45,122|07|-1|46"));
    // Category 86 has 85 as its parent, so the archive hangs below the corporate actions and both
    // show the same document type. Changing the number of 85 would mean changing that reference
    // too.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_category_id, parent_category_id, caption, sort_order, doc_type) "
                                    "from doc_categories where doc_category_id in (85, 86) order by 1")),
              QStringLiteral("85|34|Корпоративные действия|5|NPTI,86|85|Архив|5|NPTI"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, column_name) from doc_list_columns where doc_category_id = "
                                    "86 order by 1")),
              QStringLiteral("doc_date|Дата рег.,doc_num|Вх. рег. №,doc_status_desc|Состояние,keep_status_desc|Статус хранения"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = 85 order by 1")),
              QStringLiteral("Date,Status"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_value, display_value) from display_values where group_id = "
                                    "'owner_type' order by 1")),
              QStringLiteral("D|Доверит. управляющий,L|Номинальный держатель,S|Владелец"));
    EXPECT_EQ(text(QStringLiteral("select description from doc_types where doc_type = 'NPTI'")),
              QStringLiteral("Извещения о выплате и перечислении доходов"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_type2status where doc_type = 'NPTI' order by 1")),
              QStringLiteral("PRCSD,RCVD"));
    // The whole template is compared, including the space at its end. Its placeholders are filled
    // by position: target table, new document number, source table, source document number;
    // reordering them would break whoever fills them in.
    EXPECT_EQ(text(QStringLiteral("select sql_str from SQLs where sql_id = 'o07_cpy2'")),
              QStringLiteral("insert into %s (doc_id, change, person_cod, destinatio, fixing_date, corporate_code) select %d as "
                             "Doc_id, change, person_cod, destinatio, fixing_date, corporate_code from %s where doc_id = %d "));
}

TEST_F(UpdateVersion36Test, OrderListColumnsAreAddedWithTheirCategoryColumns)
{
    RunStep(&UpdateVersion36);
    const struct
    {
        const char* field;
        const char* row;
    } cases[] = {
        {"reg_n", "Рег. № поручения|o.reg_n|10"},
        {"depz_with", "Зачисление/ списание|o.depz_with|14"},
        {"sec_code_count", "Депозитарный код ц/б. Количество|o.sec_code_count|16"},
        {"detalisation", "Детализация|o.detalisation|19"},
    };
    // The same four columns are expected in each of the three categories, which makes twelve
    // lookups. The sort column carries the prefix "o.", so a query using it has to give the orders
    // table that alias.
    for (int category : {1, 24, 25})
        for (const auto& c : cases)
            EXPECT_EQ(text(QStringLiteral("select concat_ws('|', column_name, sort_column, orderby) from doc_list_columns where "
                                          "doc_category_id = %1 and field_name = '%2'")
                               .arg(category)
                               .arg(QLatin1String(c.field))),
                      QString::fromUtf8(c.row))
                << category << " " << c.field;
    // Here contains must match a complete protocol entry, so the message has to agree to the last
    // full stop.
    EXPECT_TRUE(protocol.contains(QStringLiteral("Добавление новых столбцов в список поручений.")));
}

TEST_F(UpdateVersion36Test, OrdersWithListColumnsAlreadyAddNoCategoryColumns)
{
    // This one column is enough for the step to take the list columns as already present: it adds
    // no category columns and writes no message about them, yet still finishes with version 36.
    // The test below for a second run relies on the same behaviour, as the first run leaves the
    // column behind.
    Exec(QStringLiteral("alter table orders add column depo_acc_code varchar(255)"));
    RunStep(&UpdateVersion36);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from doc_list_columns where field_name in ('reg_n', 'depo_acc_code', "
                                    "'detalisation')"))
                  .toInt(),
              0);
    EXPECT_FALSE(protocol.contains(QStringLiteral("Добавление новых столбцов в список поручений.")));
    EXPECT_EQ(storedVersion(), QStringLiteral("36"));
}

TEST_F(UpdateVersion36Test, FillingTheListColumnsOfADocumentThatIsNoOrderNamesIt)
{
    // The step itself is not run; the filler is called directly with a number that no order has.
    // Only EFillFieldsException is caught, so an exception of another type leaves the test and
    // fails it.
    try {
        OrderListFieldFiller().FillFields(987654);
        ADD_FAILURE() << "a document that is no order was filled";
    } catch (const EFillFieldsException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("В базе не найдено поручение с номером 987654"));
    }
    // Stands after the try block so that it is reached both when the expected exception came and
    // when FillFields returned.
    FreeOrderListFieldFiller();
}

TEST_F(UpdateVersion36Test, AnOrderThatCannotBeFilledDoesNotStopTheStep)
{
    // An order row whose descriptor is unknown: its filling fails and is passed by.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (900001, 'ORDER')"));
    // No descriptor has the number -77, which makes the filling of this one order fail while the
    // order row itself is valid enough to be stored.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (900001, -77)"));
    RunStep(&UpdateVersion36);
    EXPECT_EQ(storedVersion(), QStringLiteral("36"));
    // The column exists after the step but stays null for this order. The marker tells that apart
    // from a missing order row, for which the query would return nothing.
    EXPECT_EQ(text(QStringLiteral("select coalesce(depo_acc_code, '<empty>') from orders where doc_id = 900001")),
              QStringLiteral("<empty>"));
}

TEST_F(UpdateVersion36Test, SecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion36);
    const auto tables = {"order_descriptors", "order_views", "SQL_descriptors", "SQLs", "xml_templates", "order_checks",
                         "doc_categories", "doc_list_columns", "doc_filters", "display_values", "doc_type2status"};
    const QString first = dump(tables);
    RunStep(&UpdateVersion36);
    EXPECT_EQ(dump(tables), first);
}

TEST_F(UpdateVersion36Test, FailureLeavesNothingOfTheStep)
{
    // Takes away a table the step cannot do without; cascade also removes whatever depends on it,
    // which would otherwise block the drop.
    Exec(QStringLiteral("drop table order164 cascade"));
    try {
        RunStep(&UpdateVersion36);
        ADD_FAILURE() << "the step ran without its order table";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найдена таблица order164"));
    }
    // The version, the rows and the table layout must all be as before. The last check looks for a
    // column because PostgreSQL undoes schema changes together with the transaction, so the
    // orderby column may not survive a failed step either. A commit in the middle of the step
    // would break this.
    EXPECT_EQ(storedVersion(), QStringLiteral("35"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id = 117")).toInt(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from information_schema.columns where table_name = 'doc_list_columns' and "
                                    "column_name = 'orderby'"))
                  .toInt(),
              0);
}

} // namespace
