// Versions 97 to 100: the owner-list advice's longer columns, the views for
// outside readers, the statuses of owner-list reconciliation, the provision of
// the owner-list rests, the corporate actions' deadline state and the
// execution dates of orders.
#include "ChainStepTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

// Tests the last steps of the series by placing rows as the earlier version kept them, running one
// step and reading tables and views back. Two helper functions supply the common rows, an order
// with its history and a set of corporate actions with advices and rests. Rows that a step
// converts must be inserted before it runs; rows that use its new columns can only be inserted
// after it. Most of the work goes to version 100, which moves the provision to the rests, derives
// accounts and states, and must undo everything when it fails.
extern "C" void UpdateVersion97();
extern "C" void UpdateVersion98();
extern "C" void UpdateVersion99();
extern "C" void UpdateVersion100();

namespace {

using UpdateVersion97Test = ChainStepTest<96>;
using UpdateVersion98Test = ChainStepTest<97>;
using UpdateVersion99Test = ChainStepTest<96>;
using UpdateVersion100Test = ChainStepTest<99>;

// The step may widen a column but never narrow it, as narrowing would cut values or fail.
TEST_F(UpdateVersion97Test, AdviceColumnsGrowAndAWiderOneKeepsItsWidthAndValues)
{
    // Makes this column wider than the step would, standing for a database that was changed by
    // hand.
    Exec(QStringLiteral("alter table ol_advice alter column c_t_name type varchar(300)"));
    Exec(QStringLiteral("insert into doc_types (doc_type, description) values ('ADVICE', 'Уведомление') on conflict do nothing"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9701, 'ADVICE')"));
    // Both values have a known length in characters, and the second fills its column to the last
    // place, so any narrowing would show.
    Exec(QStringLiteral("insert into ol_advice (doc_id, add_info, c_t_name) values (9701, repeat('и', 232), repeat('к', 300))"));
    RunStep(&UpdateVersion97);
    EXPECT_EQ(storedVersion(), QStringLiteral("97"));
    struct Case {
        const char* column;
        int length;
    };
    // Three columns get the step's own widths; c_t_name keeps its 300.
    const Case cases[] = {{"r_d_code", 12}, {"c_t_code", 12}, {"c_t_name", 300}, {"add_info", 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(QStringLiteral("select character_maximum_length from information_schema.columns where table_schema = "
                                        "current_schema() and table_name = 'ol_advice' and column_name = '%1'")
                             .arg(QLatin1String(c.column)))
                      .toInt(),
                  c.length)
            << c.column;
    // Neither value was shortened when the column types changed.
    EXPECT_EQ(text(QStringLiteral("select length(add_info) || '/' || length(c_t_name) from ol_advice where doc_id = 9701")),
              QStringLiteral("232/300"));
    // A second run finds the widths in place and must leave the rows alone.
    const QString before = dump({"ol_advice"});
    RunStep(&UpdateVersion97);
    EXPECT_EQ(dump({"ol_advice"}), before);
}

// The database stands at 96 here, not 98: the step needs nothing from 97 and 98 and just writes
// its number.
TEST_F(UpdateVersion99Test, OnlyStampsItsVersion)
{
    RunStep(&UpdateVersion99);
    EXPECT_EQ(storedVersion(), QStringLiteral("99"));
}

// One order with its status history: a status change, a keep-status change and
// an agreement.
void addOrderWithHistory(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The statements run in this order because later rows use the codes and numbers of earlier
    // ones. The separate update of AGREED is needed since the insert leaves an existing
    // description as it is. Of the four log rows, the one with event OTHER carries valid statuses
    // but must not reach the history. A failed statement is reported with its text and the rest
    // still run.
    for (const char* sql : {
             "insert into doc_status (doc_status, description) values ('S_FROM', 'Из'), ('S_TO', 'В'), ('AGREED', "
             "'Согласовано') on conflict do nothing",
             "update doc_status set description = 'Согласовано' where doc_status = 'AGREED'",
             "insert into doc_keep_status (keep_status, description) values ('K_FROM', 'Хранение из'), ('K_TO', 'Хранение в') "
             "on conflict do nothing",
             "insert into doc_types (doc_type, description) values ('ORDER', 'Поручение') on conflict do nothing",
             "insert into order_codes (order_type_id, order_name) values ('T98', 'Проверка') on conflict do nothing",
             "insert into order_descriptors (order_desc_id, order_type_id) values (9800, 'T98')",
             "insert into documents (doc_id, doc_num, doc_type, doc_status, keep_status) values (9801, 'N-1', 'ORDER', 'S_TO', "
             "'K_TO')",
             "insert into orders (doc_id, order_desc_id, reg_n) values (9801, 9800, 'R-1')",
             "insert into s_users (user_id, user_code, user_name) values (9802, 'tester', 'Тестер')",
             "insert into s_change_log (doc_id, user_id, event_id, p1, p2) values (9801, 9802, 'CHANGESTATUS', 'S_FROM', 'S_TO'), "
             "(9801, 9802, 'CHNGKEEPSTAT', 'K_FROM', 'K_TO'), (9801, 9802, 'AGREED', null, null), "
             "(9801, 9802, 'OTHER', 'S_FROM', 'S_TO')",
         })
        EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
}

TEST_F(UpdateVersion98Test, ViewsShowOrdersReportsAndStatusHistory)
{
    addOrderWithHistory(db());
    Exec(QStringLiteral("insert into doc_types (doc_type, description) values ('REPORT', 'Отчет') on conflict do nothing"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9803, 'REPORT')"));
    // Report 9804 deliberately has no row in documents, so that the view can be seen to leave it
    // out.
    Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, reference) values (9803, 3, 'GS062', 'REF'), "
                        "(9804, 4, 'GS062', 'ORPHAN')"));
    RunStep(&UpdateVersion98);
    EXPECT_EQ(storedVersion(), QStringLiteral("98"));
    // The order holds codes only; the view has to fetch each description, and it takes the status
    // and the keeping status from two different tables.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', doc_num, doc_type_desc, doc_status_desc, keep_status_desc, "
                                  "order_type_id, order_name, reg_n) from v_ui_orders where doc_id = 9801")),
              QStringLiteral("N-1|Поручение|В|Хранение в|T98|Проверка|R-1"));
    // Both reports are asked for and only the one with a document comes back.
    EXPECT_EQ(Column(QStringLiteral("select reference from v_ui_reports where doc_id in (9803, 9804)")), QStringLiteral("REF"));
    // Where the codes are looked up depends on the event. A status change uses doc_status, a
    // change of keeping uses doc_keep_status, and an agreement, which logs no codes, shows AGREED
    // as both the old and the new status.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', event_id, user_code, user_name, from_doc_status_code, "
                                    "from_doc_status_desc, to_doc_status_code, to_doc_status_desc) from v_ui_doc_status_history "
                                    "where doc_id = 9801 order by 1")),
              QStringLiteral("AGREED|tester|Тестер|AGREED|Согласовано|AGREED|Согласовано,"
                             "CHANGESTATUS|tester|Тестер|S_FROM|Из|S_TO|В,"
                             "CHNGKEEPSTAT|tester|Тестер|K_FROM|Хранение из|K_TO|Хранение в"));
    // Running the step again has to cope with views that exist. Three of the four log rows are
    // shown; a doubled join would raise the number.
    RunStep(&UpdateVersion98);
    EXPECT_EQ(count(QStringLiteral("v_ui_doc_status_history")), 3);
}

