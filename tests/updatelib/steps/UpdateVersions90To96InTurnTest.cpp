// Versions 90 to 96 run one after another, twice, on the chain at 89. A
// second run leaves the rows the steps register as they were.
#include "ChainStepTest.h"

#include "updatelib/UpdateContext.h"

#include <QRegularExpression>

// Runs the steps from 90 to 96 as a real update would, one after another on the same database, and
// looks at what only shows when they are combined. One test runs the whole series twice and
// compares a dump of the registered rows. Two others put data between the steps, or run the SQL
// texts that the steps have stored. The last makes one step fail and checks that the work of the
// earlier ones stays. The order of the steps matters throughout, since later ones change what
// earlier ones wrote.
extern "C" void UpdateVersion90();
extern "C" void UpdateVersion91();
extern "C" void UpdateVersion92();
extern "C" void UpdateVersion93();
extern "C" void UpdateVersion94();
extern "C" void UpdateVersion95();
extern "C" void UpdateVersion96();

namespace {

class StepsInTurnTest : public ChainStepTest<89>
{
protected:
    // The rows the steps register. The field checks are left out: a second
    // run of version 90 copies those of order 40's format 2 again as version 95
    // left them, without the withdrawn request kind 7.
    QString registrations() const
    {
        // A table that a step newly registers rows in belongs in this list; otherwise a second run
        // could change it unnoticed.
        return dump({"order_views", "rpt_rel_od", "doc_versions", "SQL_descriptors", "SQLs", "xml_templates", "order_descriptors",
                     "order_codes", "partad_dicts", "compare_field", "display_values", "rc_status",
                     "rc_credi_deal_type", "o_dest_types", "range_bank_cur", "doc_categories", "doc_list_columns",
                     "terminal_reports", "o93_change_params", "dtc_desc", "doc_type_categories", "xml_schemas", "s_counters"});
    }
};

// The first run sets the reference, the second must reproduce it. The registrar's via_ta flag is
// the exception that is meant to differ between the runs.
TEST_F(StepsInTurnTest, StepsRunInTurnAndAgainWithoutChange)
{
    // A registrar of the test's own, so that the flag can be followed through both runs whatever
    // persons the chain holds.
    Exec(QStringLiteral("insert into persons (person_code, is_registrator, name) values ('REG_TA', 'Y', 'r')"));
    // The position in the array gives the version, 90 + i, which the failure message relies on.
    // Keep the array in order and without gaps.
    void (*const steps[])() = {&UpdateVersion90, &UpdateVersion91, &UpdateVersion92, &UpdateVersion93,
                               &UpdateVersion94, &UpdateVersion95, &UpdateVersion96};
    QString first;
    for (int run = 0; run < 2; ++run) {
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(failureOf(steps[i]), QStringLiteral("<no failure>")) << "run " << run << ", step " << 90 + i;
        EXPECT_EQ(storedVersion(), QStringLiteral("96"));
        if (run == 0) {
            // In the first run version 90 sets the flag to Y and 91 takes it back to N.
            EXPECT_EQ(text(QStringLiteral("select via_ta from persons where person_code = 'REG_TA'")), QStringLiteral("N"))
                << "version 91 resets what 90 set";
            // Checked after the first run already; the dump compared later holds this table too
            // and so covers the second.
            EXPECT_EQ(count(QStringLiteral("terminal_reports where report_form = 'AS093'")), 1);
            first = registrations();
        }
    }
    EXPECT_EQ(registrations(), first);
    // In the second run 90 sets Y again, but 91 has done its reset for this database and leaves
    // the flag, so Y remains.
    EXPECT_EQ(text(QStringLiteral("select via_ta from persons where person_code = 'REG_TA'")), QStringLiteral("Y"))
        << "the registrars are reset once per database";
    // Ten kinds and six destinations are the sizes of the fixed lists, which are rebuilt and not
    // added to.
    EXPECT_EQ(count(QStringLiteral("range_bank_kinds")), 10);
    EXPECT_EQ(count(QStringLiteral("o_dest_types")), 6);
    // Version 94 clears this table name, and it must still be null when the series has run twice.
    // "<null>" is how the helper writes an SQL null.
    EXPECT_EQ(text(QStringLiteral("select body_table from order_descriptors where order_desc_id = 312")), QStringLiteral("<null>"));
}

// Version 96 is left out of the first loop: the test has to place its list columns before that
// step sees them.
TEST_F(StepsInTurnTest, DealsWithoutATypeBecomeSettlementRepoAndOnlyTheOldCaptionIsRenamed)
{
    for (void (*step)() : {&UpdateVersion90, &UpdateVersion91, &UpdateVersion92, &UpdateVersion93, &UpdateVersion94,
                           &UpdateVersion95})
        RunStep(step);
    // In this mode PostgreSQL does not fire ordinary triggers, foreign key checks among them, so
    // deals can be inserted without their documents. The setting holds for the session and is put
    // back before the step runs.
    Exec(QStringLiteral("set session_replication_role = replica"));
    Exec(QStringLiteral("insert into rc_credi_deal (doc_id, reference, credi_deal_type) values (1, 'A', null), (2, 'B', 'BESP')"));
    Exec(QStringLiteral("set session_replication_role = origin"));
    // Version 93 is run again now that there are deals: the one without a type becomes RATED and
    // the one with BESP keeps it.
    RunStep(&UpdateVersion93);
    EXPECT_EQ(Column(QStringLiteral("select credi_deal_type from rc_credi_deal order by doc_id")), QStringLiteral("RATED,BESP"));

    const int root = Scalar(QStringLiteral("select doc_category_id from doc_categories where caption = 'Документооборот с КВБ' "
                                           "and parent_category_id is null"))
                         .toInt();
    // Stops the test here, as the categories below would otherwise hang on a parent that does not
    // exist.
    ASSERT_GT(root, 0);
    // A category that is not found gives a text that is no number, so toInt() returns 0 and the
    // row is created below. The test works whether or not the chain has made it.
    int other = text(QStringLiteral("select doc_category_id from doc_categories where caption = 'Прочие документы' and "
                                    "parent_category_id = %1")
                         .arg(root))
                    .toInt();
    if (other == 0)
        other = Scalar(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str) values (%1, "
                                      "'Прочие документы', ' ') returning doc_category_id")
                           .arg(root))
                    .toInt();
    // The same search one level down: this category lies under the one just found or made.
    int inbox = text(QStringLiteral("select doc_category_id from doc_categories where caption = 'Входящие' and "
                                    "parent_category_id = %1")
                         .arg(other))
                    .toInt();
    if (inbox == 0)
        inbox = Scalar(QStringLiteral("insert into doc_categories (parent_category_id, caption, sql_str) values (%1, "
                                      "'Входящие', ' ') returning doc_category_id")
                           .arg(other))
                    .toInt();
    // Removes the columns the chain may have, so that each category has just the one doc_num row
    // inserted next and the later reads are unambiguous.
    Exec(QStringLiteral("delete from doc_list_columns where doc_category_id in (%1, %2) and field_name = 'doc_num'").arg(other).arg(inbox));
    // One caption is the old text that version 96 replaces, the other is a different text on the
    // same field, which must survive.
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name, column_name) values (%1, 'doc_num', "
                        "'Вх. рег. №'), (%2, 'doc_num', 'Номер')")
             .arg(other)
             .arg(inbox));
    RunStep(&UpdateVersion96);
    EXPECT_EQ(text(QStringLiteral("select column_name from doc_list_columns where doc_category_id = %1 and field_name = 'doc_num'")
                       .arg(other)),
              QString::fromUtf8("Рег. №"));
    // The step goes by the caption and not by the field name alone, so this one is untouched.
    EXPECT_EQ(text(QStringLiteral("select column_name from doc_list_columns where doc_category_id = %1 and field_name = 'doc_num'")
                       .arg(inbox)),
              QString::fromUtf8("Номер"));
}

