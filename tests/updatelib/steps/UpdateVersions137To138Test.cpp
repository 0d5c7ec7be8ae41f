// Versions 137 and 138: reports moved to common print forms, the fraction of a
// security, the repository's format 4.1, the terminal reports of the
// obligation orders and the processing notifications.
#include "Steps137To148Fixture.h"

#include "documents/iso/ISONotificationManager.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/DescriptorLinkRows.h"

#include <QStringList>

// Runs the upgrade steps of versions 137 and 138 against a PostgreSQL test database and checks
// what they leave behind. A typical test seeds rows with Exec, runs a step through RunStep, then
// reads the catalogue and data tables back as joined text, counts or column checks. Several tests
// run the same step twice, because a step has to accept its own result without adding or changing
// rows. One test expects a step to fail and checks that the data and the stored version are as
// before, and two exercise the print form helpers directly through a small local step.
extern "C" void UpdateVersion137();
extern "C" void UpdateVersion138();
extern "C" void UpdateVersion138_1();
extern "C" void UpdateVersion138_2();
extern "C" void UpdateVersion138_3();
extern "C" void UpdateVersion138_4();
extern "C" void UpdateVersion138_5();

namespace {

using UpdateVersion138Test = Steps137To148Test;

TEST_F(UpdateVersion138Test, AZeroDenominatorBecomesNullAndThePositiveCheckGuardsTheRest)
{
    // A database where the column came before its check (an earlier build).
    Exec(QStringLiteral("alter table securities add column denominator bigint"));
    // The three rows cover each accepted input: zero, a positive value and null. Only the zero may
    // change, since null already satisfies a check constraint in SQL.
    Exec(QStringLiteral("insert into securities (security_c, isactive, denominator) values ('ZERO', 'Y', 0), ('HALF', 'Y', 2), "
                        "('NONE', 'Y', null)"));
    RunStep(&UpdateVersion138);
    // Concatenating a null would make the whole string null, so coalesce spells it out. ZERO goes
    // from 0 to null, while HALF keeps its 2.
    EXPECT_EQ(Column(QStringLiteral("select security_c || ':' || coalesce(denominator::text, 'null') from securities where "
                                    "security_c in ('ZERO', 'HALF', 'NONE') order by 1")),
              QStringLiteral("HALF:2,NONE:null,ZERO:null"));
    EXPECT_EQ(count(QStringLiteral("information_schema.check_constraints where constraint_schema = current_schema() and "
                                   "constraint_name = 'check_securities_denominator_positive'")),
              1);
    EXPECT_TRUE(hasColumn(QStringLiteral("securities"), QStringLiteral("integer_part_fi_kvb_code")));
    // The first 29 columns of the view are skipped, so this pins both the added columns and their
    // order at the end. PostgreSQL lets a view be replaced in place only when new columns follow
    // the existing ones.
    EXPECT_EQ(Column(QStringLiteral("select column_name from information_schema.columns where table_schema = current_schema() "
                                    "and table_name = 'v_securities' and ordinal_position > 29 order by ordinal_position")),
              QStringLiteral("integer_part_fi_kvb_code,denominator"));
    // Finding the constraint by name does not show that it is enforced, so a write of zero has to
    // be refused by the server itself.
    EXPECT_EQ(serverError(QStringLiteral("update securities set denominator = 0 where security_c = 'HALF'")),
              QStringLiteral("new row for relation \"securities\" violates check constraint "
                             "\"check_securities_denominator_positive\""));
    // A second run changes nothing.
    const QString before = dump({"securities"});
    RunStep(&UpdateVersion138);
    EXPECT_EQ(dump({"securities"}), before);
}

TEST_F(UpdateVersion138Test, ANegativeDenominatorFailsTheStepAndItsWorkRollsBack)
{
    Exec(QStringLiteral("alter table securities add column denominator bigint"));
    // The negative value makes the check impossible to add. The zero row is the witness for the
    // rollback: the step turns zeros into null, so a 0 found afterwards shows that this change was
    // not kept.
    Exec(QStringLiteral("insert into securities (security_c, isactive, denominator) values ('NEG', 'Y', -4), ('ZERO', 'Y', 0)"));
    const QString versionBefore = storedVersion();
    const QString failure = failureOf(&UpdateVersion138);
    EXPECT_TRUE(failure.contains(QStringLiteral("check_securities_denominator_positive"))) << failure.toStdString();
    EXPECT_EQ(storedVersion(), versionBefore);
    EXPECT_EQ(Column(QStringLiteral("select security_c || ':' || denominator from securities where security_c in ('NEG', 'ZERO') "
                                    "order by 1")),
              QStringLiteral("NEG:-4,ZERO:0"));
    EXPECT_FALSE(hasColumn(QStringLiteral("securities"), QStringLiteral("integer_part_fi_kvb_code")));
}

// Takes no arguments so that RunStep can call it like a real step. The template and the SQL text
// are catalogued before MovePrintForm refers to them by name, and the version is the number 3 in
// one call and the text "3" in the other, so the two must be changed together. For descriptor 199
// the move replaces form 147 with form 150.
void moveOrder93Print()
{
    CatalogXmlTemplate(QStringLiteral("MF093_print_1"), 3);
    CatalogSqlText(QStringLiteral("report93_3"));
    MovePrintForm(199, 150, QStringLiteral("report93_3"), QStringLiteral("MF093_print_1"), QStringLiteral("3"), 147);
}

TEST_F(UpdateVersion138Test, APrintFormMoveRunTwiceLeavesOneLinkPerFormAndThePrintStatement)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (199, '93', 'Y') "
                        "on conflict do nothing"));
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (147), (150) on conflict do nothing"));
    // Existing links are cleared so that the old form 147 is the only one the first move finds.
    Exec(QStringLiteral("delete from rpt_rel_od where order_desc_id = 199"));
    Exec(QStringLiteral("insert into rpt_rel_od (order_desc_id, print_form_id, isactive) values (199, 147, 'Y')"));
    Exec(QStringLiteral("delete from SQL_descriptors where order_desc_id = 199"));
    RunStep(&moveOrder93Print);
    RunStep(&moveOrder93Print);
    // The old link is kept but switched off, and the second run adds no further row for either
    // form.
    EXPECT_EQ(Column(QStringLiteral("select print_form_id || ':' || isactive from rpt_rel_od where order_desc_id = 199 "
                                    "order by 1")),
              QStringLiteral("147:N,150:Y"));
    // A single row with number 0 shows that the repeated move reused the statement link instead of
    // taking the next number.
    EXPECT_EQ(Column(QStringLiteral("select SQL_TYPE || ':' || NUM || ':' || SQL_ID from SQL_descriptors where order_desc_id = 199")),
              QStringLiteral("X_P:0:report93_3"));
    EXPECT_EQ(text(QStringLiteral("select t.xml_template_name || ':' || t.xml_version from order_descriptors d join xml_templates t "
                                  "on t.xml_template_id = d.xml_print_template_id where d.order_desc_id = 199")),
              QStringLiteral("MF093_print_1:3"));
}