// --- version 100 -------------------------------------------------------------

// Corporate actions, advices and their rests as version 99 keeps them: the
// provision on the whole action or advice.
void addOwnerListRows(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Action 1 has the provision M and action 2 has none, and their rests mix accounts with and
    // without 'L' in second place. Rest 14 is a trap: ZL99 would be the largest own account, but
    // it is of type 2 and must not be chosen for a register list. The last register list belongs
    // to a document that is no corporate action.
    for (const char* sql : {
             "insert into doc_status (doc_status, description) values ('OLNEW', 'Новое'), ('NEW', 'Новый'), "
             "('OLPROGRESS', 'В работе'), ('OLFINISH', 'Завершено') on conflict do nothing",
             "insert into doc_types (doc_type, description) values ('CORPACT', 'КД'), ('ADVICE', 'Уведомление'), "
             "('REGLIST', 'Список'), ('REPORT', 'Отчет') on conflict do nothing",
             "insert into documents (doc_id, doc_type, doc_status) values (9101, 'CORPACT', 'OLNEW'), "
             "(9102, 'CORPACT', 'OLNEW'), (9103, 'ADVICE', 'NEW'), (9104, 'ADVICE', 'NEW'), (9105, 'REGLIST', 'NEW')",
             "insert into ol_corp_actions (doc_id, corp_action_id, reference, provision) values (9101, 1, 'CA-1', 'M'), "
             "(9102, 2, 'CA-2', null)",
             "insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_type, depo_acc_c) values "
             "(1, 11, '1', 'AL01'), (1, 12, '1', 'AB02'), (1, 13, '1', 'AL00'), (1, 14, '2', 'ZL99'), (2, 21, '1', 'XL03'), "
             "(2, 22, '1', 'XB04')",
             "insert into ol_advice (doc_id, provision) values (9103, 'O'), (9104, null)",
             "insert into ol_advice_rests (doc_id, ol_rest_id, depo_acc_c) values (9103, 31, 'AB01'), (9104, 41, 'AL01')",
             "insert into ol_register_list (doc_id, ol_register_id) values (9101, 51), (9102, 52), (9105, 53)",
         })
        EXPECT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << ": " << q.lastError().text().toStdString();
}

