// Versions 129 to 129.7: request 42 in format 5, order 90/ECS, 5RESTR50, the
// print templates of requests and the switches of the repository schema.
#include "ChainStepTest.h"

// The steps run in version order over a database the fixture brings to the state before 129, and
// the tests read back the registration rows they leave. Descriptor 531 is the centre: its pages
// are compared with those of 516, its template is followed through the later rename, and its print
// link is checked with those of five other descriptors. The last test repeats 129.1 to 129.7 and
// expects the same rows.
extern "C" void UpdateVersion129();
extern "C" void UpdateVersion129_1();
extern "C" void UpdateVersion129_2();
extern "C" void UpdateVersion129_3();
extern "C" void UpdateVersion129_4();
extern "C" void UpdateVersion129_5();
extern "C" void UpdateVersion129_6();
extern "C" void UpdateVersion129_7();

namespace {

using UpdateVersion129Test = ChainStepTest<128>;

TEST_F(UpdateVersion129Test, Request42Format5TakesThePagesOfFormat4)
{
    // Read before the step runs. The query already writes '42_5' in place of '42_4', the one page
    // name in which the two descriptors may differ, so the result can be compared directly with
    // the pages of 531.
    const QString pages516 = Column(QStringLiteral(
        "select concat_ws('|', case when editor_uid = '42_4' then '42_5' else editor_uid end, page_number, doc_version_id) "
        "from order_views where order_desc_id = 516 order by 1"));
    RunStep(&UpdateVersion129);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', editor_uid, page_number, doc_version_id) from order_views "
                                    "where order_desc_id = 531 order by 1")),
              pages516);
    // REP_FORM comes last because the sort ignores letter case; under a bytewise collation the
    // capitals would come first.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', variant, field_name, caption) from order_checks where "
                                    "order_desc_id = 531 and variant = '8' order by field_name")),
              QStringLiteral("8|acc_with_sec|Счета с разделами,8|end_date|Отчётный период,8|person_c|Депонент,"
                             "8|REP_FORM|Вид запроса"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || '|' || t.xml_version from order_descriptors d join "
                                  "xml_templates t on t.xml_template_id = d.xml_template_id where d.order_desc_id = 531")),
              QStringLiteral("IF444_42_5|5"));
    EXPECT_EQ(text(QStringLiteral("select description from o_rep_forms where rep_form = '8' and order_type = '42'")),
              QStringLiteral("О счетах/ разделах счетов депо"));
}

TEST_F(UpdateVersion129Test, TheRenameTouchesOnlyTheTemplateOfDescriptor531)
{
    RunStep(&UpdateVersion129);
    RunStep(&UpdateVersion129_1);
    // This row bears the name the rename looks for but belongs to no descriptor here. It goes in
    // right before 129.2, so a rename by name alone would catch it.
    Exec(QStringLiteral("insert into xml_templates (xml_template_name, xml_template, xml_template_version, xml_version) "
                        "values ('XML_IF444', 'other', 77, '77')"));
    RunStep(&UpdateVersion129_2);
    // The unrelated row must keep its name, while the template reached through descriptor 531 has
    // the new one.
    EXPECT_EQ(count(QStringLiteral("xml_templates where xml_template_name = 'XML_IF444'")), 1);
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name from order_descriptors d join xml_templates t on "
                                  "t.xml_template_id = d.xml_template_id where d.order_desc_id = 531")),
              QStringLiteral("IF444_42_5"));
}

TEST_F(UpdateVersion129Test, RequestsGetOneActivePrintLinkTo135)
{
    RunStep(&UpdateVersion129);
    RunStep(&UpdateVersion129_1);
    RunStep(&UpdateVersion129_2);
    for (int desc : {514, 515, 531, 344, 345, 517}) {
        SCOPED_TRACE(desc);
        // The result must be 135 alone, so a second active link among the five listed forms fails
        // the test. Links to forms outside the list are not looked at.
        EXPECT_EQ(Column(QStringLiteral("select print_form_id from rpt_rel_od where order_desc_id = %1 and isactive = 'Y' "
                                        "and print_form_id in (103, 117, 133, 118, 135)")
                             .arg(desc)),
                  QStringLiteral("135"));
        // Descriptor 517 has a print template of its own; the other five share IF444_print_5.
        EXPECT_EQ(text(QStringLiteral("select t.xml_template_name from order_descriptors d join xml_templates t on "
                                      "t.xml_template_id = d.xml_print_template_id where d.order_desc_id = %1")
                           .arg(desc)),
                  desc == 517 ? QStringLiteral("IF04C_print_3") : QStringLiteral("IF444_print_5"));
    }
}

TEST_F(UpdateVersion129Test, TheRestOfTheRangeRunsTwiceToTheSameRows)
{
    RunStep(&UpdateVersion129);
    // Step 129 stays outside, as it is run once. The check after 129.5 matters most on the second
    // pass: the first one ended with 35N,36Y, so the steps up to there must have set the schemas
    // back to 35Y,36N before the last two switch them again.
    const auto runRest = [this] {
        RunStep(&UpdateVersion129_1);
        RunStep(&UpdateVersion129_2);
        RunStep(&UpdateVersion129_3);
        RunStep(&UpdateVersion129_4);
        RunStep(&UpdateVersion129_5);
        EXPECT_EQ(Column(QStringLiteral("select xml_schema_id || isactive from xml_schemas where xml_schema_id in (35, 36) "
                                        "order by 1")),
                  QStringLiteral("35Y,36N"));
        RunStep(&UpdateVersion129_6);
        RunStep(&UpdateVersion129_7);
    };
    runRest();
    // Both dumps are taken after 129.7, at the same point of the sequence; one taken midway would
    // differ in xml_schemas.
    const QString first = dump({"xml_templates", "rpt_rel_od", "SQL_descriptors", "xml_schemas", "rpz2_product_type"});
    runRest();
    EXPECT_EQ(dump({"xml_templates", "rpt_rel_od", "SQL_descriptors", "xml_schemas", "rpz2_product_type"}), first);
    EXPECT_EQ(storedVersion(), QStringLiteral("129.7"));
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id || isactive from xml_schemas where xml_schema_id in (35, 36) "
                                    "order by 1")),
              QStringLiteral("35N,36Y"));
}

} // namespace
