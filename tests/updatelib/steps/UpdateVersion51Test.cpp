// Version 51: read marks, order 63 and order 42 format 2, the other
// depository's XML path maps, the error list, corporate-action deadlines in
// local time and the views and categories over them, the clean-ups.
#include "ChainStepTest.h"

#include "updatelib/steps/CorporateActionDeadlines.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// Checks the conversion of depository deadlines on its own, then runs the step on a version 50
// database and inspects what it stores. Most of the tests seed rows, call RunStep and compare
// joined query results; stored SQL texts are also executed to prove that they run.
// ScopedDeadlineZone fixes the workstation's time zone where converted times are compared, so
// those results do not depend on the machine. The remaining cases cover rollback after unreadable
// input and a repeated run.
extern "C" void UpdateVersion51();

namespace {

using UpdateVersion51Test = ChainStepTest<50>;

// Depository time is taken as a fixed UTC+3, and the result is the same instant on the
// workstation's clock. For example, 18:00 is 15:00 UTC, which is 16:00 in Berlin in January
// (UTC+1) and 17:00 in July (UTC+2).
TEST(CorporateActionDeadlinesTest, DepositoryTimeBecomesTheWorkstationsLocalTime)
{
    struct Case {
        const char* name;
        QTimeZone zone;
        QDate date;
        QTime time;
        const char* expected;
    };
    // Named zones come from the system's time zone data and are invalid if it lacks them; the
    // assertions stop the test before such a zone is used.
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    const QTimeZone yekaterinburg(QByteArrayLiteral("Asia/Yekaterinburg"));
    ASSERT_TRUE(berlin.isValid());
    ASSERT_TRUE(yekaterinburg.isValid());
    // The last two cases cross midnight in opposite directions: 23:00 becomes 01:00 of the next
    // day at UTC+5, and 00:00 becomes 21:00 of the previous day at UTC. The date therefore has to
    // be converted along with the time.
    const Case cases[] = {
        {"workstation in Moscow time", QTimeZone(3 * 3600), QDate(2026, 3, 10), QTime(18, 0), "2026-03-10 18:00:00"},
        {"workstation in UTC", QTimeZone(0), QDate(2026, 3, 10), QTime(18, 0), "2026-03-10 15:00:00"},
        {"standard time in Berlin", berlin, QDate(2026, 1, 10), QTime(18, 0), "2026-01-10 16:00:00"},
        {"daylight time in Berlin", berlin, QDate(2026, 7, 10), QTime(18, 0), "2026-07-10 17:00:00"},
        {"east of Moscow past midnight", yekaterinburg, QDate(2026, 3, 10), QTime(23, 0), "2026-03-11 01:00:00"},
        {"start of the day west of Moscow", QTimeZone(0), QDate(2026, 3, 10), QTime(0, 0), "2026-03-09 21:00:00"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that its scope ends with the case and the next one sets its
        // own zone.
        ScopedDeadlineZone zone(c.zone);
        EXPECT_EQ(DepositoryToLocalTime(c.date, c.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(c.expected))
            << c.name;
    }
}

// Berlin is one hour behind the depository in July, so 18:00 becomes 17:00 and 9:30 becomes
// 08:30:00. Rows 2 and 5 count as midnight, which is 23:00 of the day before: their date moves to
// 9 July while the time stays null. Row 3 has no date, so nothing is converted.
TEST_F(UpdateVersion51Test, DeadlinesAreWrittenInLocalTimeFromTheDepositorysFixedOffset)
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin.isValid());
    // Must be in place before the step runs, because the step converts the stored deadlines while
    // it runs.
    ScopedDeadlineZone zone(berlin);
    Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, finish_dat, tfinish_da) values "
                        "(1, '2026-07-10', '18:00:00'), (2, '2026-07-10', null), (3, null, '12:00:00'), (4, '2026-07-10', '9:30'), "
                        "(5, '2026-07-10', '')"));
    RunStep(&UpdateVersion51);
    EXPECT_EQ(storedVersion(), QStringLiteral("51"));
    // concat_ws skips the null date of row 3, which is why that row reads '3|<null>' with two
    // parts instead of three.
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', corp_action_id, to_char(cfinish_dat, 'YYYY-MM-DD HH24:MI:SS'), "
                                    "coalesce(ctfinish_da, '<null>')) from ol_corp_actions order by 1")),
              QStringLiteral("1|2026-07-10 00:00:00|17:00:00,2|2026-07-09 00:00:00|<null>,3|<null>,4|2026-07-10 00:00:00|08:30:00,"
                             "5|2026-07-09 00:00:00|<null>"));
}