// Follows each seeded rest through the move and then checks that the old columns are gone.
TEST_F(UpdateVersion100Test, ProvisionMovesToTheRestsAndOnlyOwnAccountsKeepTheActions)
{
    addOwnerListRows(db());
    RunStep(&UpdateVersion100);
    EXPECT_EQ(storedVersion(), QStringLiteral("100"));
    struct Case {
        const char* rest;
        const char* provision;
    };
    // A rest whose account has 'L' as its second character takes its action's
    // provision ('N' when the action has none); any other rest gets 'N'.
    const Case actionRests[] = {{"11", "M"}, {"12", "N"}, {"13", "M"}, {"14", "M"}, {"21", "N"}, {"22", "N"}};
    // Rest 12 on AB02 gets N although its action has M. Rest 14 gets M, as its type plays no part
    // here. Rest 21 is on XL03 but its action has no provision, so it gets N.
    for (const Case& c : actionRests)
        EXPECT_EQ(text(QStringLiteral("select provision from ol_corp_action_rests where ol_carest_id = %1").arg(QLatin1String(c.rest))),
                  QLatin1String(c.provision))
            << "rest " << c.rest;
    // An advice's rests take the advice's provision, 'N' when it has none.
    const Case adviceRests[] = {{"31", "O"}, {"41", "N"}};
    // The account is not looked at for advices: rest 31 takes O although AB01 has no 'L' in second
    // place.
    for (const Case& c : adviceRests)
        EXPECT_EQ(text(QStringLiteral("select provision from ol_advice_rests where ol_rest_id = %1").arg(QLatin1String(c.rest))),
                  QLatin1String(c.provision))
            << "advice rest " << c.rest;
    // A register list takes the largest own account of its action's rests of
    // type 1, else the largest other one; a list of no action keeps none.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(depo_acc_c, 'NULL') from ol_register_list order by ol_register_id")),
              QStringLiteral("AL01,XL03,NULL"));
    // The old columns are dropped only after their values have been carried over to the rests.
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("provision")));
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_advice"), QStringLiteral("provision")));
}

// The presence of the new column decides whether the step carries values, and it decides so for
// actions and advices separately.
TEST_F(UpdateVersion100Test, RestsThatHaveTheirColumnAlreadyKeepTheOldValuesInPlace)
{
    addOwnerListRows(db());
    // Rests that got the column some other way: nothing is carried, so the old
    // column is not dropped and its values stay.
    Exec(QStringLiteral("alter table ol_corp_action_rests add provision varchar(1) null"));
    RunStep(&UpdateVersion100);
    // The old column is still there with its values, M for action 1 and none for action 2.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(provision, 'NULL') from ol_corp_actions order by corp_action_id")),
              QStringLiteral("M,NULL"));
    // The column added by hand stays empty: the step does not fill it halfway.
    EXPECT_EQ(count(QStringLiteral("ol_corp_action_rests where provision is not null")), 0);
    // The advice rests did not have the column, so for them the move went through and the old
    // column was dropped.
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_advice"), QStringLiteral("provision")));
}

