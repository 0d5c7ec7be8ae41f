// Versions 62 to 68: list queries of notifications and untyped transit
// documents, the owner-list code widths (outside the step's transaction), the
// registrar's report on credited securities (RESTREP) and the GOST 2001 date.
#include "ChainStepTest.h"

#include "core/Clock.h"

#include <QDateTime>

// Runs schema steps 62, 63 and 65 to 68 against a database that the fixture has brought to an
// earlier version, then reads the catalog and the stored rows back to see what each step left
// behind. The template argument of a fixture is that starting version, so a failed step 62 must
// still show 61. RunStep is used where a step has to succeed, failureOf where its message is
// wanted. The tests of 66 to 68 run step 65 first, since their fixture stops at 64. Several tests
// alter the tables beforehand to steer a step into a particular branch.
extern "C" void UpdateVersion62();
extern "C" void UpdateVersion63();
extern "C" void UpdateVersion65();
extern "C" void UpdateVersion66();
extern "C" void UpdateVersion67();
extern "C" void UpdateVersion68();

namespace {

// The chain's database with the declared length of a column at hand.
template <int Version>
class ColumnWidthTest : public ChainStepTest<Version>
{
protected:
    // Gives the declared width from the catalog, not the length of stored values, so it works on
    // empty tables. A type without a declared length has a null there, which toInt turns into 0,
    // and a comparison with 20 then fails.
    int columnLength(const char* table, const char* column) const
    {
        // The this-> is required: the base class depends on Version, and unqualified names are not
        // looked up in such a base.
        return this->Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where "
                                           "table_schema = current_schema() and table_name = '%1' and column_name = '%2'")
                                .arg(QLatin1String(table), QLatin1String(column)))
            .toInt();
    }
};

using UpdateVersion62Test = ChainStepTest<61>;
using UpdateVersion63Test = ColumnWidthTest<62>;
using UpdateVersions65To68Test = ColumnWidthTest<64>;

// A category is found by its own caption and its parent's, because a caption alone is ambiguous:
// "Архив" stands under more than one parent. %1 is the child and %2 the parent.
const char kCategorySql[] =
    "select c.sql_str from doc_categories c join doc_categories p on p.doc_category_id = c.parent_category_id "
    "where c.caption = '%1' and p.caption = '%2'";

// Each case pairs a category with a piece of SQL that its stored query must hold after the step.
// The piece pins the filter that sets the list apart, which leaves the rest of the query free to
// change.
TEST_F(UpdateVersion62Test, WritesTheListQueriesOfTheFiveCategories)
{
    RunStep(&UpdateVersion62);
    EXPECT_EQ(storedVersion(), QStringLiteral("62"));
    struct Case {
        const char* caption;
        const char* parent;
        const char* fragment;
    };
    const Case cases[] = {
        {"Уведомления из реестров", "Документооборот с КВБ",
         "where d.doc_type = 'UVED' and d.doc_status = ds.doc_status"},
        {"Архив", "Уведомления из реестров", "where d.doc_type = 'UVED' and d.keep_status = 'ARCHIVE' and"},
        {"Распоряжения", "Марвет КВБ. Документооборот регистратора",
         "od.order_type_id in ('4RESTR01', '4RESTR02', '4RESTR08') and t.is_current='Y' "},
        {"Исходящие документы", "Нетипизированные документы",
         "od.order_type_id in ('KVB0STND') and t.is_current='Y' and d.doc_status not in "
         "('RECEIVED', 'RECEIVEDERR') "},
        {"Входящие документы", "Нетипизированные документы",
         "t.is_current='Y' and d.doc_status in ('RECEIVED', 'RECEIVEDERR') "},
    };
    for (const Case& c : cases) {
        // Both captions go into one arg call, which fills %1 and %2 in a single pass, so a percent
        // sign in the first caption could not be taken for a placeholder.
        const QString sql = text(QString::fromLatin1(kCategorySql).arg(QString::fromUtf8(c.caption), QString::fromUtf8(c.parent)));
        EXPECT_TRUE(sql.endsWith(QString::fromUtf8(c.fragment)) || sql.contains(QString::fromUtf8(c.fragment)))
            << c.parent << "/" << c.caption << ": " << sql.toStdString();
        // The stored query runs as the list window runs it.
        Exec(sql);
    }
}