TEST_F(UpdateVersion51Test, AFinishTimeThatCannotBeReadFailsTheStepAndRollsItBack)
{
    Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, finish_dat, tfinish_da) values (7, '2026-03-10', '25:99')"));
    // The message has to carry both the unreadable text and the action's id, so that the row can
    // be found in the data.
    EXPECT_EQ(failureOf(&UpdateVersion51),
              QStringLiteral("Не удалось прочитать время окончания приёма \"25:99\" корпоративного действия 7"));
    EXPECT_EQ(storedVersion(), QStringLiteral("50"));
    // The new column and the order63 table must both be absent, which shows that schema changes
    // are rolled back along with the data.
    EXPECT_FALSE(hasColumn(QStringLiteral("ol_corp_actions"), QStringLiteral("cfinish_dat")));
    EXPECT_EQ(count(QStringLiteral("information_schema.tables where table_name = 'order63'")), 0);
}

// The views derive the shown status from the stored one and the deadline. OLFINISH stays although
// its deadline has passed, and OLNEW stays while the deadline is on a later day. A deadline later
// today turns OLNEW into OLDELAY; a past or missing one gives OLEXPIRE.
TEST_F(UpdateVersion51Test, CorporateActionStatusFollowsTheLocalDeadlineOnTheServersClock)
{
    RunStep(&UpdateVersion51);
    struct Case {
        int id;
        const char* status;
        const char* finishDay; // relative to the server's date, or null
        const char* finishTime;
        const char* expected;
    };
    // Today's cases use the ends of the day: 23:59:59 still lies ahead and 00:00:00 has already
    // passed, so the expectations do not depend on the hour of the run.
    const Case cases[] = {
        {1, "OLFINISH", "current_date - 1", "10:00:00", "OLFINISH"},
        {2, "OLNEW", "current_date + 1", "00:00:00", "OLNEW"},
        {3, "OLNEW", "current_date", "23:59:59", "OLDELAY"},
        {4, "OLPROGRESS", "current_date", "00:00:00", "OLEXPIRE"},
        {5, "OLNEW", "current_date - 1", "23:59:59", "OLEXPIRE"},
        {6, "OLNEW", "null", "null", "OLEXPIRE"},
    };
    // The rows go in after the step because cfinish_dat and ctfinish_da do not exist before it.
    for (const Case& c : cases) {
        Exec(QStringLiteral("insert into documents (doc_id, doc_type, doc_status, keep_status, doc_read) values (%1, 'CORPACT', "
                            "'%2', 'WORK', 'N')")
                 .arg(9000 + c.id)
                 .arg(QLatin1String(c.status)));
        // The day is inserted unquoted, so an expression such as current_date - 1 is evaluated by
        // the server. The time is a text literal and gets quotes, except for null, which would
        // otherwise be stored as a word.
        Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, doc_id, cfinish_dat, ctfinish_da) values (%1, %2, %3, %4)")
                 .arg(c.id)
                 .arg(9000 + c.id)
                 .arg(QLatin1String(c.finishDay),
                      QLatin1String(c.finishTime) == QLatin1String("null") ? QStringLiteral("null")
                                                                            : QStringLiteral("'%1'").arg(QLatin1String(c.finishTime))));
    }
    for (const Case& c : cases) {
        EXPECT_EQ(text(QStringLiteral("select doc_status from q_corp_acts where doc_id = %1").arg(9000 + c.id)),
                  QLatin1String(c.expected))
            << c.id;
        // The second view must give the same status as the first and pass the read mark through
        // unchanged.
        EXPECT_EQ(text(QStringLiteral("select doc_status || '|' || doc_read from q_docs_corp_acts where doc_id = %1").arg(9000 + c.id)),
                  QLatin1String(c.expected) + QStringLiteral("|N"))
            << c.id;
    }
}

