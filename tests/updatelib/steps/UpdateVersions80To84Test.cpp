// Versions 80 to 84: the registrar format FRD_07_01, the view of active order
// types, the depository's current name in the reference texts and the
// questionnaire template with the individual tax number.
#include "ChainStepTest.h"

// Tests steps 80, 81, 83 and 84 by running them and comparing what is stored; step 82 is only run
// as a lead-in to step 83. Mostly reference data is under test: versions, print forms, captions,
// names and a template, next to widened columns and a view. The tests ask whether a step writes
// the expected values, leaves neighbouring rows alone and stands a second run. The failure test
// for step 83 adds that an aborted step can be run again once the obstacle is gone.
extern "C" void UpdateVersion80();
extern "C" void UpdateVersion81();
extern "C" void UpdateVersion82();
extern "C" void UpdateVersion83();
extern "C" void UpdateVersion84();

namespace {

using UpdateVersion80Test = ChainStepTest<79>;
using UpdateVersion81Test = ChainStepTest<80>;
using UpdateVersion83Test = ChainStepTest<82>;
using UpdateVersion84Test = ChainStepTest<83>;

TEST_F(UpdateVersion80Test, RegistrarFormatSevenGetsItsVersionsAndPrintForms)
{
    RunStep(&UpdateVersion80);
    EXPECT_EQ(storedVersion(), QStringLiteral("80"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', schema_type, version) from XML_Schemas where xml_schema_id = 7")),
              QStringLiteral("PARTAD|FRD_07_01"));
    // Version ids 26 to 32 follow descriptors 139 to 145, but 33 belongs to 149, so the descriptor
    // cannot be computed from the version id.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_version_id, order_desc_id, xml_schema_id) from doc_versions "
                                    "where doc_version_id between 26 and 33 order by 1")),
              QStringLiteral("26|139|7,27|140|7,28|141|7,29|142|7,30|143|7,31|144|7,32|145|7,33|149|7"));
    // concat_ws leaves out nulls, so rows without a caption, such as '141|66|Y|28', end at the
    // version id. Descriptors 139 and 140 get two forms, of which 66 is active and 67 is not.
    // Descriptor 149 is absent, since neither form is tied to it.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, print_form_id, isactive, doc_version_id, caption) "
                                    "from rpt_rel_od where print_form_id in (66, 67) order by order_desc_id, print_form_id")),
              QStringLiteral("139|66|Y|26|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "139|67|N|26|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ,"
                             "140|66|Y|27|ПФ 'Распоряжение на предоставление информации' редакция КВБ,"
                             "140|67|N|27|ПФ 'Распоряжение на предоставление информации' сокращенная,"
                             "141|66|Y|28,142|66|Y|29,143|66|Y|30,144|66|Y|31,145|66|Y|32"));
    struct Case {
        const char* table;
        const char* column;
        int length;
    };
    const Case widened[] = {{"securities", "security_type", 120},   {"pg_InstToDeliver", "sec_type_name", 120},
                            {"pg_ReqForStatement", "sec_type_name", 120}, {"XML_Schemas", "version", 12},
                            {"persons", "version", 12}};
    // The table names are written in mixed case and lowered in the query, as the catalog holds
    // them folded.
    for (const Case& c : widened)
        EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where "
                                        "table_schema = current_schema() and table_name = lower('%1') and column_name = '%2'")
                             .arg(QLatin1String(c.table), QLatin1String(c.column)))
                      .toInt(),
                  c.length)
            << c.table << "." << c.column;
}

TEST_F(UpdateVersion80Test, MessageTypesThatVersion79MadeStayAsTheyAre)
{
    // A changed description tells a kept row from one written again: if the step put its own text
    // over 'W', 'своё' would be lost.
    Exec(QStringLiteral("update system_message_types set description = 'своё' where sm_type = 'W'"));
    RunStep(&UpdateVersion80);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', sm_type, description) from system_message_types order by 1")),
              QStringLiteral("E|Ошибка,M|Уведомление,W|своё"));
}