// Removes one of the five categories the step writes to and expects the whole step to be undone:
// the version stays at 61 and another category keeps its old query. A step that committed category
// by category would fail the last check.
TEST_F(UpdateVersion62Test, AMissingCategoryFailsTheStepAndUndoesItsEarlierWrites)
{
    const QString before = text(QString::fromLatin1(kCategorySql).arg(QStringLiteral("Уведомления из реестров"),
                                                                      QStringLiteral("Документооборот с КВБ")));
    // The parent is part of the condition so that a category with the same caption elsewhere in
    // the tree stays in place.
    Exec(QStringLiteral("delete from doc_categories where caption = 'Входящие документы' and parent_category_id in "
                        "(select doc_category_id from doc_categories where caption = 'Нетипизированные документы')"));
    // The message names the child first and the parent second, the same order as the two
    // placeholders of kCategorySql.
    EXPECT_EQ(failureOf(&UpdateVersion62),
              QStringLiteral("Категория \"Входящие документы/Нетипизированные документы\" не найдена."));
    EXPECT_EQ(storedVersion(), QStringLiteral("61"));
    EXPECT_EQ(text(QString::fromLatin1(kCategorySql).arg(QStringLiteral("Уведомления из реестров"),
                                                         QStringLiteral("Документооборот с КВБ"))),
              before);
}

// The test creates the index itself, so the zero count at the end shows that the step dropped it
// and not that it was never there.
TEST_F(UpdateVersion63Test, WidensThePersonCodesAndDropsTheOldIndex)
{
    Exec(QStringLiteral("create index xak_rd_owner_list on rd_owner_list (person_code)"));
    RunStep(&UpdateVersion63);
    EXPECT_EQ(storedVersion(), QStringLiteral("63"));
    EXPECT_EQ(columnLength("rd_owner_list", "person_code"), 20);
    EXPECT_EQ(columnLength("ol_shareholders", "sh_dtl_code"), 20);
    EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = 'xak_rd_owner_list'")), 0);
}

// Step 63 sets a minimum width and must not narrow a column: 30 and 40 stay as they are instead of
// becoming 20. The index is not created here, so the step also has to cope with its absence.
TEST_F(UpdateVersion63Test, OnWideColumnsOnlyTheIndexGoesAndTheVersionIs63)
{
    Exec(QStringLiteral("alter table rd_owner_list alter column person_code type varchar(30)"));
    Exec(QStringLiteral("alter table ol_shareholders alter column sh_dtl_code type varchar(40)"));
    // Taken after the two alterations, so the later comparison covers the work of the step alone.
    const QString before = dump({"rd_owner_list", "ol_shareholders"});
    RunStep(&UpdateVersion63);
    EXPECT_EQ(storedVersion(), QStringLiteral("63"));
    EXPECT_EQ(columnLength("rd_owner_list", "person_code"), 30);
    EXPECT_EQ(columnLength("ol_shareholders", "sh_dtl_code"), 40);
    EXPECT_EQ(dump({"rd_owner_list", "ol_shareholders"}), before);
}

// Step 63 is not atomic, unlike step 62. What it did before the error remains while the version
// stays at 62, so it has to be repeatable from a half-finished state.
TEST_F(UpdateVersion63Test, ChangesMadeBeforeAFailureStayTheVersionStays62AndARerunCompletes)
{
    Exec(QStringLiteral("create index xak_rd_owner_list on rd_owner_list (person_code)"));
    // The second widening cannot find its column; the helper column of a
    // broken conversion is cleared away.
    Exec(QStringLiteral("alter table ol_shareholders rename column sh_dtl_code to sh_dtl_code_hidden"));
    Exec(QStringLiteral("alter table ol_shareholders add column tmp varchar(1)"));
    // The wording of the error is left open; the check is that some failure came back in place of
    // the marker failureOf gives for success.
    EXPECT_NE(failureOf(&UpdateVersion63), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("62"));
    // These results outlive the failure: the first column is already 20 wide and the index is
    // gone, although the second table was never widened.
    EXPECT_EQ(columnLength("rd_owner_list", "person_code"), 20);
    EXPECT_EQ(count(QStringLiteral("pg_indexes where indexname = 'xak_rd_owner_list'")), 0);
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_shareholders"), QStringLiteral("tmp")));

    // With the column back under its name the step is run again. It now meets a person_code that
    // is already 20 wide and an index that no longer exists, and must pass over both to reach 63.
    Exec(QStringLiteral("alter table ol_shareholders rename column sh_dtl_code_hidden to sh_dtl_code"));
    RunStep(&UpdateVersion63);
    EXPECT_EQ(storedVersion(), QStringLiteral("63"));
    EXPECT_EQ(columnLength("rd_owner_list", "person_code"), 20);
}