// By the second run the old provision columns no longer exist, so the step must notice that and
// not read them.
TEST_F(UpdateVersion100Test, ASecondRunChangesNothing)
{
    addOwnerListRows(db());
    RunStep(&UpdateVersion100);
    // One list serves both dumps, so they cannot drift apart. It names the converted tables as
    // well as those the step registers rows in.
    const std::initializer_list<const char*> tables = {"ol_corp_action_rests", "ol_advice_rests", "ol_register_list",
                                                        "doc_status",           "doc_type2status", "section_types",
                                                        "order_checks",         "rpt_rel_od",      "SQL_descriptors",
                                                        "doc_list_columns",     "SQLs"};
    const QString before = dump(tables);
    RunStep(&UpdateVersion100);
    EXPECT_EQ(dump(tables), before);
}

TEST_F(UpdateVersion100Test, AFailureRollsBackThisStepOnly)
{
    addOwnerListRows(db());
    // A view of the old column keeps it from being dropped.
    Exec(QStringLiteral("create view v_keeps_provision as select provision from ol_corp_actions"));
    // PostgreSQL refuses to drop a column that a view depends on, so the step fails after it has
    // already added and filled the new one.
    EXPECT_NE(failureOf(&UpdateVersion100), QStringLiteral("<no failure>"));
    EXPECT_EQ(storedVersion(), QStringLiteral("99"));
    // The column added before the failure is gone again, so a later attempt finds the rests as
    // they were and can carry the values.
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_corp_action_rests"), QStringLiteral("provision")));
    // Rows registered by the step are undone together with the table changes.
    EXPECT_EQ(count(QStringLiteral("doc_status where doc_status in ('LISTMATCH', 'LISTMISMATCH')")), 0);
}

TEST_F(UpdateVersion100Test, ReconciliationStatusesBelongToReports)
{
    RunStep(&UpdateVersion100);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_status, description, filtered) from doc_status where doc_status "
                                    "in ('LISTMATCH', 'LISTMISMATCH') order by 1")),
              QStringLiteral("LISTMATCH|Сверено|1,LISTMISMATCH|Есть расхождения|1"));
    // A status has to be tied to a document type as well as described; these two are tied to
    // reports.
    EXPECT_EQ(Column(QStringLiteral("select doc_status from doc_type2status where doc_type = 'REPORT' and doc_status like 'LIST%' "
                                    "order by 1")),
              QStringLiteral("LISTMATCH,LISTMISMATCH"));
    // Two section types come with the step, and their full descriptions are compared because users
    // see them.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', section_type, description) from section_types where section_type in "
                                    "('RF', 'RS') order by 1")),
              QStringLiteral("RF|Блокировано для клиринга. FORTS,RS|Блокировано для клиринга. RTS STANDARD"));
}

TEST_F(UpdateVersion100Test, CorporateActionsShowTheirDeadlineState)
{
    // Supplies the statuses and the document type that the cases below use; its own actions are
    // not looked at.
    addOwnerListRows(db());
    RunStep(&UpdateVersion100);
    // Case 2 counts on 23:59:59 still lying ahead, and all the days are relative to today. In the
    // last two minutes before midnight both could change while the test runs.
    if (QTime::currentTime() > QTime(23, 58))
        GTEST_SKIP() << "the day ends during the test";
    // day is placed as it stands in "current_date + %3", so "-1" gives yesterday. The times lie at
    // the ends of the day, so the result does not depend on the hour.
    struct Case {
        int id;
        const char* status;
        const char* day;      // relative to today
        const char* time;     // ctfinish_da
        const char* expected;
    };
    const Case cases[] = {
        {1, "OLNEW", "1", "00:00:00", "OLNEW"},           // before the finish day: as stored
        {2, "OLNEW", "0", "23:59:59", "OLDELAY"},         // on the day before the time
        {3, "OLPROGRESS", "0", "00:00:00", "OLEXPIRE"},   // on the day after the time
        {4, "OLNEW", "-1", "23:59:59", "OLEXPIRE"},       // a later day
        {5, "OLFINISH", "-1", "00:00:00", "OLFINISH"},    // any other status as stored
    };
    // Numbers from 9201 and 201 upwards keep clear of the seeded documents and actions.
    for (const Case& c : cases) {
        Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status) values (%1, 'CORPACT', '%2')")
                 .arg(9200 + c.id)
                 .arg(QLatin1String(c.status)));
        Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, cfinish_dat, ctfinish_da) values "
                            "(%1, %2, current_date + %3, '%4')")
                 .arg(9200 + c.id)
                 .arg(200 + c.id)
                 .arg(QLatin1String(c.day), QLatin1String(c.time)));
    }
    // The state is read from q_corp_acts: documents still holds the status inserted above, which
    // is the expected value only in cases 1 and 5.
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select doc_status from q_corp_acts where doc_id = %1").arg(9200 + c.id)),
                  QLatin1String(c.expected))
            << "case " << c.id;
}

