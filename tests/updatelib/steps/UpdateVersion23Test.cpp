// Version 23: the second formats of orders 05 and 06, the order-07 checks,
// longer signature key ids, and the XML generation of the depository orders
// with its 53 templates of version 1.
#include "ChainStepTest.h"

#include "ErrorOf.h"
#include "updatelib/steps/XmlTemplatesV1.h"

#include <QSet>
#include <QSqlRecord>

// Runs the version 23 update step on a database of version 22 filled with known rows, and checks
// both what is stored and how the stored texts behave. The fixture seeds the rows before each
// test; a test then calls RunStep, often adds orders of its own, and compares the results with
// literal text. The selects that the step keeps in SQLs are not just compared but executed, with
// the document number put in place of %d, as the order checks and the XML templates depend on
// their rows. The last tests cover repeated runs, reinstalling the templates and rollback after a
// failure.
extern "C" void UpdateVersion23();

namespace {

// The tests share the rows of seedRows, so a changed value there has to be followed through the
// expectations. The descriptors are referred to by number: 43 and 44 are the old formats of orders
// 05 and 06, 83 and 84 the new ones that the step creates, and 90 an order type without a
// template.
class UpdateVersion23Test : public ChainStepTest<22>
{
protected:
    // Rows as a database of version 22 holds them: the descriptors of the
    // bound order types, the format that orders 05 and 06 had, checks of the
    // order-17 family, key ids, report lists and orders 01.
    // Rows as a database of version 22 holds them: the descriptors of the
    // bound order types, the format that orders 05 and 06 had, checks of the
    // order-17 family, key ids, report lists and orders 01. Rows that the
    // earlier steps wrote are given the values the tests expect. Each
    // statement runs on its own, so that a failing one is reported.
    void SetUp() override
    {
        StepChainTest::SetUp();
        // In GoogleTest a fatal failure or a skip inside a called function ends just that
        // function. Without this check the seeding would go on against a database that may not
        // have been prepared.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The text is cut at a semicolon followed by a line break, so each statement in seedRows
        // has to end its line with the semicolon. One written in the middle of a line would stay
        // joined to the next statement.
        for (const QString& statement : seedRows().split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty())
                Exec(statement);
    }

    // The seeds are chosen so that a change can be recognised: old captions and descriptions
    // differ from the expected ones, and 43 and 44 start active. Rows the step should leave alone
    // are there too, such as descriptor 90, report list X and the check of descriptor 66.
    static QString seedRows()
    {
        // Where a row may already exist, on conflict overwrites it; the views, checks and select
        // links of 43 and 44 are deleted first, so no other pages or links are copied to 83 and
        // 84. Order 101 has one empty and one null section, the two ways in which a section can be
        // unfilled.
        return QStringLiteral(R"(
insert into order_descriptors (order_desc_id, order_type_id, body_table, template_id, print_form_id, editor_version, isactive)
values (1, '10', 'order10', 1, 1, 1, 'Y'), (11, '13', 'order10', 1, 1, 1, 'Y'), (19, '70', 'order70', 1, 1, 1, 'Y'),
  (27, '17/4', 'order174', 1, 1, 1, 'Y'), (38, '02', 'order02', 1, 1, 1, 'Y'), (39, '01', 'order01', 1, 1, 1, 'Y'),
  (40, '07', 'order07', 1, 1, 1, 'Y'), (41, '4C', 'order4C', 1, 1, 1, 'Y'), (43, '05', 'order05', 5, 5, 1, 'Y'),
  (44, '06', 'order06', 6, 6, 1, 'Y'), (45, '90', 'order90', 1, 1, 1, 'Y'), (56, '91', 'order91', 1, 1, 1, 'Y'),
  (60, '40', 'order40', 19, 18, 1, 'N'), (66, '16/4', 'order164', 20, 19, 1, 'N'), (67, '17/0', 'order170', 21, 20, 1, 'N'),
  (75, '16/2', 'order170', 21, 20, 1, 'N'), (80, '36', 'order36', 23, 22, 1, 'N'), (81, '38', 'order36', 23, 22, 1, 'N'),
  (82, '38/1', 'order36', 23, 22, 1, 'N'), (90, '99', 'order99', 1, 1, 1, 'Y')
on conflict (order_desc_id) do update set order_type_id = excluded.order_type_id, body_table = excluded.body_table,
  template_id = excluded.template_id, print_form_id = excluded.print_form_id, isactive = excluded.isactive;
delete from order_views where order_desc_id in (43, 44);
delete from order_checks where order_desc_id = 43;
delete from SQL_descriptors where order_desc_id in (43, 44);
insert into order_views (order_desc_id, editor_uid, page_number) values
  (43, 'regform', 0), (43, '05_1', 1), (43, 'history', 3), (44, 'regform', 0), (44, '06_1', 1);
insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values
  (43, '1', 'person_c', 'Y', 12, 'Анкета'), (67, '1', 'COR_ACC_C', 'Y', 12, 'Счет'), (75, '1', 'sec_c', 'Y', 17, 'Раздел'),
  (66, '1', 'cor_acc_c', 'Y', 12, 'Счет')
on conflict (order_desc_id, variant, field_name) do update set caption = excluded.caption;
insert into SQLs (SQL_ID, SQL_str, Description, SEC_ID) values
  ('order05', 'select * from order05 where doc_id = %d', 'описание', ''),
  ('order02', 'select * from order02 where doc_id = %d', 'описание 02', 's2'),
  ('opensec2', 'select section_1 from order01 where doc_id=%d', '', '')
on conflict (SQL_ID) do update set SQL_str = excluded.SQL_str, Description = excluded.Description, SEC_ID = excluded.SEC_ID;
insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (43, 'order05', 'DBF', 0);
insert into sig_keys (key_id, person_code) values ('KEY000000001', 'KVB000000000'), ('KEY000000002', 'PART00000001');
insert into files (file_id, file_name) values (7, 'signed.xml');
insert into imp_files_signs (file_id, sign_no, key_id, sign_result, person_code) values (7, 1, '0123456789AB', 0, 'PART00000001');
insert into o_sec_list (sec_list, description) values ('G', 'старое G'), ('F', 'старое F'), ('A', 'старое A'),
  ('D', 'старое D'), ('X', 'список, которого шаг не знает')
on conflict (sec_list) do update set description = excluded.description;
insert into order01 (doc_id, person_c, section_1, section_2, section_3, section_4) values
  (101, 'PART00000001', 'S101_1', '', 'S101_3', null), (102, 'PART00000002', null, 'S102_2', null, null);
)");
    }