// Document 8004 proves the order. As RECPR without a mark it gets Y and then becomes RECEIVED; if
// the statuses were merged first, it would look like 8001 and get N. Marks already set, as in 8005
// and 8006, are kept.
TEST_F(UpdateVersion51Test, ReadMarksAreSetBeforeReceivedStatusesMerge)
{
    // Makes sure the status exists beforehand, so that its absence after the step means it was
    // removed.
    Exec(QStringLiteral("insert into doc_status (doc_status, description) values ('RECPR', 'x') on conflict do nothing"));
    Exec(QStringLiteral("insert into documents (doc_id, doc_status, doc_read) values (8001, 'RECEIVED', null), (8002, 'RCVD', null), "
                        "(8003, 'SENT', null), (8004, 'RECPR', null), (8005, 'RECEIVED', 'Y'), (8006, 'RECPR', 'N')"));
    RunStep(&UpdateVersion51);
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', doc_id, doc_status, doc_read) from documents where doc_id between 8001 "
                                    "and 8006 order by 1")),
              QStringLiteral("8001|RECEIVED|N,8002|RCVD|N,8003|SENT|Y,8004|RECEIVED|Y,8005|RECEIVED|Y,8006|RECEIVED|N"));
    EXPECT_EQ(count(QStringLiteral("doc_status where doc_status = 'RECPR'")), 0);
    // An insert that names no read mark must get N from the column's default.
    Exec(QStringLiteral("insert into documents (doc_id) values (8007)"));
    EXPECT_EQ(text(QStringLiteral("select doc_read from documents where doc_id = 8007")), QStringLiteral("N"));
    EXPECT_FALSE(hasColumn(QStringLiteral("doc_categories"), QStringLiteral("count_unread")));
}

TEST_F(UpdateVersion51Test, ErrorListHasItsCodeIndexAlsoOnANewDatabase)
{
    RunStep(&UpdateVersion51);
    EXPECT_EQ(Column(QStringLiteral("select indexname from pg_indexes where tablename = 'error_list' and indexname like 'xak%' "
                                    "order by 1")),
              QStringLiteral("xak_error_list_code"));
}

TEST_F(UpdateVersion51Test, AnOldErrorListIndexIsReplacedByTheCodeIndex)
{
    // Builds the table by hand with a two-column index before the step, so the step meets an
    // existing table instead of creating its own. The plain create table relies on version 50 not
    // having error_list yet.
    Exec(QStringLiteral("create table error_list (error_list_id integer generated by default as identity primary key, "
                        "error_list_code varchar(20), error_index integer, error_mark varchar(1), error_text varchar(255))"));
    Exec(QStringLiteral("create index xak_error_list on error_list (error_list_code, error_index)"));
    RunStep(&UpdateVersion51);
    // The xak prefix leaves out the primary key's index, and the old index would be listed here if
    // it had survived beside the new one.
    EXPECT_EQ(Column(QStringLiteral("select indexname from pg_indexes where tablename = 'error_list' and indexname like 'xak%' "
                                    "order by 1")),
              QStringLiteral("xak_error_list_code"));
}