TEST_F(UpdateVersion100Test, CorporateActionsShowTheProvisionOfTheirRestsOfTypeOne)
{
    addOwnerListRows(db());
    // The step comes first here, because the rests get their provision column from it.
    RunStep(&UpdateVersion100);
    struct Case {
        int id;
        const char* provisions; // of rest type 1, then one of type 2
        const char* expected;
    };
    // Each letter becomes one rest of type 1. Two M make it obligatory throughout; M beside O, or
    // C beside N, makes it obligatory for some. O beside N means not obligatory, and N alone or no
    // rest at all means not required.
    const Case cases[] = {
        {1, "MM", "Обязательно"},
        {2, "MO", "Обязательно по некоторым кат.клиентов/счетам"},
        {3, "CN", "Обязательно по некоторым кат.клиентов/счетам"},
        {4, "ON", "Не обязательно"},
        {5, "NN", "Не требуется"},
        {6, "", "Не требуется"},
    };
    // The counter runs on across the actions, so each rest has its own number above the seeded
    // ones. Action 301 gets rests 301 and 302 for "MM" and 303 for the one of type 2.
    int rest = 300;
    for (const Case& c : cases) {
        Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status) values (%1, 'CORPACT', 'OLFINISH')").arg(9300 + c.id));
        // transf_pro is Y in each case, which is why every expected text ends in "Да".
        Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, transf_pro) values (%1, %2, 'Y')")
                 .arg(9300 + c.id)
                 .arg(300 + c.id));
        // Walks the string up to its closing zero, so the empty string of case 6 inserts nothing.
        for (const char* p = c.provisions; *p; ++p)
            Exec(QStringLiteral("insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_type, provision) values "
                                "(%1, %2, '1', '%3')")
                     .arg(300 + c.id)
                     .arg(++rest)
                     .arg(QLatin1Char(*p)));
        // A rest of another type never counts.
        Exec(QStringLiteral("insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_type, provision) values "
                            "(%1, %2, '2', 'M')")
                 .arg(300 + c.id)
                 .arg(++rest));
    }
    // Cases 5 and 6 would not read "Не требуется" if the M on the rest of type 2 were counted.
    for (const Case& c : cases)
        EXPECT_EQ(text(QStringLiteral("select provision_desc || '|' || transf_pro_desc from q_corp_acts where doc_id = %1")
                           .arg(9300 + c.id)),
                  QString::fromUtf8(c.expected) + QStringLiteral("|Да"))
            << "case " << c.id;
}

// The calculation is part of the step itself, so actions, rests and reports are all in place
// before it runs.
TEST_F(UpdateVersion100Test, ARegisterListAccountIsCalculatedOnlyForAMatchingReport)
{
    addOwnerListRows(db());
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (9401, 'CORPACT'), (9402, 'CORPACT'), (9403, 'REPORT'), "
                        "(9404, 'REPORT')"));
    // Both actions are marked for calculation, but only CA-401 is named by a report. The report
    // and the action are matched by this reference.
    Exec(QStringLiteral("insert into ol_corp_actions (doc_id, corp_action_id, reference, CalcRegList) values "
                        "(9401, 401, 'CA-401', 'Y'), (9402, 402, 'CA-402', 'Y')"));
    Exec(QStringLiteral("insert into ol_corp_action_rests (corp_action_id, ol_carest_id, rest_type, depo_acc_c) values "
                        "(401, 411, '1', 'AB01'), (401, 412, '1', 'AL02'), (401, 413, '1', 'AL01')"));
    // Two reports of the action: the one with the larger report_id counts.
    Exec(QStringLiteral("insert into reports (doc_id, report_id, out_form, reference) values (9403, 7, 'GS062', 'CA-401'), "
                        "(9404, 3, 'IS062', 'CA-401')"));
    RunStep(&UpdateVersion100);
    // Of AB01, AL02 and AL01 the largest with 'L' in second place is AL02. Report 9403 receives
    // it, since its report_id 7 is larger than 3; the other stays empty.
    EXPECT_EQ(Column(QStringLiteral("select coalesce(account_code, 'NULL') from reports where doc_id in (9403, 9404) order by doc_id")),
              QStringLiteral("AL02,NULL"));
    // The result is also noted on the action's own document, 9401, and not on the report's. Action
    // 402 has no such note.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, info_type, info_text, last_info) from docs_info where "
                                    "info_type = 'CALC_ACC'")),
              QStringLiteral("9401|CALC_ACC|AL02|Y"));
    // Without a matching report the action keeps its mark.
    EXPECT_EQ(Column(QStringLiteral("select CalcRegList from ol_corp_actions where corp_action_id in (401, 402) order by 1")),
              QStringLiteral("N,Y"));
}