TEST_F(UpdateVersion80Test, ASecondRunChangesNothing)
{
    RunStep(&UpdateVersion80);
    const QString first = dump({"XML_Schemas", "doc_versions", "rpt_templates", "rpt_rel_od", "system_message_types"});
    RunStep(&UpdateVersion80);
    EXPECT_EQ(dump({"XML_Schemas", "doc_versions", "rpt_templates", "rpt_rel_od", "system_message_types"}), first);
}

TEST_F(UpdateVersion81Test, AdviceCounterIsCutToItsDay)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    // The time of day goes and the day stays: 13:45:10 becomes 00:00:00 of the same date. A value
    // already at midnight must not move.
    const Case cases[] = {{"2010-05-04 13:45:10", "2010-05-04 00:00:00"}, {"2010-05-04 00:00:00", "2010-05-04 00:00:00"}};
    for (const Case& c : cases) {
        // Both cases run on one schema, so the row from the first pass has to go before the
        // insert.
        Exec(QStringLiteral("delete from s_counters where counter_id = 'ASADVICE_NUM'"));
        Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) values ('ASADVICE_NUM', '%1', 7)")
                 .arg(QLatin1String(c.stored)));
        // This counter has the same time under another id: if the step cut the date of every
        // counter, this one would lose its time too. The upsert resets it for the second pass.
        Exec(QStringLiteral("insert into s_counters (counter_id, counter_date, counter_value) values ('OTHER_81', '%1', 1) "
                            "on conflict (counter_id) do update set counter_date = excluded.counter_date")
                 .arg(QLatin1String(c.stored)));
        RunStep(&UpdateVersion81);
        EXPECT_EQ(text(QStringLiteral("select to_char(counter_date, 'YYYY-MM-DD HH24:MI:SS') from s_counters where "
                                      "counter_id = 'ASADVICE_NUM'")),
                  QLatin1String(c.expected))
            << c.stored;
        EXPECT_EQ(text(QStringLiteral("select to_char(counter_date, 'YYYY-MM-DD HH24:MI:SS') from s_counters where "
                                      "counter_id = 'OTHER_81'")),
                  QLatin1String(c.stored))
            << "another counter keeps its time";
    }
}

TEST_F(UpdateVersion81Test, ActiveOrderTypesViewAndFractionFields)
{
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('T81A', 'активный'), ('T81B', 'нет')"));
    // T81A has an active descriptor and T81B an inactive one, so the view may return only the
    // first name.
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (9811, 'T81A', 'Y'), "
                        "(9812, 'T81B', 'N')"));
    RunStep(&UpdateVersion81);
    EXPECT_EQ(Column(QStringLiteral("select order_name from q_order_codes where order_type_id in ('T81A', 'T81B')")),
              QStringLiteral("активный"));
    for (const char* table : {"pg_InstToDeliver", "pg_ReqForStatement"})
        for (const char* column : {"fraction_denominator", "fraction_numerator"})
            EXPECT_TRUE(hasColumn(QLatin1String(table), QLatin1String(column))) << table << "." << column;
    RunStep(&UpdateVersion81);
    EXPECT_EQ(storedVersion(), QStringLiteral("81"));
}

