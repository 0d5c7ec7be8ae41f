/*
 * Draws document numbers and ids from named counters in the s_counters table and compares the
 * results with the stored rows. The fixture loads the schema, freezes the clock and supplies the
 * collection from which a list takes its own connection, apart from the caller's transaction.
 * List() builds the list on first use, so rows that its creation should repair must be in place
 * before that. A trigger makes writes fail on request, and a hook records the pauses between
 * attempts instead of waiting.
 */
#include "core/Clock.h"
#include "core/data/ConnectionCollection.h"
#include "core/locks/CounterList.h"
#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/SqlDataSet.h"
#include "core/log/ZeltLogFile.h"
#include "core/data/ZeltTrans.h"

#include "DUTestSupport.h"
#include "ErrorOf.h"
#include "FixtureSql.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

class CounterListTest : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        DUDatabaseTest::SetUp();
        // The base set-up may skip or fail, and without a database the SQL below could not run.
        // TearDown still follows in that case and finds empty pointers.
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadFixtureSql(db(), QStringLiteral("counters_schema.sql"));
        GetLogFile()->SetFileName(m_dir.file(QStringLiteral("zelt.log")));
        m_connections = std::make_unique<TConnectionCollection>(db());
    }

    void TearDown() override
    {
        // The order follows ownership: lists hold connections taken from the collection, so they
        // go before it, and the collection goes before the base class finishes with the main
        // connection.
        FreeCounterList();
        m_list.reset();
        m_connections.reset();
        FreeLogFile();
        DUDatabaseTest::TearDown();
    }

    // A list whose pauses between attempts are only counted.
    TCounterList& List()
    {
        // Resetting m_list makes the next call build a new list, which reads the table again.
        // Tests use this after replacing rows behind the list's back.
        if (!m_list) {
            m_list = std::make_unique<TCounterList>(*m_connections);
            m_list->SetRetryPause([this](int attempt) { m_pauses.push_back(attempt); });
        }
        return *m_list;
    }

    // The time of day is not midnight, so a stored period start at 00:00 can be told apart from
    // the moment of the call.
    void On(const QDate& day) { m_clock.set(QDateTime(day, QTime(10, 30))); }

    // Makes the next n writes of s_counters rows fail (a server that is busy for a while).
    void FailNextWrites(int n)
    {
        if (!m_failing) {
            // The trigger counts writes with a sequence because nextval is not undone when the
            // exception rolls the statement back; a counter kept in a table would never advance.
            // With n = 2 the first two writes draw 1 and 2 and fail, and the third draws 3 and
            // passes. It fires for each row, so the tests' own writes to s_counters count as well.
            Exec(QStringLiteral("create table fail_limit (n integer); insert into fail_limit values (0);"
                                "create sequence fail_seq;"
                                "create function fail_counter() returns trigger language plpgsql as $$ begin "
                                "  if nextval('fail_seq') <= (select n from fail_limit) then "
                                "    raise exception 'busy'; end if; return new; end $$;"
                                "create trigger s_counters_busy before insert or update on s_counters "
                                "  for each row execute function fail_counter()"));
            m_failing = true;
        }
        // With false as its last argument, setval makes the next nextval return 1 itself, so the
        // count starts afresh on each call.
        Exec(QStringLiteral("update fail_limit set n = %1; select setval('fail_seq', 1, false)").arg(n));
    }

    // The column is pasted in as SQL, so an expression joining several columns works too. The id
    // is compared exactly: counters the list creates are stored in upper case, while rows a test
    // inserts keep their own spelling.
    QVariant Counter(const QString& id, const QString& column)
    {
        return Committed(QStringLiteral("select %1 from s_counters where counter_id = '%2'").arg(column, id));
    }

    TempDir m_dir;
    ManualClock m_clock{QDateTime(QDate(2024, 1, 31), QTime(10, 30))};
    ScopedClock m_useClock{m_clock};
    std::unique_ptr<TConnectionCollection> m_connections;
    std::unique_ptr<TCounterList> m_list;
    // Attempt numbers handed to the pause hook. It stays empty as long as writes succeed at the
    // first attempt.
    std::vector<int> m_pauses;
    bool m_failing = false;
};