TEST_F(UpdateVersion51Test, DepositoryOrdersGetTheirXmlPathMapsAndFormCodes)
{
    RunStep(&UpdateVersion51);
    // An order without any rows would be absent from the grouped result rather than shown with 0,
    // so the comparison also notices a map that was not loaded.
    EXPECT_EQ(Column(QStringLiteral("select order_desc_id || ':' || count(*) from xmlpath_rel_field where order_desc_id between 301 "
                                    "and 304 group by order_desc_id order by order_desc_id")),
              QStringLiteral("301:20,302:26,303:68,304:68"));
    // The brackets make the blank at the end of the caption visible; it is part of the stored text
    // and must not be trimmed.
    EXPECT_EQ(text(QStringLiteral("select '[' || caption || ']' from xmlpath_rel_field where order_desc_id = 301 and field_name = "
                                  "'section_type_name'")),
              QStringLiteral("[Назначение раздела ]"));
    EXPECT_EQ(text(QStringLiteral("select frame_name || '|' || caption from xmlpath_rel_field where order_desc_id = 304 and xml_path "
                                  "= 'initiating_party/initiating_party_dtls/id'")),
              QStringLiteral("initiating_party|Инициатор (ИНН)"));
    EXPECT_EQ(text(QStringLiteral("select caption from xmlpath_rel_field where order_desc_id = 303 and field_name = 'name' and "
                                  "frame_name = 'pledgee_party'")),
              QStringLiteral("Залогодержатель (Полное наименование юридического лица/ Ф.И.О. физического лица)"));
    EXPECT_EQ(Column(QStringLiteral("select party_role_code || ':' || count(*) from depo_initiating_party_role_form_code group by "
                                    "party_role_code order by 1")),
              QStringLiteral("ACCM:5,ACCO:5,DEPO:3,HTRD:1,LEGA:5,SECM:5,SECO:5"));
    // Joining with || turns the whole text null if one side is null, so coalesce keeps a row
    // without a transaction type readable as '-'.
    EXPECT_EQ(Column(QStringLiteral("select settlement_transaction_type || ':' || coalesce(transaction_type, '-') from "
                                    "dl_settlement_transaction_type_form_code where form_code = 'ПР-02' order by 1")),
              QStringLiteral("DPRC:RECE,DPTR:DELI,INIT:DELI,OWNE:DELI,OWNI:DELI,TERM:DELI"));
}

