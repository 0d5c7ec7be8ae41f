/*
 * Runs the helpers that fill, copy, clear and switch order descriptor settings against real
 * PostgreSQL tables and compares the rows left behind. One fixture template serves two schema
 * versions, so a check written once as its method can run on the early tables and on the later
 * ones with more columns. A test writes its starting rows as SQL through run, calls the helper,
 * and reads the result back as text lines through rows, pages or sideRows. Descriptor 18 (or 9018)
 * is the source that gets copied or cleared, and 19 (or 9019) is a neighbour whose rows the delete
 * test expects unchanged.
 */
#include "ErrorOf.h"
#include "QueryRows.h"
#include "steps/ChainStepTest.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/OrderFormatRows.h"
#include "updatelib/steps/StepRowPatterns.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The settings tables of a descriptor at version Version, made by the real
// chain: 1 is the initial database (pages without document versions, checks
// without a type), 129 has both. The tests write descriptor ids of their own,
// from `base` up, so that the chain's rows never meet them.
template <int Version>
class OrderDescriptorSettingsAt : public ChainStepTest<Version>
{
protected:
    // Runs a text of statements separated by "go" lines on the update context.
    static void run(const QString& script) { ExecuteScript(script); }

    // A row comes back as one string with its cells joined by '|', which is the form of the
    // expected lists. The base class depends on Version, so db() must be reached through this-> or
    // the compiler will not look for it there.
    QStringList rows(const QString& sql) const { return rowsDirect(this->db(), sql); }

    // Descriptor base+18 with pages, statement links and checks; base+19 with one of each.
    static void seedDescriptors(int base = 0)
    {
        // %1 becomes base+18 and %2 base+19 wherever they occur, so base 0 gives 18 and 19, and
        // base 9000 gives 9018 and 9019. The column required differs between the two check tables:
        // a letter in order_checks, a Boolean in sec_checks.
        run(QStringLiteral(
                "insert into order_views (order_desc_id, editor_uid, page_number) values"
                " (%1, 'regform', 0), (%1, '40_1', 1), (%1, 'reports', 2), (%1, 'history', 3), (%1, 'files', 4),"
                " (%2, 'regform', 0)\ngo\n"
                "insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values"
                " (%1, 'order40', 'DBF', 0), (%1, 'report40', 'RPT', 0), (%1, 'header', 'SGN', 0), (%1, 'sgn40', 'SGN', 1),"
                " (%2, 'order41', 'DBF', 0)\ngo\n"
                "insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values"
                " (%1, '1', 'DEPO_ACC_C', 'Y', 12, 'Счет депо'), (%1, '2', 'SECTION_C', 'N', 17, 'Раздел'),"
                " (%2, '1', 'DEPO_ACC_C', 'Y', 12, 'Счет депо')\ngo\n"
                "insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) values"
                " (%1, '1', 'section_code', true, 17, 'Раздел'), (%2, '1', 'section_code', false, 17, 'Раздел')\ngo\n")
                .arg(base + 18)
                .arg(base + 19));
    }

    // The descriptor's rows of one side table, every column but the descriptor id.
    QStringList sideRows(const QString& table, int orderDescId) const
    {
        // Dropping order_desc_id from the JSON lets the rows of two descriptors compare equal when
        // their settings agree. Since the whole row is turned to JSON, columns that a later
        // version adds, such as check_type, are compared without a change here. Sorting by the
        // text makes the order independent of how the rows were inserted.
        return rows(QStringLiteral("select (to_jsonb(t) - 'order_desc_id')::text from %1 t where order_desc_id = %2 order by 1")
                        .arg(table)
                        .arg(orderDescId));
    }

    QStringList pages(int orderDescId) const
    {
        // editor_uid breaks ties, so two pages with the same number still come back in a fixed
        // order.
        return rows(QStringLiteral("select editor_uid, page_number from order_views where order_desc_id = %1 "
                                   "order by page_number, editor_uid")
                        .arg(orderDescId));
    }