    // Returns the text of a stored select as it stands, with %d still in it; callers put in the
    // document number. A null text comes back as the word NULL, so it cannot be mistaken for an
    // empty one.
    QString sql(const QString& sqlId) const
    {
        return Scalar(QStringLiteral("select coalesce(SQL_str, 'NULL') from SQLs where SQL_ID = '%1'").arg(sqlId)).toString();
    }

    // The values of the first column named `field` in the rows of the stored
    // select, run for the document; the columns are read as the templater
    // reads them, by name, the first of a repeated name.
    QString xmlValues(const QString& sqlId, int docId, const QString& field) const
    {
        // The query is run directly instead of through the fixture's helpers because the column is
        // looked up by name in each record, and a name may occur more than once in a joined
        // select.
        QSqlQuery q(db());
        const QString text = QString(sql(sqlId)).replace(QStringLiteral("%d"), QString::number(docId));
        // The database's message is returned as if it were the value, so a select that does not
        // run fails the comparison with its reason in the output.
        if (!q.exec(text))
            return QStringLiteral("failed: ") + q.lastError().text();
        QStringList values;
        while (q.next()) {
            // indexOf gives the first column of that name, or -1 if there is none. A null field
            // adds an empty element, so three rows with the last one null read SEC1,SEC2, with a
            // trailing comma.
            const int index = q.record().indexOf(field);
            values << (index < 0 ? QStringLiteral("no column") : q.value(index).toString());
        }
        return values.join(QLatin1Char(','));
    }

    // Gives the template of a descriptor as name/version, for example MF010/1. The left join keeps
    // a descriptor that has no template; its concatenation is then null and reads as none.
    QString boundTemplate(int descId) const
    {
        return Scalar(QStringLiteral("select coalesce(t.xml_template_name || '/' || t.xml_template_version, 'none') "
                                     "from order_descriptors d left join xml_templates t on t.xml_template_id = d.xml_template_id "
                                     "where d.order_desc_id = %1")
                          .arg(descId))
            .toString();
    }

