/*
 * Exercises InitCounter on small tables: it gives ids to the rows that have none and brings the
 * counter named after the id column up to the highest id. Two of the tests run it both at once and
 * with its statements kept for later, and expect the same ids, counters and errors either way.
 * Setup goes through the update context, and the results are read over db().
 */
#include "UpdateTestSupport.h"

#include "core/Exceptions.h"
#include "updatelib/OrderDescriptorSettings.h"
#include "updatelib/UpdateContext.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class InitCounterTest : public UpdateContextFixture
{
protected:
    QString Schema() const override
    {
        // citext lets counter names compare without case, and the key on counter_id alone allows
        // one row per counter.
        return QStringLiteral("create table s_counters (counter_id citext not null primary key, counter_date timestamp(3),"
                              " counter_value integer, system varchar(1))");
    }

    // Gives value and system flag as one text, such as 3|Y, or (none) when the counter has no row.
    // A NULL value reads as nothing before the bar, so it cannot pass for 0.
    QString counter(const QString& name) const
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("select counter_value, system from s_counters where counter_id = '%1'").arg(name));
        return q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() : QStringLiteral("(none)");
    }

    // InitCounter run at once, or kept with a step's statements and sent
    // after it (the highest id then read where the statements run).
    static void initCounter(const QString& column, const QString& table, bool kept)
    {
        // The switch outlives the call, so it is put back on both ways out; left on, it would
        // affect the statements of the cases that follow. The closing call stands after the try,
        // so an error raised there reaches the caller without a second attempt to switch off.
        SetDeferredStatements(kept);
        try {
            InitCounter(column, table);
        } catch (...) {
            SetDeferredStatements(false);
            throw;
        }
        SetDeferredStatements(false);
    }
};

// New ids go on from the highest one in the table, in insertion order, wherever the empty rows
// stand: with n,10,n the first row gets 11 and the third 12. The counter ends at the larger of its
// stored value and the highest id: 40 against 2 stays 40, 2 against 8 becomes 8, and an empty
// table gives 0.
TEST_F(InitCounterTest, NumbersEveryRowWithoutIdAndSeedsTheCounter)
{
    struct Case
    {
        const char* what;
        const char* ids;                   // ids of the rows in insertion order, "n" for NULL
        std::optional<int> storedCounter;  // a counter that is there before
        const char* expectedIds;           // by name
        const char* expectedCounter;
    };
    const Case cases[] = {
        {"all ids empty", "n,n,n", {}, "a=1,b=2,c=3", "3|Y"},
        {"empty table", "", {}, "", "0|Y"},
        {"only later rows empty", "5,n,n", {}, "a=5,b=6,c=7", "7|Y"},
        {"first row empty, later ones numbered", "n,10,n", {}, "a=11,b=10,c=12", "12|Y"},
        {"all numbered", "3,1,2", {}, "a=3,b=1,c=2", "3|Y"},
        {"a counter ahead of the table keeps its value", "n,n", 40, "a=1,b=2", "40|Y"},
        {"a counter behind the table is brought up to it", "7,8", 2, "a=7,b=8", "8|Y"},
    };
    int n = 0;
    for (const bool kept : {false, true})
    for (const Case& c : cases) {
        // n runs on through both passes, so the fourteen runs use owners1 to owners14. The column
        // name is the counter's id, and with a new one each time no run meets a counter left by
        // another.
        const QString table = QStringLiteral("owners%1").arg(++n);
        const QString column = QStringLiteral("owner%1_id").arg(n);
        ExecuteStatement(QStringLiteral("create table %1 (%2 integer, name varchar(10))").arg(table, column));
        // The empty table case needs no parts at all; without SkipEmptyParts the empty text would
        // split into one empty part and lead to a malformed insert.
        const QStringList ids = QString::fromLatin1(c.ids).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < ids.size(); ++i)
            ExecuteStatement(QStringLiteral("insert into %1 (%2, name) values (%3, '%4')")
                                 .arg(table, column, ids[i] == QLatin1String("n") ? QStringLiteral("null") : ids[i],
                                      QString(QLatin1Char('a' + i))));
        if (c.storedCounter)
            ExecuteStatement(QStringLiteral("insert into s_counters (counter_id, counter_value, system) values ('%1', %2, 'Y')")
                                 .arg(column)
                                 .arg(*c.storedCounter));

        initCounter(column, table, kept);

        // An id left NULL would make the whole concatenated text NULL, so the row's name would be
        // missing from the list as well.
        EXPECT_EQ(columnDirect(db(), QStringLiteral("select name || '=' || %1 from %2 order by name").arg(column, table))
                      .join(QLatin1Char(',')),
                  QString::fromLatin1(c.expectedIds))
            << c.what << (kept ? " (kept)" : "");
        EXPECT_EQ(counter(column), QString::fromLatin1(c.expectedCounter)) << c.what << (kept ? " (kept)" : "");
        // With every row numbered the column can become the table's key.
        EXPECT_NO_THROW(ExecuteStatement(QStringLiteral("alter table %1 add primary key (%2)").arg(table, column))) << c.what;
    }
}

