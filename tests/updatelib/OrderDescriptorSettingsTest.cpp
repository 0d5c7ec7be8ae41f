#include "ErrorOf.h"
#include "FormatTablesFixture.h"

#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class OrderDescriptorSettingsTest : public FormatTablesFixture
{
protected:
    // Descriptor 18 with pages, statement links and checks; descriptor 19 with one of each.
    static void seedDescriptors()
    {
        run(QStringLiteral(
            "insert into order_views (order_desc_id, editor_uid, page_number) values"
            " (18, 'regform', 0), (18, '40_1', 1), (18, 'reports', 2), (18, 'history', 3), (18, 'files', 4),"
            " (19, 'regform', 0)\ngo\n"
            "insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values"
            " (18, 'order40', 'DBF', 0), (18, 'report40', 'RPT', 0), (18, 'header', 'SGN', 0), (18, 'sgn40', 'SGN', 1),"
            " (19, 'order41', 'DBF', 0)\ngo\n"
            "insert into order_checks (order_desc_id, variant, field_name, required, length, caption) values"
            " (18, '1', 'DEPO_ACC_C', 'Y', 12, 'Счет депо'), (18, '2', 'SECTION_C', 'N', 17, 'Раздел'),"
            " (19, '1', 'DEPO_ACC_C', 'Y', 12, 'Счет депо')\ngo\n"
            "insert into sec_checks (order_desc_id, variant, field_name, required, length, caption) values"
            " (18, '1', 'section_code', true, 17, 'Раздел'), (19, '1', 'section_code', false, 17, 'Раздел')\ngo\n"));
    }

    // The descriptor's rows of one side table, every column but the descriptor id.
    QStringList sideRows(const QString& table, int orderDescId) const
    {
        return rows(QStringLiteral("select (to_jsonb(t) - 'order_desc_id')::text from %1 t where order_desc_id = %2 order by 1")
                        .arg(table)
                        .arg(orderDescId));
    }

    QStringList pages(int orderDescId) const
    {
        return rows(QStringLiteral("select editor_uid, page_number from order_views where order_desc_id = %1 "
                                   "order by page_number, editor_uid")
                        .arg(orderDescId));
    }

    static QStringList sideTables()
    {
        return {QStringLiteral("order_views"), QStringLiteral("SQL_descriptors"), QStringLiteral("order_checks"),
                QStringLiteral("sec_checks")};
    }
};

TEST_F(OrderDescriptorSettingsTest, StandardPagesAreAddedOnlyWhereMissing)
{
    struct Case
    {
        const char* shape;
        std::function<void()> prepare;
        int orderDescId;
    };
    const Case cases[] = {
        {"pages of the first version", [] {}, 273},
        {"pages per document version", [] { addPageVersions(); }, 274},
    };
    for (const Case& c : cases) {
        c.prepare();
        run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values"
                           " (%1, 'regform', 0), (%1, 'History', 7)\ngo\n")
                .arg(c.orderDescId));
        for (int round = 1; round <= 2; ++round) {
            AddStandardOrderViews(c.orderDescId, QStringLiteral("190_4"));
            EXPECT_EQ(pages(c.orderDescId),
                      QStringList({QStringLiteral("regform|0"), QStringLiteral("190_4|1"), QStringLiteral("reports|2"),
                                   QStringLiteral("files|4"), QStringLiteral("History|7")}))
                << c.shape << ", run " << round << ": the pages present, in any letter case, keep their place";
        }
    }
}

TEST_F(OrderDescriptorSettingsTest, MatchingPageIsAddedOnce)
{
    run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (20, 'MATCHING', 6)\ngo\n"));
    struct Case
    {
        const char* what;
        int orderDescId;
        bool hadIt;
        QStringList expected;
    };
    const Case cases[] = {
        {"descriptor without the page", 273, false, {QStringLiteral("matching|5")}},
        {"descriptor with the page in other letters", 20, true, {QStringLiteral("MATCHING|6")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasMatchingOrderView(c.orderDescId), c.hadIt) << c.what;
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

    DeleteOrderDescriptorSettings(18);
    AddStandardOrderViews(18, QStringLiteral("40_2"));

    EXPECT_EQ(pages(18), QStringList({QStringLiteral("regform|0"), QStringLiteral("40_2|1"), QStringLiteral("reports|2"),
                                      QStringLiteral("history|3"), QStringLiteral("files|4")}));
    for (const QString& table : {QStringLiteral("SQL_descriptors"), QStringLiteral("order_checks"), QStringLiteral("sec_checks")})
        EXPECT_TRUE(sideRows(table, 18).isEmpty()) << table.toStdString();
    QStringList other;
    for (const QString& table : sideTables())
        other << sideRows(table, 19);
    EXPECT_EQ(other, untouched) << "descriptor 19 keeps its settings";
}

TEST_F(OrderDescriptorSettingsTest, CopyGivesTheNewDescriptorEverySettingOfTheSource)
{
    seedDescriptors();
    struct Case
    {
        const char* shape;
        std::function<void()> prepare;
        int dest;
    };
    const Case cases[] = {
        {"tables of the first version", [] {}, 60},
        {"pages per document version, checks with a type",
         [] {
             addPageVersions();
             addCheckTypes();
             run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number, doc_version_id)"
                                " values (18, '40_1', 1, 90)\ngo\n"
                                "update order_checks set check_type = 'R' where order_desc_id = 18 and variant = '1'\ngo\n"
                                "update sec_checks set check_type = 'X' where order_desc_id = 18\ngo\n"));
         },
         61},
    };
    for (const Case& c : cases) {
        c.prepare();
        QStringList source;
        for (const QString& table : sideTables())
            source << sideRows(table, 18);

        CopyOrderDescriptorSettings(18, c.dest);

        for (const QString& table : sideTables())
            EXPECT_EQ(sideRows(table, c.dest), sideRows(table, 18)) << c.shape << ": " << table.toStdString();
        QStringList after;
        for (const QString& table : sideTables())
            after << sideRows(table, 18);
        EXPECT_EQ(after, source) << c.shape << ": the source is unchanged";
    }

    CopyOrderAndSecChecks(18, 62);
    EXPECT_TRUE(pages(62).isEmpty());
    EXPECT_TRUE(sideRows(QStringLiteral("SQL_descriptors"), 62).isEmpty());
    EXPECT_EQ(sideRows(QStringLiteral("order_checks"), 62), sideRows(QStringLiteral("order_checks"), 18));
    EXPECT_EQ(sideRows(QStringLiteral("sec_checks"), 62), sideRows(QStringLiteral("sec_checks"), 18));
}