    // The rows the step writes, table by table, in a fixed order.
    QString dump() const
    {
        // Template and select texts are reduced to md5 sums, which keeps the dump short and still
        // shows a change of one character. The template ids are compared as well, in xml_templates
        // and in the descriptors, so a repeated run has to end with the same ids and not just the
        // same names.
        const char* const selects[] = {
            "select concat_ws('|', xml_template_id, xml_template_name, xml_template_version, md5(xml_template)) from xml_templates",
            "select concat_ws('|', order_desc_id, order_type_id, body_table, template_id, print_form_id, isactive, xml_template_id) "
            "from order_descriptors",
            "select concat_ws('|', order_desc_id, editor_uid, page_number) from order_views",
            "select concat_ws('|', order_desc_id, variant, field_name, required, length, caption) from order_checks",
            "select concat_ws('|', order_desc_id, variant, field_name, required, length, caption) from sec_checks",
            "select concat_ws('|', SQL_ID, md5(SQL_str), Description, SEC_ID) from SQLs",
            "select concat_ws('|', order_desc_id, SQL_ID, SQL_TYPE, NUM) from SQL_descriptors",
            "select concat_ws('|', doc_id, sec_code, section_code, sec_id) from order_sec",
            "select concat_ws('|', order_type_id, report_form) from terminal_reports",
            "select concat_ws('|', permission_id, permission_short_name, permission_descr) from s_permissions",
            "select concat_ws('|', object_id, permission_id, relation_kind) from s_perm_items",
            "select concat_ws('|', file_type, description, file_name_template) from file_types",
            "select concat_ws('|', relation_type, description) from df_rel_types",
            "select concat_ws('|', key_id, person_code) from sig_keys",
            "select concat_ws('|', file_id, sign_no, key_id) from imp_files_signs",
            "select concat_ws('|', sec_list, description) from o_sec_list",
        };
        QString all;
        // Sorting by the built text makes the result independent of the order in which rows were
        // written, and the line break keeps the tables apart.
        for (const char* s : selects)
            all += Column(QString::fromLatin1(s) + QStringLiteral(" order by 1")) + QLatin1Char('\n');
        return all;
    }
};

TEST_F(UpdateVersion23Test, StampsItsVersion)
{
    RunStep(&UpdateVersion23);
    EXPECT_EQ(storedVersion(), QStringLiteral("23"));
}

// Checks the set of names first, then the number, then a sample of texts in full.
TEST_F(UpdateVersion23Test, StoresTheFiftyThreeTemplatesOfVersionOne)
{
    RunStep(&UpdateVersion23);

    // The list has 53 different names. A template that is added or renamed has to be changed here
    // and in the count below.
    const QStringList expectedNames = {
        "BATCH", "ORDER_HEADER", "AF001", "SECTIONS_C", "SEC_C", "AF001_2", "ANKETS", "AF003", "AF005", "AF005_2",
        "MF010", "MF010_2", "SECURITIES", "SECURITY", "MF020", "MF030", "MF035", "MF036", "MF036_2", "MF170",
        "SECURITIES_170", "MF174", "SECURITIES_FROM", "SECURITIES_TO", "IF444_40", "IF444_41", "IF444_42", "IF444_43",
        "IF444_44", "IF048", "IF04C", "GF070", "AF090", "SECTIONS", "SECTION", "ANKETS_90", "ANKET_90", "AF090_2",
        "SECTIONS_91", "SECTION_91", "MF164", "AA001", "AA006", "AA017", "SECURITIES_17", "SECURITY_17", "GF088",
        "ROUBLES", "ROUBLE", "CURRENCIES", "CURRENCY", "LISTS", "LIST"};
    const QStringList stored = Column(QStringLiteral("select xml_template_name from xml_templates order by 1")).split(QLatin1Char(','));
    // Sets are compared because the order of the names depends on the database's collation. A set
    // would hide a name stored twice, which is why the row count is checked separately.
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), QSet<QString>(expectedNames.begin(), expectedNames.end()));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xml_templates")).toInt(), 53);
    // Looks for rows that break the rule instead of listing good ones: another version, or a text
    // that is null or empty.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from xml_templates where xml_template_version <> 1 "
                                    "or coalesce(xml_template, '') = ''")).toInt(),
              0);

    // The sampled texts are compared character for character, attributes and order included. They
    // cover the outer frame with its %s, value replacement, date types, filters and nested
    // templates. For instance, LISTS refers to LIST by name, so the two have to be stored under
    // exactly these names.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"BATCH", R"(<?xml version="1.0" encoding="Windows-1251"?><Batch><Documents_amount>1</Documents_amount><Document DOC_ID="1"><#TEMPLATE name=ORDER_HEADER>%s</Document></Batch>)"},
        {"ORDER_HEADER", "<ORDER_HEADER><#deposit_c><#contrag_c><#contr_d_id><#createdate type=DATE><#order_t_id><#execute_dt type=DATETIME><#expirat_dt type=DATETIME></ORDER_HEADER>"},
        {"SEC_C", "<#section_code tag=sec_c>"},
        {"AF005_2", "<AF005><#person_cod tag=person_c><#change replaceval=0=C;1=I;2=C joker=TRUE></AF005><#TEMPLATE name=GF088 node=GF088 relationship=SIBLING>"},
        {"SECTION", "<section><#section_co tag=sec_c><#person_c skip=TRUE><#f_or_p skip=TRUE><#change replaceval=0=2;1=1;2=0></section>"},
        {"IF04C", "<IF04C><#rep_form><#local tag=type_form><#reg_no><#reg_date type=DATE><#report_no><#report_dat type=DATE tag=report_date><#depo_oper_ tag=depo_oper_no><#oper_date type=DATE><#start_date type=DATE><#end_date type=DATE><#orders_typ tag=orders_type_id><#reciv_code><#out_form><#inf_reps></IF04C>"},
        {"MF170", R"(<MF170><#dep_acc_c><#sec_c><#cor_acc_c tag=corr_acc_c><#cor_sec_c tag=corr_sec_c><#deal_num><#deal_date type=DATE><#con_code><#sen_acc><#sen_bic><#rec_acc><#rec_bic><#pay_sum type=NUMBER><#pay_curr><#TEMPLATE name=SECURITIES_170 filter="SEC_DIR==N" node=securities relationship=CHILD><#add_info><#base_on tag=based_on></MF170><#TEMPLATE name=AA017 filter="SUM_CREDIT!=" node=AA017 relationship=SIBLING>)"},
        {"LISTS", "<lists><#TEMPLATE name=LIST allrecord=TRUE table=o07_pay_req_sec node=list relationship=CHILD key=pay_req_sec_id allkeys=TRUE></lists>"},
        {"LIST", "<list><#depo_acc_c><#section_co tag=sec_c><#security_c></list>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select xml_template from xml_templates where xml_template_name = '%1' "
                                        "and xml_template_version = 1")
                             .arg(QString::fromLatin1(c.name)))
                      .toString(),
                  QString::fromUtf8(c.text))
            << c.name;
}