    // Adds the standard pages twice to a descriptor that has two of its own.
    void expectStandardPagesAddedOnlyWhereMissing(const char* shape, int orderDescId)
    {
        // Two of the five standard pages exist beforehand: regform in its usual place, and History
        // with a capital letter at 7 instead of 3. The call should therefore add three pages, at
        // 1, 2 and 4, and leave number 3 unused.
        run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values"
                           " (%1, 'regform', 0), (%1, 'History', 7)\ngo\n")
                .arg(orderDescId));
        // The second round repeats the call on its own result, where nothing is missing any more,
        // so the expected list is the same for both rounds.
        for (int round = 1; round <= 2; ++round) {
            AddStandardOrderViews(orderDescId, QStringLiteral("190_4"));
            EXPECT_EQ(pages(orderDescId),
                      QStringList({QStringLiteral("regform|0"), QStringLiteral("190_4|1"), QStringLiteral("reports|2"),
                                   QStringLiteral("files|4"), QStringLiteral("History|7")}))
                << shape << ", run " << round << ": the pages present, in any letter case, keep their place";
        }
    }

    // Copies every setting of the seeded source to dest.
    void expectCopyGivesEverySetting(const char* shape, int source, int dest)
    {
        // The source is read before the copy, table by table in the order of sideTables(), so that
        // the later list can be compared with it position by position.
        QStringList before;
        for (const QString& table : sideTables())
            before << sideRows(table, source);

        CopyOrderDescriptorSettings(source, dest);

        // Whole lists are compared, so dest must have no settings of its own beforehand, and
        // source must be seeded, as two empty lists would also be equal.
        for (const QString& table : sideTables())
            EXPECT_EQ(sideRows(table, dest), sideRows(table, source)) << shape << ": " << table.toStdString();
        // Reading the source again catches a copy that moves or alters rows instead of adding new
        // ones; the comparison above would not notice if both sides had changed alike.
        QStringList after;
        for (const QString& table : sideTables())
            after << sideRows(table, source);
        EXPECT_EQ(after, before) << shape << ": the source is unchanged";
    }

    // The tables that the copy and delete tests go through. A further settings table has to be
    // added here to be compared, and also to the shorter list in the delete test, which names its
    // tables itself.
    static QStringList sideTables()
    {
        return {QStringLiteral("order_views"), QStringLiteral("SQL_descriptors"), QStringLiteral("order_checks"),
                QStringLiteral("sec_checks")};
    }
};

// The tables of the first version, as the initial database makes them.
using OrderDescriptorSettingsTest = OrderDescriptorSettingsAt<1>;

// Pages per document version and checks with a type; descriptor ids from 9000.
class OrderDescriptorSettingsLaterTest : public OrderDescriptorSettingsAt<129>
{
protected:
    // Passed to seedDescriptors as base, it gives the descriptors 9018 and 9019; the tests add
    // their own offsets for others, such as 9061.
    static constexpr int kBase = 9000;
};

TEST_F(OrderDescriptorSettingsTest, StandardPagesAreAddedOnlyWhereMissing)
{
    expectStandardPagesAddedOnlyWhereMissing("pages of the first version", 273);
}

TEST_F(OrderDescriptorSettingsLaterTest, StandardPagesAreAddedOnlyWhereMissing)
{
    expectStandardPagesAddedOnlyWhereMissing("pages per document version", kBase + 274);
}

TEST_F(OrderDescriptorSettingsTest, MatchingPageIsAddedOnce)
{
    // Descriptor 20 gets the page in capitals and with number 6, so that a comparison by exact
    // letters, or an overwritten number, would show in the result.
    run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (20, 'MATCHING', 6)\ngo\n"));
    struct Case
    {
        const char* what;
        int orderDescId;
        bool hadIt;
        QStringList expected;
    };
    // For 273 the page is added with the number passed, 5. For 20 the existing page counts as the
    // same one, so its spelling and its number 6 stay and the 5 is not used.
    const Case cases[] = {
        {"descriptor without the page", 273, false, {QStringLiteral("matching|5")}},
        {"descriptor with the page in other letters", 20, true, {QStringLiteral("MATCHING|6")}},
    };
    for (const Case& c : cases) {
        // Asked before the page is added, since afterwards the answer is true in both cases.
        EXPECT_EQ(HasMatchingOrderView(c.orderDescId), c.hadIt) << c.what;
        // The second call must find the page the first one made; otherwise 273 would end with two
        // matching pages.
        AddMatchingOrderView(c.orderDescId, 5);
        AddMatchingOrderView(c.orderDescId, 5);
        EXPECT_TRUE(HasMatchingOrderView(c.orderDescId)) << c.what;
        EXPECT_EQ(pages(c.orderDescId), c.expected) << c.what;
    }
}

