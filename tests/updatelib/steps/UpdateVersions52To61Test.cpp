// Versions 52 to 61: transit pages and the covering-letter form, the
// owner-list columns and categories, the document kind DIRECT and the views
// of corporate actions, ol_codes, the registrar's list 4RESTR08, and the
// yes/no columns turned into one-letter flags.
#include "ChainStepTest.h"

// Checks update steps from 52 to 61, with no test of its own for 55 or 57. A test starts one
// version below its step, spoils or adds the rows in question, runs the step and reads the result
// back as text joined with commas. Many steps are run twice, since repeating one must neither
// double rows nor undo a user's settings. The last fixture starts at version 61 and runs no step:
// it executes the category queries that the whole chain has left in the database.
extern "C" void UpdateVersion52();
extern "C" void UpdateVersion53();
extern "C" void UpdateVersion54();
extern "C" void UpdateVersion56();
extern "C" void UpdateVersion58();
extern "C" void UpdateVersion59();
extern "C" void UpdateVersion60();
extern "C" void UpdateVersion61();

namespace {

using UpdateVersion52Test = ChainStepTest<51>;
using UpdateVersion53Test = ChainStepTest<52>;
using UpdateVersion54Test = ChainStepTest<53>;
using UpdateVersion56Test = ChainStepTest<55>;
using UpdateVersion58Test = ChainStepTest<57>;
using UpdateVersion59Test = ChainStepTest<58>;
using UpdateVersion60Test = ChainStepTest<59>;
using UpdateVersion61Test = ChainStepTest<60>;
using Version61Test = ChainStepTest<61>;

TEST_F(UpdateVersion52Test, PagesAreAddedWithoutTouchingThoseADescriptorHas)
{
    // Order 139 ends up with a history page at an unusual position and no files page. The step
    // must leave the first at 9 and add the second at 7, which tells keeping a page from rewriting
    // it.
    Exec(QStringLiteral("delete from order_views where order_desc_id = 139 and editor_uid in ('history', 'trzfiles')"));
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (139, 'history', 9)"));
    Exec(QStringLiteral("insert into files (file_id, archived) values (8301, 'N'), (8302, 'N')"));
    // Only file 8301 has an entry in the archive table, so the step must set its flag to Y and
    // leave 8302 at N.
    Exec(QStringLiteral("insert into files_arh (file_id) values (8301)"));
    RunStep(&UpdateVersion52);
    RunStep(&UpdateVersion52);
    EXPECT_EQ(storedVersion(), QStringLiteral("52"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 139 and "
                                    "editor_uid in ('history', 'trzfiles') order by 1")),
              QStringLiteral("history:9,trzfiles:7"));
    // The ids come back in numeric order, 57 before 101. An order that lacks the page, or has it
    // at another position, is missing from the list.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id from order_views where editor_uid = 'trzfiles' and page_number = 7 and "
                                    "order_desc_id in (57, 85, 86, 87, 101, 139, 140, 301, 302, 303, 304) order by 1")),
              QStringLiteral("57,85,86,87,101,139,140,301,302,303,304"));
    EXPECT_EQ(Column(QStringLiteral("select file_id || archived from files where file_id in (8301, 8302) order by 1")),
              QStringLiteral("8301Y,8302N"));
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || isactive from rpt_rel_od where order_desc_id = 148")),
              QStringLiteral("61Y"));
    EXPECT_EQ(count(QStringLiteral("rpt_templates where print_form_id in (61, 4000)")), 2);
}

// The step would normally work on this category too. Its absence must not stop the step, so the
// checks that follow cover unrelated parts: a table column, a view column, a help file and another
// category's query.
TEST_F(UpdateVersion53Test, WithoutTheCorporateActionsCategoryEverythingElseIsDone)
{
    // The list columns are found through their category, so they have to be deleted while the
    // category still exists.
    Exec(QStringLiteral("delete from doc_list_columns where doc_category_id in (select c.doc_category_id from doc_categories c join "
                        "doc_categories p on p.doc_category_id = c.parent_category_id where c.caption = 'Корпоративные действия' "
                        "and p.caption = 'Документооборот с КВБ')"));
    Exec(QStringLiteral("delete from doc_categories c using doc_categories p where p.doc_category_id = c.parent_category_id and "
                        "c.caption = 'Корпоративные действия' and p.caption = 'Документооборот с КВБ'"));
    RunStep(&UpdateVersion53);
    EXPECT_EQ(storedVersion(), QStringLiteral("53"));
    EXPECT_TRUE(hasColumn(QStringLiteral("reports"), QStringLiteral("sec_code")));
    EXPECT_TRUE(hasColumn(QStringLiteral("v_reports"), QStringLiteral("move_hdd")));
    EXPECT_EQ(count(QStringLiteral("help_files where help_id = 'ORD35_VEXH'")), 1);
    const QString reports = text(QStringLiteral("select c.sql_str from doc_categories c join doc_categories p on p.doc_category_id = "
                                                "c.parent_category_id where c.caption = 'Отчеты КВБ' and p.caption = 'Сбор списка "
                                                "владельцев ценных бумаг'"));
    // An assertion is needed here, because with an empty text the next statement would be a syntax
    // error that hides the real cause.
    ASSERT_TRUE(reports.startsWith(QStringLiteral("select d.* from ("))) << qPrintable(reports);
    Exec(QStringLiteral("select count(*) from (%1) t").arg(reports));
}