// Several descriptors share one template, as 67 and 75 share MF170, while types with a second
// format have their own: 38 is bound to AF001_2 and 39 to AF001.
TEST_F(UpdateVersion23Test, BindsEveryOrderTypeToItsTemplate)
{
    RunStep(&UpdateVersion23);

    // Both the old formats 43 and 44 and the new ones 83 and 84 are bound to AF005, so being
    // inactive does not exclude a descriptor. Descriptors 83 and 84 are not seeded; a binding for
    // them also proves that they were created before the templates were bound.
    const struct
    {
        int descId;
        const char* bound;
    } cases[] = {
        {1, "MF010/1"},      {11, "MF010/1"},   {19, "GF070/1"},   {27, "MF174/1"},    {38, "AF001_2/1"},
        {39, "AF001/1"},     {40, "AF005_2/1"}, {41, "IF04C/1"},   {43, "AF005/1"},    {44, "AF005/1"},
        {45, "AF090/1"},     {56, "AF090_2/1"}, {60, "IF444_40/1"}, {66, "MF164/1"},   {67, "MF170/1"},
        {75, "MF170/1"},     {80, "MF036/1"},   {81, "MF036_2/1"}, {82, "MF036_2/1"},  {83, "AF005/1"},
        {84, "AF005/1"},
        {90, "none"}, // an order type without a template of version 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(boundTemplate(c.descId), QString::fromLatin1(c.bound)) << "descriptor " << c.descId;
    // The column that holds the binding is checked for its type too, since it has to match the
    // template ids it is joined with.
    EXPECT_EQ(Scalar(QStringLiteral("select data_type from information_schema.columns where table_name = 'order_descriptors' "
                                    "and column_name = 'xml_template_id'"))
                  .toString(),
              QStringLiteral("integer"));
}

// The old formats are switched off but kept, and the new ones take their place under the same
// order type and the same body table. Pages, checks and selects have to follow the new descriptor.
TEST_F(UpdateVersion23Test, RegistersTheSecondFormatsOfOrders05And06)
{
    RunStep(&UpdateVersion23);

    // The pairs are read together to show the hand-over: 43 and 44 go from Y to N with their
    // template and print form numbers unchanged, while 83 and 84 are active with numbers of their
    // own.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, order_type_id, body_table, template_id, print_form_id, "
                                    "editor_version, isactive) from order_descriptors where order_desc_id in (43, 44, 83, 84) order by 1")),
              QStringLiteral("43|05|order05|5|5|1|N,44|06|order06|6|6|1|N,83|05|order05|14|11|1|Y,84|06|order06|15|11|1|Y"));
    // The pages are those seeded for 43, with the same page numbers, except that 05_1 is replaced
    // by 05_2. The gap between pages 1 and 3 is carried over.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 83 order by page_number")),
              QStringLiteral("regform:0,05_2:1,history:3"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 84 order by page_number")),
              QStringLiteral("regform:0,06_2:1"));
    // The one check of 43 has to appear under 83 with its caption, so the field stays checked in
    // the new format.
    EXPECT_EQ(Column(QStringLiteral("select field_name || ':' || caption from order_checks where order_desc_id = 83")),
              QStringLiteral("person_c:Анкета"));
    // The export select order05 is shared with the new format, and the XML select is linked beside
    // it. The list is complete, so a surplus link would fail here.
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID || ':' || SQL_TYPE from SQL_descriptors where order_desc_id = 83 order by 1")),
              QStringLiteral("order05:DBF,xml05:XML"));
    // The old format keeps its pages.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid from order_views where order_desc_id = 43 order by page_number")),
              QStringLiteral("regform,05_1,history"));
}

// The new caption depends on the field: the cor_ fields become the receiving side, dep_acc_c and
// sec_c the sending side. The variant and the letter case of the field name must not matter.
TEST_F(UpdateVersion23Test, RenamesTheAccountCaptionsOfTheOrder17Checks)
{
    // These add what seedRows lacks: an account field of the sending side in capitals, and a field
    // in small letters under variant 2.
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values "
                        "(67, '1', 'DEP_ACC_C', 'Y', 12, 'Счет'), (76, '2', 'cor_sec_c', 'Y', 17, 'Раздел') "
                        "on conflict (order_desc_id, variant, field_name) do update set caption = excluded.caption"));
    RunStep(&UpdateVersion23);

    // Descriptor 66 has the same field and the same old caption as descriptor 67. It has to keep
    // that caption, which shows that the change is limited by descriptor and not by field name
    // alone.
    const struct
    {
        int descId;
        const char* field;
        const char* caption;
    } cases[] = {
        {67, "COR_ACC_C", "На счет депо/Счет депо"},
        {76, "cor_sec_c", "На счет депо/Раздел счета депо"}, // any variant, any letter case of the field
        {67, "DEP_ACC_C", "Со счета депо/Cчет депо"},
        {75, "sec_c", "Со счета депо/Раздел счета депо"},
        {66, "cor_acc_c", "Счет"}, // not of the order-17 family
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select caption from order_checks where order_desc_id = %1 and field_name = '%2'")
                             .arg(c.descId)
                             .arg(QString::fromLatin1(c.field)))
                      .toString(),
                  QString::fromUtf8(c.caption))
            << c.descId << " " << c.field;
}