// Yields the id of the report category. It is also embedded as a scalar subquery further down,
// where PostgreSQL raises an error if it returns more than one row.
const char kRestrCategory[] =
    "select c.doc_category_id from doc_categories c join doc_categories p on p.doc_category_id = c.parent_category_id "
    "where c.caption = 'Отчеты регистратора о начисленных ценных бумагах' and p.caption = 'Сбор списка владельцев ценных "
    "бумаг'";

// Checks step 65 piece by piece: document kind, counter, statuses, table, category, list columns
// and filters. concat_ws packs the fields of a row into one string, and Column joins the rows with
// commas, so an extra or missing row changes the text.
TEST_F(UpdateVersions65To68Test, Step65RegistersTheReportKindTableAndCategory)
{
    RunStep(&UpdateVersion65);
    EXPECT_EQ(storedVersion(), QStringLiteral("65"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', description, filtered) from doc_types where doc_type = 'RESTREP'")),
              QStringLiteral("Отчет регистратора с информацией о начисленных ценных бумагах|1"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', counter_value, system, caption, period) from s_counters where "
                                  "counter_id = 'RESTREP_NUM'")),
              QStringLiteral("0|N|Нумератор отчета регистратора о начисленных цб|3"));
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_type2status where doc_type = 'RESTREP' order by 1")),
              QStringLiteral("PRCSD,RCVD"));
    EXPECT_TRUE(hasColumn(QStringLiteral("restr_reports"), QStringLiteral("issuer_name")));
    EXPECT_EQ(columnLength("ol_tempdbf", "ownerid"), 20);

    // The id is looked up by caption because it is assigned in the database; the queries below
    // take it from here.
    const QString category = text(QString::fromUtf8(kRestrCategory));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', sort_order, doc_type) from doc_categories where doc_category_id = %1")
                       .arg(category)),
              QStringLiteral("50|RESTREP"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, column_name, sort_column) from doc_list_columns where "
                                    "doc_category_id = %1 order by orderby, field_name")
                         .arg(category)),
              QStringLiteral("doc_num|Номер документа|doc_num,doc_date|Дата документа|doc_date,"
                             "doc_status_desc|Состояние документа|ds.description,"
                             "issuer_name|Наименование эмитента|issuer_name"));
    EXPECT_EQ(Column(QStringLiteral("select filter_mnemonic from doc_filters where doc_category = %1 order by 1").arg(category)),
              QStringLiteral("Date,Status"));
    // The list query runs on the new table.
    Exec(text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(category)));
    // The parent list has to admit the new kind too, otherwise the reports would show in their own
    // category but not under "Корпоративные действия".
    EXPECT_TRUE(text(QStringLiteral("select c.sql_str from doc_categories c join doc_categories p on p.doc_category_id = "
                                    "c.parent_category_id where c.caption = 'Корпоративные действия' and p.caption = "
                                    "'Документооборот с КВБ'"))
                    .contains(QStringLiteral("d1.doc_type in ('NPTI', 'OLADVICE', 'CORPACT', 'OWNREQ', 'OWNERNOT', 'DIRECT', "
                                             "'RESTREP')")));
}

// Follows the counter date through the chain. Step 65 stores the full moment 2026-03-05 14:35:12,
// and by version 68 the time of day has been cut to 00:00:00 while the day is kept. The row counts
// show that the later steps do not add the report's rows a second time.
TEST_F(UpdateVersions65To68Test, StepsRunInARowLeaveOneOfEachRowAndADayOnlyCounterDate)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 35, 12)));
    ScopedClock scoped(clock);
    RunStep(&UpdateVersion65);
    EXPECT_EQ(text(QStringLiteral("select to_char(counter_date, 'YYYY-MM-DD HH24:MI:SS') from s_counters where counter_id = "
                                  "'RESTREP_NUM'")),
              QStringLiteral("2026-03-05 14:35:12"));
    // Both day and time move on, so a step that wrote the current date instead of trimming the
    // stored one would leave 2026-03-06 and be noticed.
    clock.set(QDateTime(QDate(2026, 3, 6), QTime(9, 1, 2)));
    RunStep(&UpdateVersion66);
    RunStep(&UpdateVersion67);
    RunStep(&UpdateVersion68);
    EXPECT_EQ(storedVersion(), QStringLiteral("68"));
    EXPECT_EQ(count(QStringLiteral("doc_types where doc_type = 'RESTREP'")), 1);
    EXPECT_EQ(count(QStringLiteral("s_counters where counter_id = 'RESTREP_NUM'")), 1);
    EXPECT_EQ(count(QStringLiteral("doc_type2status where doc_type = 'RESTREP'")), 2);
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = (%1)").arg(QString::fromUtf8(kRestrCategory))), 4);
    EXPECT_EQ(count(QStringLiteral("doc_categories where caption = 'Отчеты регистратора о начисленных ценных бумагах'")), 1);
    EXPECT_EQ(text(QStringLiteral("select to_char(counter_date, 'YYYY-MM-DD HH24:MI:SS') from s_counters where counter_id = "
                                  "'RESTREP_NUM'")),
              QStringLiteral("2026-03-05 00:00:00"));
}