TEST_F(UpdateVersion54Test, CollectionOrdersShowAsDirectionsAndOnlyRunningActionsExpire)
{
    const int root = Scalar(QStringLiteral("select doc_category_id from doc_categories where caption = 'Документооборот с КВБ' and "
                                           "parent_category_id is null"))
                         .toInt();
    ASSERT_GT(root, 0);
    // The placeholder text is not SQL. If the step left it in place, the list query at the end of
    // the test could not be parsed.
    Exec(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str) values (%1, 'Поручения', 'старый')")
             .arg(root));
    RunStep(&UpdateVersion54);
    EXPECT_EQ(text(QStringLiteral("select description from doc_types where doc_type = 'DIRECT'")),
              QStringLiteral("Распоряжение по сбору списка"));
    // The documents are added after the step has run, so the kind DIRECT and the status OLEXPIRE
    // seen later are worked out on reading and not by a single update during the step.
    Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status, keep_status) values (8401, 'ORDER', 'NEW', 'WORK'), "
                        "(8402, 'ORDER', 'NEW', 'WORK'), (8403, 'CORPACT', 'OLNREQUIRED', 'WORK'), "
                        "(8404, 'CORPACT', 'OLPROGRESS', 'WORK'), (8405, 'CORPACT', 'OLFINISH', 'WORK')"));
    // The descriptor decides the kind shown: 8401 with descriptor 148 appears as DIRECT, while
    // 8402 with 147 remains an ORDER. Both are stored as ORDER.
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id) values (8401, 148), (8402, 147)"));
    // This and the next two inserts supply lookup values for the documents above, and do nothing
    // where the base already has them.
    Exec(QStringLiteral("insert into doc_status (doc_status) values ('NEW') on conflict do nothing"));
    Exec(QStringLiteral("insert into order_codes (order_type_id, order_name) values ('42', 'запрос') on conflict do nothing"));
    Exec(QStringLiteral("insert into doc_keep_status (keep_status) values ('WORK') on conflict do nothing"));
    // All three actions ended yesterday, so the date alone does not decide. Just the one in status
    // OLPROGRESS is shown as OLEXPIRE, while a required or finished one keeps its status.
    Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, cfinish_dat) values (1, 8403, current_date - 1), "
                        "(2, 8404, current_date - 1), (3, 8405, current_date - 1)"));
    EXPECT_EQ(Column(QStringLiteral("select doc_id || ':' || doc_type || ':' || doc_status from q_docs_corp_acts where doc_id "
                                    "between 8401 and 8405 order by 1")),
              QStringLiteral("8401:DIRECT:NEW,8402:ORDER:NEW,8403:CORPACT:OLNREQUIRED,8404:CORPACT:OLEXPIRE,"
                             "8405:CORPACT:OLFINISH"));
    const QString orders = text(QStringLiteral("select c.sql_str from doc_categories c join doc_categories p on p.doc_category_id = "
                                               "c.parent_category_id where c.caption = 'Поручения' and p.caption = "
                                               "'Документооборот с КВБ'"));
    // The direction 8401 must be missing from the ordinary orders list, which leaves 8402 as the
    // one document of this pair.
    EXPECT_EQ(Column(QStringLiteral("select doc_id from (%1) t where doc_id between 8401 and 8402").arg(orders)),
              QStringLiteral("8402"));
}