// The check selects are tested in two ways: that they are registered for order 07 with their
// messages, and that each one finds exactly the order made to break it.
TEST_F(UpdateVersion23Test, Order07ChecksFindTheirFaults)
{
    RunStep(&UpdateVersion23);

    const struct
    {
        const char* sqlId;
        const char* description;
    } checks[] = {
        {"o07_chk1", "Код анкеты должен совпадать с кодом инициатора поручения"},
        {"o07_chk2", "Должна быть хотя бы одна строка с реквизитами или запись о дерегистрации"},
        {"o07_chk3", "Запись о дерегистрации банковских реквизитов допускается включать в поручение, только если "
                     "производится 'Внесение изменений'"},
        {"o07_chk4", "Не допускается одновременная Регистрация и Дерегистрация банковских реквизитов"},
    };
    for (const auto& c : checks) {
        EXPECT_EQ(Scalar(QStringLiteral("select Description from SQLs where SQL_ID = '%1'").arg(QString::fromLatin1(c.sqlId))).toString(),
                  QString::fromUtf8(c.description))
            << c.sqlId;
        // Counts the links, so a check linked twice would fail as well as one that is not linked
        // at all.
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from SQL_descriptors where order_desc_id = 40 and SQL_ID = '%1' "
                                        "and SQL_TYPE = 'CH2' and NUM = 0")
                             .arg(QString::fromLatin1(c.sqlId)))
                      .toInt(),
                  1)
            << c.sqlId;
    }

    // Orders 07: 1 has no requisites, 2 registers and deregisters at once,
    // 3 deregisters within a new questionnaire, 4 is another participant's,
    // 5 is sound.
    Exec(QStringLiteral(
        "insert into orders (doc_id, contrag_c) values (1, 'PART1'), (2, 'PART1'), (3, 'PART1'), (4, 'PART1'), (5, 'PART1');"
        "insert into order07 (doc_id, change, person_cod) values (1, 'C', 'PART1'), (2, 'C', 'PART1'), (3, 'I', 'PART1'), "
        "  (4, 'C', 'PART2'), (5, 'C', 'PART1');"
        "insert into o07_payment_req (doc_id, pay_req_id, prop_curr) values (2, 1, 'R'), (2, 2, 'D'), (3, 3, 'D'), "
        "  (4, 4, 'R'), (5, 5, 'R'), (5, 6, 'C');"));
    // Order 4 names PART2 where the initiator is PART1; order 1 has no requisites; order 3 has a D
    // row in a document whose change is I; order 2 has both R and D. Order 5 combines R and C and
    // must pass the four checks.
    const struct
    {
        const char* sqlId;
        const char* failingDocs;
    } cases[] = {
        {"o07_chk1", "4"},
        {"o07_chk2", "1"},
        {"o07_chk3", "3"},
        {"o07_chk4", "2"},
    };
    for (const auto& c : cases) {
        const QString text = sql(QString::fromLatin1(c.sqlId));
        QStringList failing;
        // A check reports a fault by returning a row, so a valid value means that the order
        // failed. Running each check on the five orders also shows that it stays silent on the
        // four that do not break its rule.
        for (int doc = 1; doc <= 5; ++doc)
            if (valueDirect(db(), QString(text).replace(QStringLiteral("%d"), QString::number(doc))).isValid())
                failing << QString::number(doc);
        EXPECT_EQ(failing.join(QLatin1Char(',')), QString::fromLatin1(c.failingDocs)) << c.sqlId;
    }
}

// Checks single rows of reference tables in full, since they are data which other queries look up
// by these exact codes.
TEST_F(UpdateVersion23Test, RegistersTheRightReportFormsAndFileTypes)
{
    RunStep(&UpdateVersion23);

    EXPECT_EQ(Column(QStringLiteral("select permission_id || '|' || permission_short_name || '|' || permission_descr "
                                    "from s_permissions where permission_id = 'POSTSEND'")),
              QStringLiteral("POSTSEND|Пометить исполнение/неисполнение поручения|Разрешение на пометку исполнения/неисполнения поручения"));
    // The right has to be attached to exactly one object, with the id -1; a right that is defined
    // but has no such row would fail here.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', object_id, permission_id, relation_kind) from s_perm_items "
                                    "where permission_id = 'POSTSEND'")),
              QStringLiteral("-1|POSTSEND|1"));
    // The six forms belong to no order type. concat would drop the null or make it invisible, so
    // it is written out as the word NULL.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(order_type_id, 'NULL') || ':' || report_form from terminal_reports "
                                    "where report_form in ('IS407', 'IS408', 'IS409', 'IS417', 'IS418', 'IS419') order by 1")),
              QStringLiteral("NULL:IS407,NULL:IS408,NULL:IS409,NULL:IS417,NULL:IS418,NULL:IS419"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', file_type, description, file_name_template) from file_types "
                                    "where file_type in ('XML', 'EXORDXML') order by 1")),
              QStringLiteral("EXORDXML|Внешнее поручение (XML)|k:dd::m::n4:.xml,XML|Документ(поручение) в формате XML|k:dd::m::ot::n:.xml"));
    EXPECT_EQ(Column(QStringLiteral("select relation_type || '|' || description from df_rel_types where relation_type = 'ORDER_XML'")),
              QStringLiteral("ORDER_XML|Документ включен в xml файл"));
}