// Fills the place-holders of a stored text in turn, as the workstation does.
QString filled(QString sql, const QStringList& values)
{
    // Values are used from left to right, one place-holder each. If there are more values than
    // place-holders the rest are ignored; if there are fewer, place-holders stay in the text.
    for (const QString& value : values) {
        // The search starts at the beginning each time, so a value that itself contains %s or %d
        // would be taken for the next place-holder.
        const int at = sql.indexOf(QRegularExpression(QStringLiteral("%[sd]")));
        if (at >= 0)
            sql.replace(at, 2, value);
    }
    return sql;
}

// Checks stored texts by running them, because a wrong column name in them would not show when the
// steps merely save them.
TEST_F(StepsInTurnTest, TheTextsOfOrder93RunOnItsTables)
{
    for (void (*step)() : {&UpdateVersion90, &UpdateVersion91, &UpdateVersion92, &UpdateVersion93, &UpdateVersion94,
                           &UpdateVersion95, &UpdateVersion96})
        RunStep(step);
    // The order has no row in documents, so the foreign key checks are switched off while it is
    // inserted.
    Exec(QStringLiteral("set session_replication_role = replica"));
    Exec(QStringLiteral("insert into orders (doc_id, order_desc_id, deposit_c) values (9301, 348, 'DEP')"));
    Exec(QStringLiteral("insert into order93 (doc_id, depo_acc_c, deponent_c, section_co) values (9301, 'ACC', 'DEPON', 'S1')"));
    // The one changed parameter of the order; it shows up as code and value in the XML texts and
    // under its caption in the reports.
    Exec(QStringLiteral("insert into order_sec (doc_id, field_code, field_value) values (9301, 'PERSON_NAME_ADD', 'ООО')"));
    Exec(QStringLiteral("set session_replication_role = origin"));
    struct Case {
        const char* id;
        QStringList values;
        const char* expected;
    };
    // The values stand in the order of the place-holders: a report takes name and position of the
    // signatory before the document number. The second formats differ from the first by the
    // section, S1.
    const Case cases[] = {
        {"XML93_v1", {QStringLiteral("9301")}, "9301|DEP|DEPON|ACC|PERSON_NAME_ADD|ООО"},
        {"XML93_v2", {QStringLiteral("9301")}, "9301|DEP|DEPON|ACC|S1|PERSON_NAME_ADD|ООО"},
        {"report93_1", {QStringLiteral("Иванов"), QStringLiteral("директор"), QStringLiteral("9301")},
         "Изменение параметров счета депо|Иванов|директор|Дополнение к наименованию|ООО|ACC"},
        {"report93_2", {QStringLiteral("Иванов"), QStringLiteral("директор"), QStringLiteral("9301")},
         "Изменение параметров счета депо|Иванов|директор|Дополнение к наименованию|ООО|ACC|S1"},
    };
    for (const Case& c : cases) {
        const QString sql = filled(text(QStringLiteral("select sql_str from sqls where sql_id = '%1'").arg(QLatin1String(c.id))),
                                   c.values);
        const bool report = QLatin1String(c.id).startsWith(QLatin1String("report"));
        const QString columns = report ? QStringLiteral("operat_n, sign_fio, sign_pos, name_param, field_value, depo_acc_c")
                                       : QStringLiteral("id, deposit_c, deponent_c, depo_acc_c");
        // The stored text becomes a subquery and the listed columns are joined into one string.
        // For XML93_v2 the section comes before field code and value; for report93_2 it is added
        // at the end. The three parts are filled in by one call, so any percent sign within the
        // stored text is left alone.
        QString select = QStringLiteral("select concat_ws('|', %1%2) from (%3) t")
                             .arg(columns,
                                  report ? (QLatin1String(c.id) == QLatin1String("report93_2") ? QStringLiteral(", section_co") : QString())
                                         : (QLatin1String(c.id) == QLatin1String("XML93_v2") ? QStringLiteral(", section_co, field_code, field_value")
                                                                                     : QStringLiteral(", field_code, field_value")),
                                  sql);
        EXPECT_EQ(text(select), QString::fromUtf8(c.expected)) << c.id;
    }
    // The copy text names the table twice, first with the new document and then with the one to
    // copy from.
    const QString copy = filled(text(QStringLiteral("select sql_str from sqls where sql_id = 'copy93_2'")),
                                {QStringLiteral("order93"), QStringLiteral("9302"), QStringLiteral("order93"), QStringLiteral("9301")});
    // Document 9302 exists nowhere else, so the copy too needs the foreign key checks off.
    Exec(QStringLiteral("set session_replication_role = replica"));
    Exec(copy);
    Exec(QStringLiteral("set session_replication_role = origin"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', depo_acc_c, deponent_c, section_co) from order93 where doc_id = 9302")),
              QStringLiteral("ACC|DEPON|S1"));
}

// Stops after version 92 and makes the next step fail late, when it has already written most of
// its rows.
TEST_F(StepsInTurnTest, AFailingStepRollsBackItselfOnly)
{
    for (void (*step)() : {&UpdateVersion90, &UpdateVersion91, &UpdateVersion92})
        RunStep(step);
    // A deal type the step cannot write makes version 93 fail at its end.
    Exec(QStringLiteral("create table rc_credi_deal_type (code varchar(5) not null primary key, name varchar(255) not null "
                        "check (name <> 'Расчетное РЕПО'))"));
    // Taken after the blocking table is made, directly before the failing step, so any difference
    // comes from that step.
    const QString before = dump({"order_descriptors", "order_codes", "doc_types"});
    EXPECT_NE(failureOf(&UpdateVersion93), QStringLiteral("<no failure>"));
    // The version number must be undone with the rest; otherwise a later update would skip the
    // failed step.
    EXPECT_EQ(storedVersion(), QStringLiteral("92"));
    EXPECT_EQ(dump({"order_descriptors", "order_codes", "doc_types"}), before);
    // The table of deals that version 93 creates is gone as well, since PostgreSQL rolls back
    // table changes together with the rows.
    EXPECT_FALSE(hasColumn(QStringLiteral("rc_credi_deal"), QStringLiteral("doc_id")));
    EXPECT_EQ(count(QStringLiteral("order_descriptors where order_desc_id = 321")), 1) << "version 91 stays";
}

} // namespace