// The first run creates the codes table as the step wants it. The second meets a table that has
// since been widened and filled with a longer value.
TEST_F(UpdateVersion56Test, PersonCodesAreNumberedAndALongIssuerIsNeverCut)
{
    RunStep(&UpdateVersion56);
    EXPECT_EQ(storedVersion(), QStringLiteral("56"));
    // The issuer code inserted next has 19 characters. Should the rerun narrow the column again,
    // the value would be cut or the statement would fail, depending on how the type is changed.
    Exec(QStringLiteral("alter table ol_codes alter column issuer type varchar(35)"));
    Exec(QStringLiteral("insert into ol_codes (ol_codes_id, person_id, issuer) values (4, 1, 'ЭМИТЕНТ-ДЛИННЫЙ-КОД')"));
    RunStep(&UpdateVersion56);
    EXPECT_EQ(text(QStringLiteral("select issuer from ol_codes where ol_codes_id = 4")), QStringLiteral("ЭМИТЕНТ-ДЛИННЫЙ-КОД"));
    // The counter has to match the id 4 that was inserted by hand, so that new codes do not start
    // from a number already in use.
    EXPECT_EQ(text(QStringLiteral("select counter_value from s_counters where counter_id = 'ol_codes_id'")), QStringLiteral("4"));
    EXPECT_TRUE(hasColumn(QStringLiteral("ol_tempDBF"), QStringLiteral("OGRNDOC")));
    EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = 'xak_ol_codes'")), 1);
}

TEST_F(UpdateVersion58Test, DeletedCorporateActionsGetTheirCategoryOnce)
{
    RunStep(&UpdateVersion58);
    RunStep(&UpdateVersion58);
    // Category captions can repeat under different parents, so the lookup goes by caption and
    // parent together. The checks below all use the id found here.
    const QString id = text(QStringLiteral("select c.doc_category_id from doc_categories c join doc_categories p on "
                                           "p.doc_category_id = c.parent_category_id where c.caption = 'Удаленные' and p.caption = "
                                           "'Сбор списка владельцев ценных бумаг'"));
    EXPECT_EQ(text(QStringLiteral("select sort_order || doc_type from doc_categories where doc_category_id = %1").arg(id)),
              QStringLiteral("6CORPACT"));
    // Fourteen columns after two runs; adding them again would give 28.
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = %1").arg(id)), 14);
    // The sort column names the alias ca, so it depends on the stored query using the same alias
    // for the corporate actions table.
    EXPECT_EQ(text(QStringLiteral("select column_name || '|' || sort_column from doc_list_columns where doc_category_id = %1 and "
                                  "field_name = 'finish_date'")
                       .arg(id)),
              QStringLiteral("Приём поручений до|ca.finish_dat"));
    Exec(QStringLiteral("select count(*) from (%1) t")
             .arg(text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id))));
}

TEST_F(UpdateVersion59Test, TheRegistrarsIncomeListIsAnActiveTransitOrder)
{
    RunStep(&UpdateVersion59);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', order_type_id, isactive, print_form_id, template_id) from order_descriptors "
                                  "where order_desc_id = 149")),
              QStringLiteral("4RESTR08|Y|999|-1"));
    // Sorting by page number shows the layout as the user meets it: the standard page first, then
    // history at 4 and files at 7.
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 149 order by "
                                    "page_number")),
              QStringLiteral("trz_stnd:0,history:4,trzfiles:7"));
    // The version ids are 22 to 25, and the second number is the XML schema. All ids have two
    // digits, so sorting the joined text gives the same order as sorting the numbers.
    EXPECT_EQ(Column(QStringLiteral("select doc_version_id || ':' || xml_schema_id from doc_versions where order_desc_id = 149 "
                                    "order by 1")),
              QStringLiteral("22:5,23:6,24:3,25:2"));
    // The name is compared in upper case, so the spelling of the stored template name may differ
    // in case.
    EXPECT_EQ(text(QStringLiteral("select upper(t.xml_template_name) from order_descriptors od join xml_templates t on t.xml_template_id = "
                                  "od.xml_template_id where od.order_desc_id = 149")),
              QStringLiteral("REGISTER_OF_SHAREHOLDERS"));
}