// Widening the column must not touch the ids already there, and it must not cost the table its
// primary key.
TEST_F(UpdateVersion23Test, SignatureKeyIdsKeepTheirValuesAndTake255Characters)
{
    RunStep(&UpdateVersion23);

    EXPECT_EQ(Column(QStringLiteral("select key_id || '|' || person_code from sig_keys order by 1")),
              QStringLiteral("KEY000000001|KVB000000000,KEY000000002|PART00000001"));
    // The seeded id fills the old width of 12 characters completely, so a cut or a padding during
    // the change would be seen.
    EXPECT_EQ(Column(QStringLiteral("select key_id from imp_files_signs where file_id = 7 and sign_no = 1")),
              QStringLiteral("0123456789AB"));
    // The id is exactly 255 characters long: the three of CN= and 252 times x. That is the limit
    // itself, so a column even one character narrower would refuse it.
    const QString longKey = QStringLiteral("CN=").leftJustified(255, QLatin1Char('x'));
    Exec(QStringLiteral("insert into sig_keys (key_id, person_code) values ('%1', 'KVB000000000')").arg(longKey));
    // The file signatures have their own key_id column. It has to take the same length, or a key
    // listed for a participant could not be stored with a signed file.
    Exec(QStringLiteral("update imp_files_signs set key_id = '%1'").arg(longKey));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from sig_keys where key_id = '%1'").arg(longKey)).toInt(), 1);
    // The key has to be there under this name after the column is changed, so that statements
    // naming the constraint still find it.
    EXPECT_EQ(Scalar(QStringLiteral("select conname from pg_constraint where contype = 'p' and conrelid = 'sig_keys'::regclass"))
                  .toString(),
              QStringLiteral("sig_keys$primarykey"));
    // The key still refuses a key listed twice for a participant.
    EXPECT_THROW(execDirect(db(), QStringLiteral("insert into sig_keys (key_id, person_code) values ('KEY000000001', 'KVB000000000')")),
                 std::runtime_error);
}

// The known lists get new descriptions over the old ones, and X, which the step does not know,
// keeps its own. Deleting the table's rows and writing the four known lists afresh would lose X.
TEST_F(UpdateVersion23Test, DescribesTheReportListsAndKeepsOtherLists)
{
    RunStep(&UpdateVersion23);

    EXPECT_EQ(Column(QStringLiteral("select sec_list || ':' || description from o_sec_list order by 1")),
              QStringLiteral("A:3 - по всем ценным бумагам (объединенный отчет),"
                             "D:4 - обращающиеся на ОРЦБ и другие (раздельные отчеты),"
                             "F:2 - НЕ обращающиеся на ОРЦБ,G:1 - обращающиеся на ОРЦБ,"
                             "X:список, которого шаг не знает"));
    // The new descriptions need room; the width is checked directly because the texts here are
    // shorter than 128 characters and would not reach the limit.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                    "where table_name = 'o_sec_list' and column_name = 'description'"))
                  .toInt(),
              128);
}

// The four section columns of order01 become rows of order_sec. The selects that read them have to
// be changed along with the data, or they would go on reading the old columns.
TEST_F(UpdateVersion23Test, MovesOnlyTheFilledSectionsOfOrders01)
{
    RunStep(&UpdateVersion23);

    // The last number tells which column a section came from. For order 101 sections 1 and 3 are
    // filled, 2 is empty and 4 is null, so it gets rows 1 and 3; the numbers are not closed up to
    // 1 and 2.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws(':', doc_id, section_code, sec_id) from order_sec order by 1")),
              QStringLiteral("101:S101_1:1,101:S101_3:3,102:S102_2:2"));
    // The q_sec objects give a section back under its old column name, so a query written for
    // section_1 still finds S101_1 after the move.
    EXPECT_EQ(Column(QStringLiteral("select section_1 from q_sec1 where doc_id = 101")), QStringLiteral("S101_1"));
    // Only order 102 is listed. The empty second section of order 101 must not come back as a
    // blank row.
    EXPECT_EQ(Column(QStringLiteral("select section_2 from q_sec2 order by doc_id")), QStringLiteral("S102_2"));
    EXPECT_EQ(Column(QStringLiteral("select count(*) from q_sec4")), QStringLiteral("0"));
    // The section field now stands in a table of its own, so its check is expected in sec_checks.
    // The whole row is compared, including the length 17.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, field_name, required, length, caption) from sec_checks "
                                    "where order_desc_id = 39")),
              QStringLiteral("1|section_code|f|17|Раздел"));
    EXPECT_EQ(sql(QStringLiteral("order01_tbl")), QStringLiteral("select section_code from order_sec where DOC_ID = %d"));
    // The seeded opensec2 read section_1 from order01. The new text returns the sections as rows
    // and sorts them, so the result no longer depends on which column a section was in.
    EXPECT_EQ(sql(QStringLiteral("opensec2")), QStringLiteral("select section_code from order_sec where doc_id=%d order by section_code"));
    EXPECT_EQ(Column(QStringLiteral("select SQL_ID || ':' || SQL_TYPE from SQL_descriptors where order_desc_id = 39 order by 1")),
              QStringLiteral("order01_tbl:TBL,xml01:XML"));
}