// Repeats step 65 on a database that already has its rows. Equal dumps mean that it neither
// duplicates them nor fails on their keys.
TEST_F(UpdateVersions65To68Test, Step65RunsAgainWithTheSameRows)
{
    const char* const tables[] = {"doc_types", "s_counters", "doc_type2status", "doc_categories", "doc_list_columns",
                                  "doc_filters"};
    RunStep(&UpdateVersion65);
    const QString first = dump({tables[0], tables[1], tables[2], tables[3], tables[4], tables[5]});
    RunStep(&UpdateVersion65);
    EXPECT_EQ(dump({tables[0], tables[1], tables[2], tables[3], tables[4], tables[5]}), first);
}

// Covers both ways step 66 can write the setting: over an existing row, where 01.01.2000 becomes
// 15.07.2008, and as a new row once the old one is deleted.
TEST_F(UpdateVersions65To68Test, Step66SetsTheGost2001DateOverAnOldValue)
{
    RunStep(&UpdateVersion65);
    Exec(QStringLiteral("insert into control (systemid, varname, varvalue) values ('SYS', 'GOST2001_SKZI_DT', '01.01.2000')"));
    RunStep(&UpdateVersion66);
    EXPECT_EQ(storedVersion(), QStringLiteral("66"));
    EXPECT_EQ(text(QStringLiteral("select varvalue from control where varname = 'GOST2001_SKZI_DT'")),
              QStringLiteral("15.07.2008"));
    // With the row gone, the second run has to insert it, and now systemid and description are
    // checked as well because they come from the step.
    Exec(QStringLiteral("delete from control where varname = 'GOST2001_SKZI_DT'"));
    RunStep(&UpdateVersion66);
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', systemid, varvalue, description) from control where varname = "
                                  "'GOST2001_SKZI_DT'")),
              QStringLiteral("SYS|15.07.2008|Дата начала использования при шифровании ключей ГОСТ 2001"));
}

// Step 65 creates the key as fk_restr_reports, while step 67 looks for the name
// restr_reports$fk_restr_reports. Not finding it is no error: the step writes a line to the
// protocol, leaves the table alone and still moves the version to 67.
TEST_F(UpdateVersions65To68Test, Step67HasNoKeyToSwitchOnAndSaysSo)
{
    RunStep(&UpdateVersion65);
    const QString before = dump({"restr_reports"});
    RunStep(&UpdateVersion67);
    EXPECT_EQ(storedVersion(), QStringLiteral("67"));
    // contains on a string list compares whole entries, so the message must match to the last
    // character; on failure the full protocol is printed.
    EXPECT_TRUE(protocol.contains(QStringLiteral("Внешний ключ restr_reports$fk_restr_reports не найден: ключ "
                                                 "fk_restr_reports действует с момента создания, включать нечего.")))
        << protocol.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dump({"restr_reports"}), before);
}

// The other branch of step 67: the key exists under the name it looks for but has not been checked
// against the rows.
TEST_F(UpdateVersions65To68Test, Step67ValidatesAConvertedKeyThatWasNotChecked)
{
    RunStep(&UpdateVersion65);
    Exec(QStringLiteral("alter table restr_reports drop constraint fk_restr_reports"));
    // NOT VALID makes PostgreSQL enforce the key for new rows while skipping the existing ones,
    // which leaves convalidated false until the constraint is validated.
    Exec(QStringLiteral("alter table restr_reports add constraint restr_reports$fk_restr_reports foreign key (doc_id) "
                        "references documents not valid"));
    RunStep(&UpdateVersion67);
    EXPECT_EQ(text(QStringLiteral("select convalidated from pg_constraint where conname = 'restr_reports$fk_restr_reports'")),
              QStringLiteral("true"));
}

} // namespace