TEST_F(OrderDescriptorSettingsTest, DeleteThenStandardPagesLeavesOnlyTheFivePages)
{
    seedDescriptors();
    QStringList untouched;
    for (const QString& table : sideTables())
        untouched << sideRows(table, 19);

    // The delete has to come first. AddStandardOrderViews keeps the pages it finds, so without it
    // the old page 40_1 would stay at number 1 beside the new 40_2.
    DeleteOrderDescriptorSettings(18);
    AddStandardOrderViews(18, QStringLiteral("40_2"));

    EXPECT_EQ(pages(18), QStringList({QStringLiteral("regform|0"), QStringLiteral("40_2|1"), QStringLiteral("reports|2"),
                                      QStringLiteral("history|3"), QStringLiteral("files|4")}));
    // The standard pages go to order_views alone, so the other three tables must still be as empty
    // as the delete left them.
    for (const QString& table : {QStringLiteral("SQL_descriptors"), QStringLiteral("order_checks"), QStringLiteral("sec_checks")})
        EXPECT_TRUE(sideRows(table, 18).isEmpty()) << table.toStdString();
    QStringList other;
    // Descriptor 19 has one row in each of these tables, so a delete that forgot its condition on
    // the descriptor would show up in whichever table it touched.
    for (const QString& table : sideTables())
        other << sideRows(table, 19);
    EXPECT_EQ(other, untouched) << "descriptor 19 keeps its settings";
}

TEST_F(OrderDescriptorSettingsLaterTest, CopyGivesTheNewDescriptorEverySettingOfTheSource)
{
    seedDescriptors(kBase);
    // Descriptor 9018 now has page 40_1 twice, once without a document version and once for
    // version 90. Both rows must arrive, so the copy cannot treat pages as the same by editor_uid
    // alone. The check types are set on some rows and left alone on the order check of variant 2,
    // so both kinds are copied.
    run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id)"
                       " values (%1, '40_1', 1, 90)\ngo\n"
                       "update order_checks set check_type = 'R' where order_desc_id = %1 and variant = '1'\ngo\n"
                       "update sec_checks set check_type = 'X' where order_desc_id = %1\ngo\n")
            .arg(kBase + 18));
    expectCopyGivesEverySetting("pages per document version, checks with a type", kBase + 18, kBase + 61);
}

TEST_F(OrderDescriptorSettingsTest, CopyGivesTheNewDescriptorEverySettingOfTheSource)
{
    seedDescriptors();
    expectCopyGivesEverySetting("tables of the first version", 18, 60);

    // Descriptor 62 starts empty. This call is expected to copy the two check tables and leave the
    // pages and statement links alone, unlike the full copy above.
    CopyOrderAndSecChecks(18, 62);
    EXPECT_TRUE(pages(62).isEmpty());
    EXPECT_TRUE(sideRows(QStringLiteral("SQL_descriptors"), 62).isEmpty());
    EXPECT_EQ(sideRows(QStringLiteral("order_checks"), 62), sideRows(QStringLiteral("order_checks"), 18));
    EXPECT_EQ(sideRows(QStringLiteral("sec_checks"), 62), sideRows(QStringLiteral("sec_checks"), 18));
}