// A select is found through SQL_descriptors by descriptor and type, so a missing link would leave
// an order type without data for its template even if the select itself is stored.
TEST_F(UpdateVersion23Test, LinksTheSelectsThatFeedTheTemplates)
{
    RunStep(&UpdateVersion23);

    // Copied from the format's export select, its description and section id with it.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', SQL_str, Description, SEC_ID) from SQLs where SQL_ID = 'xml02'")),
              QStringLiteral("select * from order02 where doc_id = %d|описание 02|s2"));
    // The lists have to match completely. Order 05 is the case to watch: xml05 belongs to 83
    // alone, although 43 is also bound to a template. The order 1,2,...,10,11 relies on the ids
    // being sorted as numbers, not as text.
    const struct
    {
        const char* sqlId;
        const char* descriptors;
    } cases[] = {
        {"xml01", "39"},
        {"xml02", "38"},
        {"xml03", "42"},
        {"xml05", "83"},
        {"xml06", "84"},
        {"xml07", "40"},
        {"xml10", "1,2,3,4,5,6,7,8,9,10,11"},
        {"xml164", "66"},
        {"xml170", "67,68,69,70,71,72,73,74,75,76"},
        {"xml174", "27,28"},
        {"xml35", "77,78,79"},
        {"xml36", "80,81,82"},
        {"xml40", "60,61,62,63,64,65"},
        {"xml4C", "41"},
        {"xml70", "19"},
        {"xml90", "45"},
        {"xml91", "56"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Column(QStringLiteral("select order_desc_id from SQL_descriptors where SQL_ID = '%1' and SQL_TYPE = 'XML' "
                                        "and NUM = 0 order by 1")
                             .arg(QString::fromLatin1(c.sqlId))),
                  QString::fromLatin1(c.descriptors))
            << c.sqlId;
    // The export select of order 05 keeps the text it had.
    EXPECT_EQ(sql(QStringLiteral("order05")), QStringLiteral("select * from order05 where doc_id = %d"));
}

// Puts in orders with known content and runs the stored selects on them. This finds faults that
// comparing texts would miss, such as a join that drops a document or repeats rows too often.
TEST_F(UpdateVersion23Test, TheSelectsGiveTheTemplatesTheirFields)
{
    // The step comes first because the orders refer to descriptors 83 and 84 and to the selects it
    // creates. The sections of orders 101 and 102 are not inserted below; they come from seedRows
    // and were moved by the step.
    RunStep(&UpdateVersion23);
    Exec(QStringLiteral(
        "insert into orders (doc_id, order_desc_id, deposit_c, contrag_c) values (101, 39, 'DEP1', 'PART00000001'), "
        "  (102, 39, 'DEP1', 'PART00000002'), (2, 40, 'DEP1', 'PART1'), (3, 40, 'DEP1', 'PART1'), (5, 83, 'DEP1', 'PART1'), "
        "  (6, 84, 'DEP1', 'PART1'), (10, 1, 'DEP1', 'PART1'), (17, 67, 'DEP1', 'PART1'), (27, 27, 'DEP1', 'PART1'), "
        "  (90, 45, 'DEP1', 'PART1');"
        "insert into ankets (doc_id, anket_id, person_c, f_or_p, inn) values (101, 1, 'PART00000001', 'J', null), "
        "  (5, 1, 'PART5', 'I', null), (6, 1, 'PART6', 'J', null), (90, 7, 'PART7', 'J', '7700'), (90, 8, 'PART8', 'J', '7800');"
        "insert into order05 (doc_id, person_c, change) values (5, 'PART5', '1');"
        "insert into order06 (doc_id, person_c, change) values (6, 'PART6', '0');"
        "insert into order07 (doc_id, change, person_cod) values (2, 'C', 'PART1'), (3, 'I', 'PART1');"
        "insert into o07_payment_req (doc_id, pay_req_id, prop_curr) values (2, 1, 'R'), (2, 2, 'D'), (3, 3, 'R');"
        "insert into o07_pay_req_sec (doc_id, pay_req_id, pay_req_sec_id, security_c) values (2, 1, 1, 'SEC1'), (2, 1, 2, 'SEC2');"
        "insert into order10 (doc_id, dep_acc_c) values (10, 'ACC10');"
        "insert into order170 (doc_id, deal_num) values (17, 'D17');"
        "insert into order174 (doc_id, deal_num) values (27, 'D27');"
        "insert into order_sec (doc_id, sec_dir, sec_code, quantity) values (10, null, 'SEC10', 5), (17, 'Y', 'SEC2', 1), "
        "  (17, 'N', 'SEC1', 2), (27, 'C', 'SEC3', 3);"
        "insert into order90 (doc_id, depo_acc_c) values (90, 'ACC90');"
        "insert into o90_sections (doc_id, section_id, section_co, change, anket_id) values (90, 1, 'S90', '1', 7);"));

    // One result row per detail row is expected, with the header repeated: order 101 has two
    // sections and so gives 01,01. In order 07 the change code depends on two fields: R in a
    // changed document gives 0, D gives 2, and R in a new one gives 1. These are the codes that
    // the replaceval list of AF005_2 translates.
    const struct
    {
        const char* sqlId;
        int docId;
        const char* field;
        const char* values;
    } cases[] = {
        {"xml01", 101, "section_code", "S101_1,S101_3"}, // only the filled sections, in order
        {"xml01", 101, "order_t_id", "01,01"},
        {"xml01", 102, "f_or_p", ""},                    // no questionnaire: the header and sections stay
        {"xml01", 102, "section_code", "S102_2"},
        {"xml05", 5, "person_c", "PART5"},
        {"xml05", 5, "f_or_p", "I"},
        {"xml06", 6, "change", "0"},
        {"xml07", 2, "change", "0,0,2"},                 // requisite R twice (two securities), D
        {"xml07", 2, "security_c", "SEC1,SEC2,"},
        {"xml07", 3, "change", "1"},                     // a new questionnaire
        {"xml10", 10, "sec_code", "SEC10"},
        {"xml170", 17, "sec_code", "SEC1,SEC2"},         // by direction, N before Y
        {"xml174", 27, "deal_num", "D27"},
        {"xml90", 90, "section_co", "S90"},
        {"xml90", 90, "inn", "7700"},                    // the section's questionnaire only
        {"xml90", 90, "deposit_c", "DEP1"},
    };
    // The document number is in the message because the same select is run for several documents
    // with different expectations.
    for (const auto& c : cases)
        EXPECT_EQ(xmlValues(QString::fromLatin1(c.sqlId), c.docId, QString::fromLatin1(c.field)), QString::fromLatin1(c.values))
            << c.sqlId << " " << c.docId << " " << c.field;
}