TEST_F(CounterListTest, NewCounterIsCreatedAndStartsAtOne)
{
    EXPECT_EQ(List().GetCounter(QStringLiteral("FATCA_NUM")), QStringLiteral("1"));
    // In SQL, joining with || gives null if any part is null, so this match also shows that all
    // three columns are filled.
    EXPECT_EQ(Counter(QStringLiteral("FATCA_NUM"), QStringLiteral("system || '|' || period || '|' || counter_value"))
                  .toString(),
              QStringLiteral("Y|0|1"));
    EXPECT_EQ(Counter(QStringLiteral("FATCA_NUM"), QStringLiteral("counter_date")).toDate(), QDate(2024, 1, 31));
    // Names are matched without regard to case: the lower-case name continues the same row instead
    // of creating a second one.
    EXPECT_EQ(List().GetCounter(QStringLiteral("fatca_num")), QStringLiteral("2"));
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from s_counters")).toInt(), 1);
}

// One draw: the day the clock is set to and the full number expected on it.
struct PeriodStep
{
    QDate day;
    const char* expected;
};

struct PeriodCase
{
    const char* name;
    TCounterPeriod period;
    QDate storedDate; // null: no date stored
    int storedValue;
    std::vector<PeriodStep> steps;
    // What counter_date must hold after the last step: the first day of the period, not the day of
    // the draw. A quarterly draw on 1 December leaves 1 October.
    QDate lastPeriodStart;
};

TEST_F(CounterListTest, NumbersStartAgainWhenTheirPeriodBegins)
{
    // A number starts again at 1 when the day falls in a later period than the stored date. For
    // the quarter stored as 1 May with value 9, 15 May is still in April to June and gives 10,
    // while 1 July gives 1. The suffix /24 is plain stored text, which is why 31 December 2023
    // gives A-42/24.
    const PeriodCase cases[] = {
        {"day", cpDay, QDate(), 0,
         {{QDate(2024, 1, 31), "A-1/24"}, {QDate(2024, 1, 31), "A-2/24"}, {QDate(2024, 2, 1), "A-1/24"}},
         QDate(2024, 2, 1)},
        {"month across its end", cpMonth, QDate(), 0,
         {{QDate(2024, 1, 31), "A-1/24"}, {QDate(2024, 2, 1), "A-1/24"}, {QDate(2024, 2, 1), "A-2/24"},
          {QDate(2024, 2, 29), "A-3/24"}},
         QDate(2024, 2, 1)},
        {"calendar quarter", cpQuarter, QDate(), 0,
         {{QDate(2024, 2, 15), "A-1/24"}, {QDate(2024, 3, 2), "A-2/24"}, {QDate(2024, 3, 31), "A-3/24"},
          {QDate(2024, 4, 1), "A-1/24"}, {QDate(2024, 6, 30), "A-2/24"}, {QDate(2024, 7, 1), "A-1/24"},
          {QDate(2024, 12, 1), "A-1/24"}},
         QDate(2024, 10, 1)},
        {"quarter stored by the old March-based rule goes on", cpQuarter, QDate(2024, 5, 1), 9,
         {{QDate(2024, 5, 15), "A-10/24"}, {QDate(2024, 7, 1), "A-1/24"}},
         QDate(2024, 7, 1)},
        {"year", cpYear, QDate(2023, 1, 1), 41,
         {{QDate(2023, 12, 31), "A-42/24"}, {QDate(2024, 1, 1), "A-1/24"}},
         QDate(2024, 1, 1)},
    };
    for (const PeriodCase& c : cases) {
        Exec(QStringLiteral("delete from s_counters"));
        // The date brings its own quotes, so that a missing one can be written as the bare word
        // null.
        Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, counter_date, period, prefix, suffix, "
                            "system) values ('ORDER_NUM', %1, %2, '%3', 'A-', '/24', 'N')")
                 .arg(c.storedValue)
                 .arg(c.storedDate.isValid() ? QLatin1Char('\'') + c.storedDate.toString(Qt::ISODate) + QLatin1Char('\'')
                                             : QStringLiteral("null"))
                 .arg(int(c.period)));
        // Each case replaces the row directly in the table, so the list of the previous case is
        // dropped and a new one reads the new row.
        m_list.reset();
        for (const PeriodStep& step : c.steps) {
            On(step.day);
            EXPECT_EQ(List().GetCounter(QStringLiteral("ORDER_NUM")), QString::fromUtf8(step.expected))
                << c.name << " on " << step.day.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("counter_date")).toDateTime(),
                  QDateTime(c.lastPeriodStart, QTime(0, 0)))
            << c.name;
    }
    EXPECT_TRUE(m_pauses.empty());
}