TEST_F(UpdateVersion138Test, AStatementLinkedForAnotherPurposeBecomesThePrintStatement)
{
    Exec(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (199, '93', 'Y') "
                        "on conflict do nothing"));
    Exec(QStringLiteral("insert into rpt_templates (print_form_id) values (147), (150) on conflict do nothing"));
    Exec(QStringLiteral("delete from SQL_descriptors where order_desc_id = 199"));
    // Number 0 is held by another print statement, and report93_3 is already linked under the type
    // RPT with number 1. The move must therefore convert that row rather than insert a second one
    // for the same statement.
    Exec(QStringLiteral("insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (199, 'report93_2', 'X_P', 0), "
                        "(199, 'report93_3', 'RPT', 1)"));
    RunStep(&moveOrder93Print);
    // Only the type of report93_3 changes: RPT:1 becomes X_P:1, and report93_2 stays at X_P:0.
    EXPECT_EQ(sortedColumn(QStringLiteral("select SQL_TYPE || ':' || NUM || ':' || SQL_ID from SQL_descriptors where order_desc_id = 199")),
              QStringLiteral("X_P:0:report93_2,X_P:1:report93_3"));
}

TEST_F(UpdateVersion138Test, TheTerminalReportsOfObligationOrdersAreAddedOnce)
{
    Exec(QStringLiteral("delete from terminal_reports where report_form = 'MS018'"));
    // One of the four expected order types is present beforehand, so even the first run has to add
    // the other three without duplicating 18/5.
    Exec(QStringLiteral("insert into terminal_reports (order_type_id, report_form) values ('18/5', 'MS018')"));
    RunStep(&UpdateVersion138_2);
    RunStep(&UpdateVersion138_2);
    EXPECT_EQ(storedVersion(), QStringLiteral("138.2"));
    EXPECT_EQ(Column(QStringLiteral("select order_type_id from terminal_reports where report_form = 'MS018' order by 1")),
              QStringLiteral("18/4,18/5,18/54,18/Z"));
}