TEST_F(UpdateVersion60Test, WithoutTheCoverLetterRowTheStepFailsWithTheResourceName)
{
    // The step stores a resource in this template row and does not create the row itself. Without
    // it the step has to fail with the resource name in the message.
    Exec(QStringLiteral("delete from rpt_templates where print_form_id = 4000"));
    EXPECT_EQ(failureOf(&UpdateVersion60), QStringLiteral("Не найдена запись для вставки ресурса <WINFXSL>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("59"));
    // The new column must not remain either, so the failed step leaves the structure as it was at
    // version 59.
    EXPECT_FALSE(hasColumn(QStringLiteral("partad_dicts"), QStringLiteral("partad_name")));
}

// Step 61 carries out the work of step 60 once more. A limit changed by the user, here 25, must
// not fall back to a default while that happens.
TEST_F(UpdateVersion61Test, Version61RepeatsVersion60AndKeepsTheListSizeLimit)
{
    Exec(QStringLiteral("update control set varvalue = '25' where varname = 'MAX_OL_SIZE'"));
    // One list serves both dumps, so the two texts cover the same tables in the same order.
    const auto tables = {"control", "rpt_templates", "partad_dicts", "order_descriptors", "order_checks"};
    RunStep(&UpdateVersion61);
    EXPECT_EQ(storedVersion(), QStringLiteral("61"));
    EXPECT_EQ(text(QStringLiteral("select varvalue from control where varname = 'MAX_OL_SIZE'")), QStringLiteral("25"));
    // Accepts the exact protocol line or the mention of version 60 anywhere in the joined
    // protocol. Either proves that the earlier step's work was run again.
    EXPECT_TRUE(protocol.contains(QStringLiteral("Обновление базы данных до 60 версии ...")) ||
                protocol.join(QLatin1Char('\n')).contains(QStringLiteral("60 версии")))
        << qPrintable(protocol.join(QLatin1Char('\n')));
    // Taken after the first run, so it holds the step's own changes. The second run must add
    // nothing to them.
    const QString before = dump(tables);
    RunStep(&UpdateVersion61);
    EXPECT_EQ(dump(tables), before);
    EXPECT_EQ(text(QStringLiteral("select data_type from information_schema.columns where table_name = 'user_props' and "
                                  "column_name = 'prop_data'")),
              QStringLiteral("text"));
}

// Databases may hold these flags as boolean. The step has to turn them into varchar(1) with Y and
// N, and an unset check has to become N.
TEST_F(UpdateVersion61Test, YesNoColumnsBecomeOneLetterFlags)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, isactive) values (9901, 'Y'), (9902, 'N')"));
    Exec(QStringLiteral("insert into order_checks (order_desc_id, variant, field_name, required) values (9901, '', 'A', 'Y'), "
                        "(9901, '', 'B', null)"));
    // Comparing with Y turns the letters into true and false. For the check B the comparison with
    // null gives null, so the step meets all three states: true, false and unset.
    Exec(QStringLiteral("alter table order_descriptors alter column isactive type boolean using isactive = 'Y'"));
    Exec(QStringLiteral("alter table order_checks alter column required type boolean using required = 'Y'"));
    RunStep(&UpdateVersion61);
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || isactive from order_descriptors where order_desc_id > 9900 order by 1")),
              QStringLiteral("9901Y,9902N"));
    // In SQL, joining a text with null gives null. BN therefore proves that a real N was stored
    // for the unset value.
    EXPECT_EQ(Column(QStringLiteral("select field_name || required from order_checks where order_desc_id = 9901 order by 1")),
              QStringLiteral("AY,BN"));
    // Two equal entries are expected, so no sorting is needed. The schema condition keeps tables
    // of the same name in other schemas out of the result.
    EXPECT_EQ(Column(QStringLiteral("select data_type || character_maximum_length from information_schema.columns where "
                                    "(table_name, column_name) in (('order_descriptors', 'isactive'), ('order_checks', "
                                    "'required')) and table_schema = current_schema()")),
              QStringLiteral("character varying1,character varying1"));
}

TEST_F(Version61Test, EveryStoredCategoryListRunsAtVersion61)
{
    EXPECT_EQ(storedVersion(), QStringLiteral("61"));
    // Skipping empty parts matters: splitting an empty text would otherwise give a list with one
    // empty id, and the assertion below could never notice that no query was found.
    const QStringList ids = Column(QStringLiteral("select doc_category_id from doc_categories where sql_str ilike 'select%' order by 1"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    ASSERT_FALSE(ids.isEmpty());
    for (const QString& id : ids) {
        const QString sql = text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id));
        // Texts with a percent sign are passed over, whether it belongs to a placeholder or to a
        // like pattern. The rest must run as stored, and counting the rows makes the database
        // parse and execute the whole query.
        if (!sql.contains(QLatin1Char('%')))
            Exec(QStringLiteral("select count(*) from (%1) t").arg(sql));
    }
}

} // namespace