// The function deletes by document, type and text together, so the rows are chosen to differ from
// the one to be deleted in a single point each.
TEST_F(UpdateVersion100Test, DocumentInformationIsDeletedByTypeAndText)
{
    addOwnerListRows(db());
    RunStep(&UpdateVersion100);
    Exec(QStringLiteral("insert into docs_info (doc_id, info_type, info_text, last_info) values (9101, 'T', 'A', 'N'), (9101, 'T', 'B', 'Y'), "
                        "(9101, 'U', 'A', 'Y'), (9102, 'T', 'A', 'Y')"));
    // Removes one row of four: the same document with another text, another type, and another
    // document all remain.
    Exec(QStringLiteral("select p_docs_info_delete(9101, 'T', 'A')"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, info_type, info_text) from docs_info where info_type in ('T', 'U') order by 1")),
              QStringLiteral("9101|T|B,9101|U|A,9102|T|A"));
    // Without a text every row of that type of the document goes.
    Exec(QStringLiteral("select p_docs_info_delete(9101, 'T', null)"));
    // A null text means any text, so row B goes too. Type U and document 9102 are still protected
    // by the other two arguments.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, info_type, info_text) from docs_info where info_type in ('T', 'U') order by 1")),
              QStringLiteral("9101|U|A,9102|T|A"));
}

TEST_F(UpdateVersion100Test, OrdersShowTheirExecutionDatesAndReasonInTheView)
{
    addOrderWithHistory(db());
    RunStep(&UpdateVersion100);
    // Set after the step has run, with two different times, so that a mix-up of the two dates
    // would be seen.
    Exec(QStringLiteral("update orders set oper_date = timestamp '2024-03-01 10:00', operday = timestamp '2024-03-02 11:00', "
                        "abort_cause = 'Нет бумаг' where doc_id = 9801"));
    // Mind the names: registrar_date in the view is the order's oper_date, and oper_date in the
    // view is the order's operday.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', registrar_date, oper_date, abort_cause) from v_ui_orders where doc_id = 9801")),
              QStringLiteral("2024-03-01 10:00:00|2024-03-02 11:00:00|Нет бумаг"));
    // The chain has no orders category of the depository before the coded
    // categories: the step finds none and adds no list columns.
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where field_name in ('oper_date', 'operday', 'abort_cause')")), 0);
}

// The depository's orders category comes with the coded categories of
// version 109: on such a database the step gives its list the three columns.
using UpdateVersion100OnCodedCategoriesTest = ChainStepTest<109>;

// Here step 100 runs on a database that is already at 109, out of its turn, because only there
// does the category it looks for exist.
TEST_F(UpdateVersion100OnCodedCategoriesTest, TheOrdersListShowsTheExecutionDatesAndReason)
{
    RunStep(&UpdateVersion100);
    // The category is found by its caption and that of its parent, joined through the parent's
    // code. The three columns carry the alias o. in their sort expressions and share the position
    // 20, and the exact comparison also rules out doubled rows.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', l.field_name, l.column_name, l.sort_column, l.orderby) from "
                                    "doc_list_columns l join doc_categories c on c.doc_category_id = l.doc_category_id join "
                                    "doc_categories p on p.code = c.parent_code where c.caption = 'Поручения' "
                                    "and p.caption = 'Документооборот с КВБ' and l.field_name in ('oper_date', 'operday', "
                                    "'abort_cause') order by 1")),
              QStringLiteral("abort_cause|Причина неисполнения|o.abort_cause|20,"
                             "oper_date|Дата исполнения в реестре|o.oper_date|20,"
                             "operday|Дата исполнения в КВБ|o.operday|20"));
}

} // namespace