TEST_F(OrderDescriptorSettingsTest, CopyKeepsWhatTheDestinationHasAndAddsTheRest)
{
    seedDescriptors();
    // Descriptor 60 gets one page, one statement link and one order check that collide with rows
    // of 18, each with different details, so that the result shows which side won. The sec_checks
    // table has no such row.
    run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (60, 'REGFORM', 9)\ngo\n"
                       "insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (60, 'order40_2', 'DBF', 0)\ngo\n"
                       "insert into order_checks (order_desc_id, variant, field_name, required, length, caption)"
                       " values (60, '1', 'depo_acc_c', 'N', 0, 'прежняя')\ngo\n"));

    CopyOrderDescriptorSettings(18, 60);

    // REGFORM at 9 counts as the source's regform at 0, so the source's page is left out and the
    // other four are added.
    EXPECT_EQ(pages(60), QStringList({QStringLiteral("40_1|1"), QStringLiteral("reports|2"), QStringLiteral("history|3"),
                                      QStringLiteral("files|4"), QStringLiteral("REGFORM|9")}));
    // The place DBF with number 0 is already taken by order40_2, so order40 is not copied even
    // though its SQL_ID differs. The report and both signature links fill free places.
    EXPECT_EQ(rows(QStringLiteral("select SQL_TYPE, NUM, SQL_ID from SQL_descriptors where order_desc_id = 60 order by 1, 2")),
              QStringList({QStringLiteral("DBF|0|order40_2"), QStringLiteral("RPT|0|report40"),
                           QStringLiteral("SGN|0|header"), QStringLiteral("SGN|1|sgn40")}));
    // The field name matches in spite of its letter case, so the destination's check keeps its
    // 'N', its length 0 and its caption. Only the check of variant 2 is added.
    EXPECT_EQ(rows(QStringLiteral("select variant, field_name, required, length, caption from order_checks "
                                  "where order_desc_id = 60 order by 1")),
              QStringList({QStringLiteral("1|depo_acc_c|N|0|прежняя"), QStringLiteral("2|SECTION_C|N|17|Раздел")}));
    EXPECT_EQ(sideRows(QStringLiteral("sec_checks"), 60), sideRows(QStringLiteral("sec_checks"), 18));
}

TEST_F(OrderDescriptorSettingsLaterTest, OrderCheckIsInsertedOnce)
{
    // The caption contains single quotes and must be stored unchanged, so it has to be escaped or
    // bound on its way into the statement.
    AddOrderCheck(9117, QStringLiteral("1"), QStringLiteral("deal_date"), QStringLiteral("Y"), 0,
                  QStringLiteral("Поле 'Дата заключения'"), QStringLiteral("X"));
    // The same variant may hold several fields. A null QString as check type is read back as an
    // empty cell, the last one of the expected line.
    AddOrderCheck(9117, QStringLiteral("1"), QStringLiteral("deal_num"), QStringLiteral("Y"), 16, QStringLiteral("№ сделки"),
                  QString());
    const QStringList expected{QStringLiteral("1|deal_date|Y|0|Поле 'Дата заключения'|X"),
                               QStringLiteral("1|deal_num|Y|16|№ сделки|")};
    EXPECT_EQ(rows(QStringLiteral("select variant, field_name, required, length, caption, check_type from order_checks "
                                  "where order_desc_id = 9117 order by 2")),
              expected);

    // The same variant and field in capitals must be refused with an exception, not skipped
    // silently as the page helpers do. ErrorOf turns that exception into its text.
    const QString error = ErrorOf([] {
        AddOrderCheck(9117, QStringLiteral("1"), QStringLiteral("DEAL_DATE"), QStringLiteral("Y"), 0, QStringLiteral("x"),
                      QStringLiteral("X"));
    });
    // Just the start of the message is compared, the part that quotes the failing statement, so
    // the wording of the database server does not matter.
    EXPECT_TRUE(error.startsWith(QStringLiteral("SQL statement: \rinsert into order_checks"))) << error.toStdString();
    // The refused insert must leave both rows as they were, including the caption that the second
    // call tried to give.
    EXPECT_EQ(rows(QStringLiteral("select variant, field_name, required, length, caption, check_type from order_checks "
                                  "where order_desc_id = 9117 order by 2")),
              expected);
}