// Descriptor 148 is order 63 and is active, while 147 is format 2 of order 42 and is registered as
// inactive. Both are followed from the descriptor to their template, editor pages, field checks
// and SQL texts.
TEST_F(UpdateVersion51Test, Orders63And42Format2AreRegistered)
{
    // Gives order 62 a 42_1 page before the step. The checks further down want order 147 to have
    // one 42_2 page and no 42_1 page.
    Exec(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (62, '42_1', 1)"));
    RunStep(&UpdateVersion51);
    // The inner join returns a row only if the descriptor points to an existing template, so a
    // broken reference fails here too.
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', od.order_type_id, od.body_table, od.print_form_id, od.isactive, "
                                  "t.xml_template_name, t.xml_version) from order_descriptors od join xml_templates t on "
                                  "t.xml_template_id = od.xml_template_id where od.order_desc_id = 148")),
              QStringLiteral("63|order63|7|Y|GF063|1"));
    EXPECT_EQ(Column(QStringLiteral("select editor_uid || ':' || page_number from order_views where order_desc_id = 148 order by "
                                    "page_number")),
              QStringLiteral("regform:0,63_01:1,reports:2,history:3,files:4"));
    EXPECT_EQ(Column(QStringLiteral("select concat_ws('|', field_name, required, length) from order_checks where order_desc_id = 148 "
                                    "order by field_name")),
              QStringLiteral("CORP_TYPE_CODE|Y|0,DEPO_ACC_CODE|Y|12,FIXING_DATE|Y|0,REFERENCE|Y|0"));
    EXPECT_EQ(Column(QStringLiteral("select sql_type || ':' || sql_id from SQL_descriptors where order_desc_id = 148 order by 1")),
              QStringLiteral("CPY:cpy63_1,RPT:report70,XML:xml63_1"));
    EXPECT_EQ(text(QStringLiteral("select concat_ws('|', isactive, t.xml_template_name, t.xml_template_version) from "
                                  "order_descriptors od join xml_templates t on t.xml_template_id = od.xml_template_id where "
                                  "od.order_desc_id = 147")),
              QStringLiteral("N|IF444_42_2|2"));
    EXPECT_TRUE(text(QStringLiteral("select xml_template from xml_templates where xml_template_name = 'IF444_42_2'"))
                    .contains(QStringLiteral("<#security_c> <#CORPORATE_ACTION_REFERENCE_KVB tag=reference> </IF444>")));
    // The expected order puts a lower-case name before upper-case ones, so it holds under a
    // collation that ignores case at first; a plain byte order would put that name last.
    EXPECT_EQ(Column(QStringLiteral("select variant || ':' || field_name from order_checks where order_desc_id = 147 and variant = "
                                    "'S' order by field_name")),
              QStringLiteral("S:corporate_action_reference_KVB,S:DEPO_ACC_C,S:END_DATE"));
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 147 and editor_uid = '42_2'")), 1);
    EXPECT_EQ(count(QStringLiteral("order_views where order_desc_id = 147 and editor_uid = '42_1'")), 0);
    EXPECT_EQ(text(QStringLiteral("select varvalue from control where varname = 'OL_REP_XML_CODE'")), QStringLiteral("GS062"));
    // The stored texts run as they are, their place-holders filled.
    for (const char* id : {"xml63_1", "xml42_2"}) {
        // The text is wrapped as a subquery, so it must be a single select without a closing
        // semicolon. Zero stands in for the numbers; the point is that tables and columns resolve,
        // not that rows come back.
        QString sql = text(QStringLiteral("select sql_str from SQLs where sql_id = '%1'").arg(QLatin1String(id)));
        Exec(QStringLiteral("select * from (%1) t").arg(sql.replace(QStringLiteral("%d"), QStringLiteral("0"))));
    }
    // The report texts take string place-holders as well, so both kinds are filled before the text
    // is run.
    for (const char* id : {"report70", "report42_2"}) {
        QString sql = text(QStringLiteral("select sql_str from SQLs where sql_id = '%1'").arg(QLatin1String(id)));
        Exec(QStringLiteral("select * from (%1) t")
                 .arg(sql.replace(QStringLiteral("%s"), QStringLiteral("x")).replace(QStringLiteral("%d"), QStringLiteral("0"))));
    }
}