// The step may meet its own results, so inserts have to allow for existing rows and the sections
// of order01 must not be moved twice. The dump covers order_sec and the template ids along with
// the rest.
TEST_F(UpdateVersion23Test, SecondRunLeavesTheSameRows)
{
    RunStep(&UpdateVersion23);
    const QString first = dump();
    RunStep(&UpdateVersion23);
    EXPECT_EQ(dump(), first);
    EXPECT_EQ(storedVersion(), QStringLiteral("23"));
}

// InstallXmlTemplatesV1 can be called apart from the step, and has to bring the templates and
// bindings back to the same state, whatever was changed in between.
TEST_F(UpdateVersion23Test, InstallingTheTemplatesAgainRestoresThemAndTheBindings)
{
    RunStep(&UpdateVersion23);
    const QString first = dump();
    // What version 25 meets: a template changed, one more, a binding lost.
    Exec(QStringLiteral("update xml_templates set xml_template = 'changed' where xml_template_name = 'SECTION';"
                        "insert into xml_templates (xml_template_name, xml_template, xml_template_version) values ('OTHER', 'x', 1);"
                        "update order_descriptors set xml_template_id = null where order_desc_id = 82;"));

    // The lambda gives RunStep a function to call in place of the full step, so nothing but the
    // installation can repair the damage done above.
    RunStep([] { InstallXmlTemplatesV1(); });

    // Equal dumps mean that SECTION has its old text, OTHER is gone although it also had version
    // 1, and the templates have the same ids as before. New ids would show both in xml_templates
    // and in the descriptors.
    EXPECT_EQ(dump(), first);
    // Named separately, so that a lost binding of descriptor 82 is reported as such and not just
    // as a difference between two long texts.
    EXPECT_EQ(boundTemplate(82), QStringLiteral("MF036_2/1"));
}

TEST_F(UpdateVersion23Test, AFailureRollsBackTheStepOnly)
{
    // A report-list table without descriptions makes the step fail part-way.
    Exec(QStringLiteral("alter table o_sec_list drop column description"));

    // The message is compared in full, which makes sure that the step stopped at the missing
    // description column and not at some earlier fault that would leave the later checks without
    // meaning.
    EXPECT_EQ(ErrorOf([] { RunStep(&UpdateVersion23); }), QStringLiteral("Не найдено поле o_sec_list.description"));

    EXPECT_EQ(storedVersion(), QStringLiteral("22"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from order_descriptors where order_desc_id in (83, 84)")).toInt(), 0);
    // A finished run leaves 43 inactive, so Y shows that an update was undone, while the query
    // before it shows the same for the inserted descriptors.
    EXPECT_EQ(Scalar(QStringLiteral("select isactive from order_descriptors where order_desc_id = 43")).toString(),
              QStringLiteral("Y"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from terminal_reports where report_form in "
                                    "('IS407', 'IS408', 'IS409', 'IS417', 'IS418', 'IS419')")).toInt(), 0);
    // The width is back at 12, so a change of column type is rolled back together with the rows.
    // The step can then be run again from the state of version 22.
    EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns "
                                    "where table_name = 'sig_keys' and column_name = 'key_id'"))
                  .toInt(),
              12);
}

} // namespace