TEST_F(OrderDescriptorSettingsTest, ActiveFlagTakesTheFormOfTheColumn)
{
    // Two descriptors, both active, so that each call also shows that it leaves the other one
    // alone.
    run(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (123, '13/0', 'Y'), (124, '13/1', 'Y')\ngo\n"));
    const QString flags = QStringLiteral("select order_desc_id, isactive from order_descriptors order by 1");

    SetOrderDescriptorActive(124, false);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|Y"), QStringLiteral("124|N")}));
    SetOrderDescriptorActive(124, true);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|Y"), QStringLiteral("124|Y")}));
    // ErrorOf gives "(no error)" when nothing is thrown, so this expects the statement to fail. It
    // proves that the column really is text at this point and that a Boolean literal would not do.
    EXPECT_NE(ErrorOf([] { ExecuteStatement(QStringLiteral("update order_descriptors set isactive = FALSE where order_desc_id = 124")); }),
              QStringLiteral("(no error)"))
        << "a one-letter text column takes no Boolean";

    // A database whose isactive is still the old desktop database's yes/no column.
    run(QStringLiteral("alter table order_descriptors alter column isactive type boolean using isactive = 'Y'\ngo\n"));
    // The conversion made both flags true, as both were 'Y' when it ran. From here on the rows
    // read true and false instead of letters.
    SetOrderDescriptorActive(123, false);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|false"), QStringLiteral("124|true")}));
    SetOrderDescriptorActive(123, true);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|true"), QStringLiteral("124|true")}));
}

// The helpers that make descriptors write the flag without asking the
// catalog which form the column has: both forms take it.
TEST_F(OrderDescriptorSettingsLaterTest, NewDescriptorsTakeTheActiveFlagInEitherFormOfTheColumn)
{
    // The chain's own descriptors are in the table as well, so the range keeps the rows to the
    // four that are made here.
    const QString flags = QStringLiteral("select order_desc_id, isactive from order_descriptors "
                                         "where order_desc_id between 9201 and 9204 order by 1");
    // The order of the forms matters: the first has no change and uses the column as the chain
    // left it, the second converts it for good. PostgreSQL will not change the type of a column
    // that a view reads, which is why the views are dropped before the alter.
    const struct
    {
        const char* form;
        QString change;
        QStringList expected;
    } forms[] = {
        {"one-letter text", QString(),
         {QStringLiteral("9201|Y"), QStringLiteral("9202|N"), QStringLiteral("9203|N"), QStringLiteral("9204|Y")}},
        // The views that read the table go first: the test asks about the table alone.
        {"Boolean", QStringLiteral("do $$ declare v text; begin for v in select distinct r.ev_class::regclass::text "
                                   "from pg_depend d join pg_rewrite r on r.oid = d.objid where d.classid = 'pg_rewrite'::regclass "
                                   "and d.refobjid = 'order_descriptors'::regclass and r.ev_class <> d.refobjid loop "
                                   "execute 'drop view if exists ' || v || ' cascade'; end loop; end $$\ngo\n"
                                   "alter table order_descriptors alter column isactive type boolean using isactive = 'Y'\ngo\n"),
         {QStringLiteral("9201|true"), QStringLiteral("9202|false"), QStringLiteral("9203|false"), QStringLiteral("9204|true")}},
    };
    for (const auto& f : forms) {
        // The four ids are used again for the second form, so the rows of the first round must go
        // first. In the first round the delete finds nothing and the added change is empty.
        run(QStringLiteral("delete from order_descriptors where order_desc_id between 9201 and 9204\ngo\n") + f.change);
        AddOrderDescriptorRow(9201, QStringLiteral("13/0"), QString(), 1, true);
        AddOrderDescriptorRow(9202, QStringLiteral("13/0"), QString(), 1, false);
        InsertInactiveDescriptor(9203, QStringLiteral("13/0"), QString());
        // The false passed last is not the active flag: descriptor 9204 is expected to be active
        // in both forms.
        AddRepozitStyleDescriptor(9204, QStringLiteral("13/0"), QString(), false);
        EXPECT_EQ(rows(flags), f.expected) << f.form;
    }
}

} // namespace