// The value stored in the row, the number handed back and the value the row must hold afterwards.
struct GiveBackCase
{
    const char* name;
    int value;
    const char* number;
    int expected;
};

TEST_F(CounterListTest, NumberIsGivenBackOnlyWhileItIsTheLastOne)
{
    // With the prefix A- and the suffix /24, value 5 stands for A-5/24; giving that back leaves 4.
    // If the row is already at 6, or the text starts with B-, the value stays as it is.
    const GiveBackCase cases[] = {
        {"the last number", 5, "A-5/24", 4},
        {"an older number", 6, "A-5/24", 6},
        {"another counter's form", 5, "B-5/24", 5},
    };
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, period, prefix, suffix, system) "
                        "values ('TRZT_NUM', 0, '3', 'A-', '/24', 'N')"));
    for (const GiveBackCase& c : cases) {
        // Set elsewhere: giving back reads the row afresh.
        Exec(QStringLiteral("update s_counters set counter_value = %1").arg(c.value));
        List().RollbackCounter(QStringLiteral("TRZT_NUM"), QString::fromUtf8(c.number));
        EXPECT_EQ(Counter(QStringLiteral("TRZT_NUM"), QStringLiteral("counter_value")).toInt(), c.expected) << c.name;
    }
    // A number that is refused is no failed write: it leads to no further attempt.
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(CounterListTest, CachedIdsComeFromBlocksOfFifty)
{
    // The first draw reserves 1 to 50 by writing 50 to the row, then hands out 1.
    EXPECT_EQ(List().GetNextID(QStringLiteral("Phone_Id")), 1);
    EXPECT_EQ(Counter(QStringLiteral("PHONE_ID"), QStringLiteral("counter_value")).toInt(), 50);
    // The rest of the block needs no database at all.
    Exec(QStringLiteral("alter table s_counters rename to s_counters_away"));
    // With the table renamed, any access to it would fail, so ids 2 to 50 must come from memory.
    // An ASSERT stops at the first wrong id instead of reporting dozens.
    for (int expected = 2; expected <= 50; ++expected)
        ASSERT_EQ(List().GetNextID(QStringLiteral("phone_id")), expected);
    Exec(QStringLiteral("alter table s_counters_away rename to s_counters"));
    // The block is used up, so this draw needs the table again: it reserves 51 to 100 and stores
    // 100.
    EXPECT_EQ(List().GetNextID(QStringLiteral("PHONE_ID")), 51);
    EXPECT_EQ(Counter(QStringLiteral("PHONE_ID"), QStringLiteral("counter_value")).toInt(), 100);

    // Clearing forgets the rest of the block. Ids 52 to 100 are never handed out, and the next
    // draw reserves 101 to 150, so ids are unique but may have gaps.
    List().ClearCachedCounters();
    EXPECT_EQ(List().GetNextID(QStringLiteral("PHONE_ID")), 101);
    EXPECT_EQ(Counter(QStringLiteral("PHONE_ID"), QStringLiteral("counter_value")).toInt(), 150);
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(CounterListTest, PlainIdsAreTakenOneByOneAndNeverStartAgain)
{
    EXPECT_EQ(List().GetNextID(QStringLiteral("email_id")), 1);
    // More than a year passes between the two draws, yet the id simply goes on to 2.
    On(QDate(2025, 6, 1));
    EXPECT_EQ(List().GetNextID(QStringLiteral("email_id")), 2);
    EXPECT_EQ(Counter(QStringLiteral("EMAIL_ID"), QStringLiteral("counter_value")).toInt(), 2);
    // No zero date is written: an id counter has no period.
    EXPECT_TRUE(Counter(QStringLiteral("EMAIL_ID"), QStringLiteral("counter_date")).isNull());
    // Even with a period in the row, GetNextID ignores it and gives 3. GetCounter does respect it
    // and returns 1, so the two kinds of draw should not be mixed on one counter.
    Exec(QStringLiteral("update s_counters set period = '1' where counter_id = 'EMAIL_ID'"));
    EXPECT_EQ(List().GetNextID(QStringLiteral("EMAIL_ID")), 3);
    // A document number of the same counter starts its first period at 1.
    EXPECT_EQ(List().GetCounter(QStringLiteral("EMAIL_ID")), QStringLiteral("1"));
}

TEST_F(CounterListTest, CountersBehindTheirTablesAreRepairedAtCreation)
{
    // Each row shows one outcome of the repair. The phone counter at 3 is behind the largest id,
    // 10, and is raised to 11; 20 is ahead of 4 and stays; null becomes 0. Table person_reg_docs
    // has a row but no counter, and none is created for it.
    Exec(QStringLiteral("insert into phones select generate_series(1, 10);"
                        "insert into ol_sec_balances select generate_series(1, 4);"
                        "insert into person_reg_docs values (7);"
                        "insert into s_counters (counter_id, counter_value, system) values "
                        "('phone_id', 3, 'Y'), ('ol_sec_balance_id', 20, 'Y'), ('ol_register_id', null, 'Y')"));
    // Called only for its effect: building the list is what repairs the rows.
    List();
    EXPECT_EQ(Counter(QStringLiteral("phone_id"), QStringLiteral("counter_value")).toInt(), 11);
    EXPECT_EQ(Counter(QStringLiteral("ol_sec_balance_id"), QStringLiteral("counter_value")).toInt(), 20);
    EXPECT_EQ(Counter(QStringLiteral("ol_register_id"), QStringLiteral("counter_value")).toInt(), 0);
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from s_counters where counter_id = 'person_reg_doc_id'")).toInt(),
              0);
    // The rows were read repaired: the next id is the maximum + 2, at the first attempt.
    EXPECT_EQ(List().GetNextID(QStringLiteral("phone_id")), 12);
    // The block starts after the repaired 11, so it covers 12 to 61.
    EXPECT_EQ(Counter(QStringLiteral("phone_id"), QStringLiteral("counter_value")).toInt(), 61);
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(CounterListTest, CreationFailsWithoutTheRepairedTables)
{
    Exec(QStringLiteral("drop table person_reg_docs"));
    EXPECT_THROW(List(), ESqlError);
    // The constructor had to give its connection back before the exception left it; otherwise the
    // count would be 1.
    EXPECT_EQ(m_connections->Count(), 0);
}

TEST_F(CounterListTest, SetCounterWritesTheCounter)
{
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, counter_date, period, prefix, suffix, "
                        "system) values ('ORDER_NUM', 17, '2020-01-01', '0', null, null, 'N')"));
    On(QDate(2024, 3, 5));
    List().SetCounter(QStringLiteral("order_num"), 40, cpMonth, QStringLiteral("П-"), QStringLiteral("/м"));
    EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"),
                      QStringLiteral("counter_value || '|' || period || '|' || prefix || '|' || suffix"))
                  .toString(),
              QStringLiteral("40|1|П-|/м"));
    // The setting stores the current day itself, 5 March, not the start of the month. The next
    // draw falls in the same month and goes on from 40 to 41.
    EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("counter_date")).toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(List().GetCounter(QStringLiteral("ORDER_NUM")), QStringLiteral("П-41/м"));

    // Unlike GetCounter, which creates a counter it does not know, SetCounter raises an error for
    // an unknown name.
    EXPECT_EQ(ErrorOf([&] { List().SetCounter(QStringLiteral("NOPE"), 1, cpDay, QString(), QString()); }),
              QStringLiteral("Неизвестное имя счётчика: \"NOPE\""));
}