// After the first run both phones have ids and the counter stands at 2. The second finds nothing
// to number and may neither raise the counter nor add another row for it.
TEST_F(InitCounterTest, SecondRunChangesNothing)
{
    ExecuteStatement(QStringLiteral("create table phones (phone_id integer, phone_num varchar(20))"));
    ExecuteStatement(QStringLiteral("insert into phones (phone_num) values ('1'), ('2')"));
    InitCounter(QStringLiteral("phone_id"), QStringLiteral("phones"));
    InitCounter(QStringLiteral("phone_id"), QStringLiteral("phones"));
    EXPECT_EQ(columnDirect(db(), QStringLiteral("select phone_num || '=' || phone_id from phones order by 1")),
              QStringList({QStringLiteral("1=1"), QStringLiteral("2=2")}));
    EXPECT_EQ(counter(QStringLiteral("phone_id")), QStringLiteral("2|Y"));
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from s_counters")).toInt(), 1);
}

TEST_F(InitCounterTest, MissingTableOrColumnAndBadNames)
{
    ExecuteStatement(QStringLiteral("create table phones (phone_id integer)"));
    struct Case
    {
        const char* what;
        QString column;
        QString table;
        QString sqlState; // empty: the name itself is refused
    };
    // 42P01 is PostgreSQL's code for an undefined table, 42703 for an undefined column. The third
    // case has no code, because the name has to be refused with EAssertionFailed instead of an SQL
    // error.
    const Case cases[] = {
        {"missing table", QStringLiteral("phone_id"), QStringLiteral("no_phones"), QStringLiteral("42P01")},
        {"missing column", QStringLiteral("no_id"), QStringLiteral("phones"), QStringLiteral("42703")},
        {"not a name", QStringLiteral("phone_id"), QStringLiteral("phones; drop table phones"), QString()},
    };
    // Indexed by kept: 0 collects the messages of the runs at once, 1 those of the deferred runs,
    // both in case order.
    QStringList messages[2];
    for (const bool kept : {false, true})
    for (const Case& c : cases) {
        if (c.sqlState.isEmpty()) {
            EXPECT_THROW(initCounter(c.column, c.table, kept), EAssertionFailed) << c.what;
        } else {
            try {
                initCounter(c.column, c.table, kept);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const EUpdateSqlError& e) {
                EXPECT_EQ(e.sqlState(), c.sqlState) << c.what;
                messages[kept] << e.message();
            }
        }
    }
    EXPECT_EQ(messages[true], messages[false]) << "kept, the failures raise what they raise at once";
    EXPECT_EQ(valueDirect(db(), QStringLiteral("select count(*) from s_counters")).toInt(), 0);
    // phones has to be there still after the case whose table name carries a drop statement.
    EXPECT_TRUE(valueDirect(db(), QStringLiteral("select count(*) from phones")).isValid());
}

} // namespace