TEST_F(UpdateVersion51Test, EveryStoredCategoryListRunsAndEveryCategoryHasTheReadFilter)
{
    RunStep(&UpdateVersion51);
    // like is case-sensitive in PostgreSQL, so both spellings found at the start of stored lists
    // are named. Column joins the ids with commas, and they are split again here.
    const QStringList ids = Column(QStringLiteral("select doc_category_id from doc_categories where sql_str like 'select%' or sql_str "
                                                  "like 'Select%' order by 1"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Without this check an empty id list would skip the loop and the test would pass without
    // running a single query.
    ASSERT_FALSE(ids.isEmpty());
    for (const QString& id : ids) {
        const QString sql = text(QStringLiteral("select sql_str from doc_categories where doc_category_id = %1").arg(id));
        // A text with a percent sign may hold place-holders that need values first, so it is not
        // executed here.
        if (sql.contains(QLatin1Char('%')))
            continue;
        Exec(QStringLiteral("select count(*) from (%1) t").arg(sql));
    }
    // Counts the categories that lack a dread filter; zero means that none was left out.
    EXPECT_EQ(count(QStringLiteral("doc_categories c where not exists (select 1 from doc_filters f where f.doc_category = "
                                   "c.doc_category_id and f.filter_mnemonic = 'dread')")),
              0);
}

// Category a points to a parent that does not exist and is removed together with its list columns.
// Category b is a child of a, so it still had a parent when the orphans were picked, and it stays
// even though that parent is now gone.
TEST_F(UpdateVersion51Test, OrphanedCategoriesGoOnePassAtATime)
{
    // The id is generated by the database, so it is read back with returning and used as the
    // parent of the second category.
    const int a = Scalar(QStringLiteral("insert into doc_categories (parent_category_id, caption) values (987654, 'сирота') "
                                        "returning doc_category_id"))
                      .toInt();
    const int b = Scalar(QStringLiteral("insert into doc_categories (parent_category_id, caption) values (%1, 'внук') returning "
                                        "doc_category_id")
                             .arg(a))
                      .toInt();
    Exec(QStringLiteral("insert into doc_list_columns (doc_category_id, field_name) values (%1, 'doc_num')").arg(a));
    RunStep(&UpdateVersion51);
    EXPECT_EQ(count(QStringLiteral("doc_categories where doc_category_id = %1").arg(a)), 0);
    EXPECT_EQ(count(QStringLiteral("doc_list_columns where doc_category_id = %1").arg(a)), 0);
    EXPECT_EQ(count(QStringLiteral("doc_categories where doc_category_id = %1").arg(b)), 1);
}

// Request 8101 goes because its archived files have no row in files_arh, and both files and links
// go with it. Request 8102 stays because 8203 is present there, and 8103 stays because it is not
// an OWNREQ, although its file 8204 is just as lost.
TEST_F(UpdateVersion51Test, OwnerListRequestsWithLostArchivedFilesGo)
{
    Exec(QStringLiteral("insert into documents (doc_id, doc_type) values (8101, 'OWNREQ'), (8102, 'OWNREQ'), (8103, 'REPORT')"));
    Exec(QStringLiteral("insert into files (file_id, archived) values (8201, 'Y'), (8202, 'Y'), (8203, 'Y'), (8204, 'Y')"));
    Exec(QStringLiteral("insert into files_arh (file_id) values (8203)"));
    Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (8101, 8201, 'X'), (8101, 8202, 'X'), "
                        "(8102, 8203, 'X'), (8103, 8204, 'X')"));
    RunStep(&UpdateVersion51);
    EXPECT_EQ(Column(QStringLiteral("select doc_id from documents where doc_id between 8101 and 8103 order by 1")),
              QStringLiteral("8102,8103"));
    EXPECT_EQ(Column(QStringLiteral("select file_id from files where file_id between 8201 and 8204 order by 1")),
              QStringLiteral("8203,8204"));
    // The links must go too, or doc_file would still refer to a removed document and its files.
    EXPECT_EQ(count(QStringLiteral("doc_file where doc_id = 8101")), 0);
}

// Takes a snapshot of the tables after the first run and compares it with one taken after the
// second, so a row inserted twice or a value changed again is noticed.
TEST_F(UpdateVersion51Test, ASecondRunChangesNothing)
{
    Exec(QStringLiteral("insert into ol_corp_actions (corp_action_id, finish_dat, tfinish_da) values (1, '2026-03-10', '18:00:00')"));
    const QTimeZone moscow(3 * 3600);
    // Stays in force for both runs, so they convert with the same offset; at UTC+3 the deadline
    // remains 18:00.
    ScopedDeadlineZone zone(moscow);
    RunStep(&UpdateVersion51);
    // One list serves both dumps, so the two snapshots cover the same tables in the same order.
    const auto tables = {"order_descriptors", "order_views", "order_checks", "SQL_descriptors", "SQLs", "xml_templates",
                         "rpt_rel_od", "rpt_templates", "order_codes", "o_rep_forms", "control", "terminal_reports",
                         "xmlpath_rel_field", "depo_initiating_party_role_form_code", "dl_settlement_transaction_type_form_code",
                         "distr_center_tables", "doc_categories", "doc_list_columns", "doc_filters", "doc_status",
                         "doc_type2status", "help_files", "s_permissions", "ol_corp_actions"};
    const QString before = dump(tables);
    RunStep(&UpdateVersion51);
    EXPECT_EQ(dump(tables), before);
    EXPECT_EQ(storedVersion(), QStringLiteral("51"));
}

} // namespace