TEST_F(CounterListTest, SetCounterThatCannotBeWrittenIsNeverWrittenLater)
{
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, counter_date, period, prefix, system) "
                        "values ('ORDER_NUM', 17, '2024-01-01', '3', 'old-', 'N')"));
    // The list is built before the trigger exists, so it has already read the row with value 17
    // when the write fails.
    List();
    // One failure is enough for the error, which shows that SetCounter does not try again: a
    // second attempt would have passed the trigger.
    FailNextWrites(1);
    EXPECT_EQ(ErrorOf([&] { List().SetCounter(QStringLiteral("ORDER_NUM"), 5, cpDay, QStringLiteral("new-"), QString()); }),
              QStringLiteral("Ошибка установки значения \"5\" счётчика \"ORDER_NUM\""));
    // The server answers again: the next number is the counter's own, nothing of the failed setting.
    EXPECT_EQ(List().GetCounter(QStringLiteral("ORDER_NUM")), QStringLiteral("old-18"));
    EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("prefix || '|' || period")).toString(),
              QStringLiteral("old-|3"));

    // A row changed by another workstation since it was read is not overwritten either.
    Exec(QStringLiteral("update s_counters set counter_value = 30"));
    // The list still holds 18 from its last draw while the row says 30. SetCounter reports this as
    // an error rather than reading the row again, and the 30 survives.
    EXPECT_EQ(ErrorOf([&] { List().SetCounter(QStringLiteral("ORDER_NUM"), 5, cpDay, QString(), QString()); }),
              QStringLiteral("Ошибка установки значения \"5\" счётчика \"ORDER_NUM\""));
    EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("counter_value")).toInt(), 30);
}