TEST_F(UpdateVersion83Test, ReferenceTextsNameTheDepositoryByItsCurrentName)
{
    Exec(QStringLiteral("insert into serv_places (serv_place, description) values ('M', 'Москва')"));
    // Adds the caption only if none begins with the same word, so the count of 1 expected below
    // holds whether or not such a row was already stored.
    Exec(QStringLiteral("insert into doc_categories (caption) select 'Вирел КВБ. Сделки с ценными бумагами' where not exists "
                        "(select 1 from doc_categories where caption like 'Вирел%')"));
    Exec(QStringLiteral("insert into clearing_organizations (person_code, proper_cod, prop_curr, pay_name) values ('P83', 'C83', 'R', 'ЗАО \"Орванта\"')"));
    // The fixture already stands at 82; running step 82 again lets it work over the rows just
    // seeded before step 83 sees them.
    RunStep(&UpdateVersion82);
    RunStep(&UpdateVersion83);
    EXPECT_EQ(storedVersion(), QStringLiteral("83"));
    struct Case {
        const char* query;
        const char* expected;
    };
    // A count arrives as text, so '0' and '1' are compared as strings. The old captions must be
    // gone and the new one present exactly once.
    const Case cases[] = {
        {"select concat_ws('|', pay_name, bank_name) from clearing_organizations where bank_name = 'НКО ЗАО КВБ'",
         "Небанковская кредитная организация закрытое акционерное общество \"Орванта\"|НКО ЗАО КВБ"},
        {"select description from serv_places where serv_place = 'M'", "Москва (КВБ)"},
        {"select name from distribution_centers where distribution_center = 'KVB'", "КВБ"},
        {"select count(*) from doc_categories where caption in ('Вирел КВБ. Сделки с ценными бумагами', "
         "'Марвет КВБ. Документооборот регистратора')",
         "0"},
        {"select count(*) from doc_categories where caption = 'Вирел. Сделки с ценными бумагами'", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(QString::fromUtf8(c.query)).trimmed(), QString::fromUtf8(c.expected)) << c.query;
}

TEST_F(UpdateVersion83Test, OnlyTheNamedPrintFormsGetTheNewCaptions)
{
    RunStep(&UpdateVersion82);
    RunStep(&UpdateVersion83);
    // The four captions read the same as in the step 80 test, so they have to come through steps
    // 82 and 83 unaltered.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', order_desc_id, print_form_id, caption) from rpt_rel_od where "
                                    "order_desc_id in (139, 140) and print_form_id in (66, 67) order by order_desc_id, print_form_id")),
              QStringLiteral("139|66|ПФ 'Передаточное распоряжение' редакция КВБ,"
                             "139|67|ПФ 'Передаточное распоряжение' согласно 27 Постановлению ФКЦБ,"
                             "140|66|ПФ 'Распоряжение на предоставление информации' редакция КВБ,"
                             "140|67|ПФ 'Распоряжение на предоставление информации' сокращенная"));
}

TEST_F(UpdateVersion83Test, AFailureLeavesVersion82AndNoTextChanged)
{
    RunStep(&UpdateVersion82);
    Exec(QStringLiteral("insert into serv_places (serv_place, description) values ('M', 'Москва')"));
    // Renaming this column makes the step fail. 'Москва' without the suffix afterwards shows that
    // no new description was kept, whatever the step did before the error.
    Exec(QStringLiteral("alter table xml_schema_types rename column description to description_83"));
    EXPECT_NE(failureOf(&UpdateVersion83), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("82"));
    EXPECT_EQ(text(QStringLiteral("select description from serv_places where serv_place = 'M'")), QStringLiteral("Москва"));
    // With the name restored the same step must go through, so the failed run may leave nothing
    // that blocks it.
    Exec(QStringLiteral("alter table xml_schema_types rename column description_83 to description"));
    RunStep(&UpdateVersion83);
    EXPECT_EQ(storedVersion(), QStringLiteral("83"));
    EXPECT_EQ(text(QStringLiteral("select description from serv_places where serv_place = 'M'")), QStringLiteral("Москва (КВБ)"));
}

TEST_F(UpdateVersion84Test, QuestionnaireTemplateCarriesTheIndividualTaxNumber)
{
    RunStep(&UpdateVersion84);
    // The second run makes the count of 1 also show that the template row is replaced and not
    // added again.
    RunStep(&UpdateVersion84);
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'AA001' and xml_template_version = 3")), 1);
    const QString aa001 =
        text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'AA001' and "
                            "xml_template_version = 3"));
    // The position is tested, not just the presence: the iin tag has to stand directly between inn
    // and own_bic.
    EXPECT_TRUE(aa001.contains(QStringLiteral("<#inn><#iin><#own_bic>"))) << aa001.toStdString();
    EXPECT_EQ(storedVersion(), QStringLiteral("84"));
}

} // namespace