TEST_F(UpdateVersion138Test, StepsOfOnlyTheirStampStoreTheirVersion)
{
    // The version is streamed into the assertion, so a failure names the step in the table that
    // caused it.
    const struct
    {
        void (*step)();
        const char* version;
    } cases[] = {{&UpdateVersion137, "137"}, {&UpdateVersion138_1, "138.1"}, {&UpdateVersion138_3, "138.3"}};
    for (const auto& c : cases) {
        RunStep(c.step);
        EXPECT_EQ(storedVersion(), QLatin1String(c.version)) << c.version;
    }
}

TEST_F(UpdateVersion138Test, Step138_4TakesThePagesOfTheIsoOrderTypesOnly)
{
    QStringList orders, transit;
    // Document type 1 goes to the orders and every other type to transit, so the two lists do not
    // share a notification type.
    for (const IISONotificationType* type : TISONotificationManager::GetInstance().GetTypes())
        (type->GetDocumentType() == 1 ? orders : transit) << QString::number(type->GetDescriptor());
    // An empty list would produce "in ()", which PostgreSQL rejects as a syntax error. The transit
    // list may be empty, so it falls back to -1 to keep its query valid.
    ASSERT_FALSE(orders.isEmpty());
    const QString orderPages = QStringLiteral("order_views where order_desc_id in (%1)").arg(orders.join(QLatin1Char(',')));
    const QString transitPages =
        QStringLiteral("order_views where order_desc_id in (%1)").arg(transit.isEmpty() ? QStringLiteral("-1") : transit.join(QLatin1Char(',')));
    // There must be pages to remove, otherwise the zero count after the step would prove nothing.
    ASSERT_GT(count(orderPages), 0);
    const int transitBefore = count(transitPages);
    RunStep(&UpdateVersion138_4);
    EXPECT_EQ(storedVersion(), QStringLiteral("138.4"));
    EXPECT_EQ(count(orderPages), 0);
    EXPECT_EQ(count(transitPages), transitBefore);
}

TEST_F(UpdateVersion138Test, Step138EmptiesTheRepositoryDictionariesAndRegistersFormat41)
{
    // Seeds a row so that the empty table below is the work of the step.
    Exec(QStringLiteral("insert into rpz2_dicts (code, sourse, dict_name) values ('A', 'B', 'C')"));
    RunStep(&UpdateVersion138);
    EXPECT_EQ(storedVersion(), QStringLiteral("138"));
    EXPECT_EQ(count(QStringLiteral("rpz2_dicts")), 0);
    // The fraction's denominator comes with its check.
    EXPECT_EQ(serverError(QStringLiteral("insert into securities (security_c, isactive, denominator) values ('NEG', 'Y', -1)")),
              QStringLiteral("new row for relation \"securities\" violates check constraint "
                             "\"check_securities_denominator_positive\""));
    // Schema 39 stays in the table but is inactive, and 40 is the active one.
    EXPECT_EQ(Column(QStringLiteral("select xml_schema_id || ':' || isactive from xml_schemas where xml_schema_id in (39, 40) "
                                    "order by 1")),
              QStringLiteral("39:N,40:Y"));
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || order_type_id from order_descriptors where order_desc_id in "
                                    "(221, 238, 239) order by 1")),
              QStringLiteral("221:CM015,238:CM016,239:CM017"));
    EXPECT_EQ(text(QStringLiteral("select caption from s_counters where counter_id = 'o07_pay_req_id'")),
              QStringLiteral("ID для реквизитов 07 распоряжения"));
    // Run again over its own result: one link per descriptor and print form.
    RunStep(&UpdateVersion138);
    // The grouped query returns only pairs of descriptor and form that occur more than once, so a
    // count of 0 means that no link was doubled.
    EXPECT_EQ(count(QStringLiteral("(select order_desc_id, print_form_id from rpt_rel_od group by 1, 2 having count(*) > 1) d")),
              0);
}

TEST_F(UpdateVersion138Test, Step138_5AddsTheProcessingNotificationsTableOnce)
{
    RunStep(&UpdateVersion138_5);
    RunStep(&UpdateVersion138_5);
    EXPECT_EQ(storedVersion(), QStringLiteral("138.5"));
    // One column is probed in each of three tables, so the step is checked beyond the
    // notifications table alone.
    EXPECT_TRUE(hasColumn(QStringLiteral("iso_processing_notifications"), QStringLiteral("related_doc_num")));
    EXPECT_TRUE(hasColumn(QStringLiteral("iso_trzt_corp_action_instructions"), QStringLiteral("acquirable_security")));
    EXPECT_TRUE(hasColumn(QStringLiteral("corp_action_notifications"), QStringLiteral("related_reference")));
}

} // namespace