TEST_F(CounterListTest, ChangedElsewhereIsRetriedOnFreshData)
{
    EXPECT_EQ(List().GetCounter(QStringLiteral("SEND_NO")), QStringLiteral("1"));
    // The list still remembers 1. Its next attempt finds the row changed, pauses once, reads 40
    // and gives 41, which is why exactly one pause is recorded below.
    Exec(QStringLiteral("update s_counters set counter_value = 40 where counter_id = 'SEND_NO'"));
    EXPECT_EQ(List().GetCounter(QStringLiteral("SEND_NO")), QStringLiteral("41"));
    EXPECT_EQ(m_pauses, std::vector<int>({1}));
}

// How many writes in a row fail, the error expected from the draw and the attempt numbers after
// which it must pause.
struct RetryCase
{
    const char* name;
    int failures;
    const char* error; // nullptr: a number is given
    std::vector<int> pauses;
};

TEST_F(CounterListTest, FailedWritesAreTriedSixTimes)
{
    Exec(QStringLiteral("insert into s_counters (counter_id, counter_value, period, system) "
                        "values ('ORDER_NUM', 0, '3', 'N')"));
    // There are six attempts with a pause between them, so at most five pauses. Five failures
    // still give a number at the sixth attempt; six failures end in the error, with no pause after
    // the last one. Running the five-failure case last also shows that the list works on after
    // giving up.
    const RetryCase cases[] = {
        {"two failures", 2, nullptr, {1, 2}},
        {"six failures", 6, "Заблокирована база данных. Попробуйте еще раз.", {1, 2, 3, 4, 5}},
        {"five failures", 5, nullptr, {1, 2, 3, 4, 5}},
    };
    // Numbers really given so far. It stays the same when a draw fails, so the next successful
    // draw must return the number the failed one did not use: 1, then the error, then 2.
    int issued = 0;
    for (const RetryCase& c : cases) {
        FailNextWrites(c.failures);
        m_pauses.clear();
        // If GetCounter throws, the comparison inside is skipped and got holds the message; the
        // branches below then check which of the two outcomes was due.
        const QString got = ErrorOf([&] {
            const QString number = List().GetCounter(QStringLiteral("ORDER_NUM"));
            EXPECT_EQ(number, QString::number(issued + 1)) << c.name;
        });
        if (c.error) {
            EXPECT_EQ(got, QString::fromUtf8(c.error)) << c.name;
        } else {
            EXPECT_EQ(got, QStringLiteral("(no error)")) << c.name;
            ++issued;
        }
        EXPECT_EQ(m_pauses, c.pauses) << c.name;
        EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("counter_value")).toInt(), issued) << c.name;
    }
}