TEST_F(OrderDescriptorSettingsTest, CopyKeepsWhatTheDestinationHasAndAddsTheRest)
{
    seedDescriptors();
    run(QStringLiteral("insert into order_views (order_desc_id, editor_uid, page_number) values (60, 'REGFORM', 9)\ngo\n"
                       "insert into SQL_descriptors (order_desc_id, SQL_ID, SQL_TYPE, NUM) values (60, 'order40_2', 'DBF', 0)\ngo\n"
                       "insert into order_checks (order_desc_id, variant, field_name, required, length, caption)"
                       " values (60, '1', 'depo_acc_c', 'N', 0, 'прежняя')\ngo\n"));

    CopyOrderDescriptorSettings(18, 60);

    EXPECT_EQ(pages(60), QStringList({QStringLiteral("40_1|1"), QStringLiteral("reports|2"), QStringLiteral("history|3"),
                                      QStringLiteral("files|4"), QStringLiteral("REGFORM|9")}));
    EXPECT_EQ(rows(QStringLiteral("select SQL_TYPE, NUM, SQL_ID from SQL_descriptors where order_desc_id = 60 order by 1, 2")),
              QStringList({QStringLiteral("DBF|0|order40_2"), QStringLiteral("RPT|0|report40"),
                           QStringLiteral("SGN|0|header"), QStringLiteral("SGN|1|sgn40")}));
    EXPECT_EQ(rows(QStringLiteral("select variant, field_name, required, length, caption from order_checks "
                                  "where order_desc_id = 60 order by 1")),
              QStringList({QStringLiteral("1|depo_acc_c|N|0|прежняя"), QStringLiteral("2|SECTION_C|N|17|Раздел")}));
    EXPECT_EQ(sideRows(QStringLiteral("sec_checks"), 60), sideRows(QStringLiteral("sec_checks"), 18));
}

TEST_F(OrderDescriptorSettingsTest, OrderCheckIsInsertedOnce)
{
    addCheckTypes();
    AddOrderCheck(117, QStringLiteral("1"), QStringLiteral("deal_date"), QStringLiteral("Y"), 0,
                  QStringLiteral("Поле 'Дата заключения'"), QStringLiteral("X"));
    AddOrderCheck(117, QStringLiteral("1"), QStringLiteral("deal_num"), QStringLiteral("Y"), 16, QStringLiteral("№ сделки"),
                  QString());
    const QStringList expected{QStringLiteral("1|deal_date|Y|0|Поле 'Дата заключения'|X"),
                               QStringLiteral("1|deal_num|Y|16|№ сделки|")};
    EXPECT_EQ(rows(QStringLiteral("select variant, field_name, required, length, caption, check_type from order_checks "
                                  "where order_desc_id = 117 order by 2")),
              expected);

    const QString error = ErrorOf([] {
        AddOrderCheck(117, QStringLiteral("1"), QStringLiteral("DEAL_DATE"), QStringLiteral("Y"), 0, QStringLiteral("x"),
                      QStringLiteral("X"));
    });
    EXPECT_TRUE(error.startsWith(QStringLiteral("SQL statement: \rinsert into order_checks"))) << error.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select variant, field_name, required, length, caption, check_type from order_checks "
                                  "where order_desc_id = 117 order by 2")),
              expected);
}

TEST_F(OrderDescriptorSettingsTest, ActiveFlagTakesTheFormOfTheColumn)
{
    run(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) values (123, '13/0', 'Y'), (124, '13/1', 'Y')\ngo\n"));
    const QString flags = QStringLiteral("select order_desc_id, isactive from order_descriptors order by 1");

    SetOrderDescriptorActive(124, false);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|Y"), QStringLiteral("124|N")}));
    SetOrderDescriptorActive(124, true);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|Y"), QStringLiteral("124|Y")}));
    EXPECT_NE(ErrorOf([] { ExecuteStatement(QStringLiteral("update order_descriptors set isactive = FALSE where order_desc_id = 124")); }),
              QStringLiteral("(no error)"))
        << "a one-letter text column takes no Boolean";

    // A database whose isactive is still the old desktop database's yes/no column.
    run(QStringLiteral("alter table order_descriptors alter column isactive type boolean using isactive = 'Y'\ngo\n"));
    SetOrderDescriptorActive(123, false);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|false"), QStringLiteral("124|true")}));
    SetOrderDescriptorActive(123, true);
    EXPECT_EQ(rows(flags), QStringList({QStringLiteral("123|true"), QStringLiteral("124|true")}));
}

} // namespace