TEST_F(CounterListTest, NumbersAreCommittedOutsideTheCallersTransaction)
{
    List();
    // The list takes one connection when it is created and keeps it, which lets it commit while
    // the caller's transaction is open.
    EXPECT_EQ(m_connections->Count(), 1);
    TZeltTransaction& transaction = ThreadTransaction();
    transaction.BeginTransaction();
    Exec(QStringLiteral("insert into dual values (2)"));
    EXPECT_EQ(List().GetCounter(QStringLiteral("ORDER_NUM")), QStringLiteral("1"));
    // The number is already committed here, before the caller's transaction ends.
    EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("counter_value")).toInt(), 1);
    transaction.RollbackTransaction();
    // Rolling back removes the row added to dual but not the number. A number drawn in a
    // transaction that fails is therefore used up unless it is given back.
    EXPECT_EQ(Counter(QStringLiteral("ORDER_NUM"), QStringLiteral("counter_value")).toInt(), 1);
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from dual")).toInt(), 1);
    m_list.reset();
    EXPECT_EQ(m_connections->Count(), 0);
}

// Two workstations, each with its list on its own connection, draw from one
// counter at the same time, with the real random pauses between attempts.
TEST_F(CounterListTest, TwoWorkstationsDrawDistinctNumbers)
{
    TCounterList first(*m_connections);
    TCounterList second(*m_connections);
    constexpr int Each = 100;
    std::vector<QString> drawn[2];
    QString failure[2];
    // An exception leaving a thread's function would end the whole process, so it is caught here
    // and its message kept for the main thread. Each thread writes only to its own slot, and the
    // slots are read after the joins.
    auto draw = [&](TCounterList& list, int who) {
        try {
            for (int i = 0; i < Each; ++i)
                drawn[who].push_back(list.GetCounter(QStringLiteral("RACE_NUM")));
        } catch (const Exception& e) {
            failure[who] = e.message();
        }
    };
    std::thread a(draw, std::ref(first), 0);
    std::thread b(draw, std::ref(second), 1);
    a.join();
    b.join();
    EXPECT_EQ(failure[0], QString());
    EXPECT_EQ(failure[1], QString());
    // The set drops duplicates. 200 different numbers with 1 as the smallest and 200 as the
    // largest leave room for neither a repeat nor a gap.
    std::set<int> numbers;
    for (const auto& list : drawn)
        for (const QString& n : list)
            numbers.insert(n.toInt());
    EXPECT_EQ(numbers.size(), size_t(2 * Each));
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 2 * Each);
    EXPECT_EQ(Counter(QStringLiteral("RACE_NUM"), QStringLiteral("counter_value")).toInt(), 2 * Each);
}

TEST_F(CounterListTest, OneListForTheProcess)
{
    // The first call must bring a collection; with none given and no list yet, it raises an error.
    EXPECT_THROW(GetCounterList(), EAssertionFailed);
    TCounterList* list = GetCounterList(m_connections.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetCounterList(), list);
    TConnectionCollection other(db());
    // Once the list exists, a collection passed later is ignored: the same list comes back and
    // nothing is taken from other.
    EXPECT_EQ(GetCounterList(&other), list);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(list->GetCounter(QStringLiteral("X_NUM")), QStringLiteral("1"));
    EXPECT_EQ(list->DataSet().RecordCount(), 1);
    FreeCounterList();
    // Freeing the list returns its connection, and the accessor is back in its initial state,
    // where a call without a collection fails.
    EXPECT_EQ(m_connections->Count(), 0);
    EXPECT_THROW(GetCounterList(), EAssertionFailed);
}

} // namespace
