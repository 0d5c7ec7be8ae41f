/*
 * Tests a paged document list on a live PostgreSQL server: the first page has to show at once, and
 * the total row count may come later or from a short page. The tests make timing repeatable with a
 * gate, an advisory lock that one session holds and that the list's statement waits for in every
 * session but the list's own. The usual path is to add orders, close the gate, open a model, check
 * what shows without a count, open the gate and wait for the total. Event processing matters,
 * since a test waits for results by running the event loop. The last test checks only the text of
 * the count statement.
 */
#include "core/Exceptions.h"
#include "mainwindow/AdditionalConnections.h"
#include "mainwindow/doclist/DocListModel.h"
#include "mainwindow/doclist/ListCount.h"
#include "mainwindow/doclist/ListTexts.h"

#include "MainWindowTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Orders of the list, the highest number first as the list orders them. The gate
// lets the list's own session through and holds every other one while the test
// holds its lock: a count on an additional connection waits there for as long
// as the test wants, a page of the list never does.
const char kGatedOrders[] = "select d.doc_id, d.doc_num, d.doc_status from documents d "
                            "where d.doc_type = 'ORDER' and list_gate() order by d.doc_id desc";
// The number is stored as text, so it is cast: compared as text, '31' would sort after '300' and
// drop out. With 450 orders this gives 300 rows, a total that cannot be confused with that of the
// full list.
const char kGatedFirstOrders[] = "select d.doc_id, d.doc_num, d.doc_status from documents d "
                                 "where d.doc_type = 'ORDER' and d.doc_num::int <= 300 and list_gate() order by d.doc_id desc";
// The function text, CloseGate and OpenGate must use the same key, or the gate holds nobody.
constexpr int kGateKey = 75013;
// Long enough never to be reached by a cancel that works, short enough to end a test whose cancel does not.
constexpr int kTimeLimitSeconds = 30;
// Has to stay well below the time limit of 30000 ms; otherwise a call that sat at the gate until
// the command timeout would still pass as prompt.
constexpr qint64 kPromptMs = 5000;

class DocListModelTest : public MainWindowDbTest
{
protected:
    // Records the backend pid of the session that Exec runs on, which must be the session given to
    // the models. In other sessions the function takes the shared lock and drops it at once: a
    // shared lock left behind would make the next CloseGate wait. Being volatile, its result is
    // not computed once and reused by the planner.
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table list_gate_session (pid integer)"));
        Exec(QStringLiteral("insert into list_gate_session values (pg_backend_pid())"));
        Exec(QStringLiteral("create function list_gate() returns boolean language plpgsql volatile as $$ begin "
                            "if pg_backend_pid() <> (select pid from list_gate_session) then "
                            "perform pg_advisory_lock_shared(%1); perform pg_advisory_unlock_shared(%1); end if; "
                            "return true; end $$")
                 .arg(kGateKey));
    }

    // Orders numbered 1 to count (the id grows with the number).
    void AddOrders(int count)
    {
        // A count of 0 adds nothing, as generate_series(1, 0) is empty. Numbering starts at 1 on
        // every call, so a second call repeats numbers but still adds rows.
        Exec(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read) "
                            "select timestamp '2024-03-01', 'ORDER', n::text, 'EDIT', 'WORK', 'N' from generate_series(1, %1) n")
                 .arg(count));
    }
    // The lock belongs to the session of Other() and outlasts the statement, so only that session
    // can release it. Such locks stack: each CloseGate needs its own OpenGate.
    void CloseGate() { ASSERT_TRUE(QSqlQuery(Other()).exec(QStringLiteral("select pg_advisory_lock(%1)").arg(kGateKey))); }
    void OpenGate() { ASSERT_TRUE(QSqlQuery(Other()).exec(QStringLiteral("select pg_advisory_unlock(%1)").arg(kGateKey))); }

    std::unique_ptr<TDocListModel> NewModel()
    {
        auto model = std::make_unique<TDocListModel>();
        model->SetConnection(db());
        model->SetCommandTimeout(kTimeLimitSeconds);
        return model;
    }
    // Runs the event loop while it waits, and returns false if no total has landed after 30000 ms.
    static bool WaitForCount(const TDocListModel& model)
    {
        return QTest::qWaitFor([&] { return model.Counted(); }, kTimeLimitSeconds * 1000);
    }
    static QString NumberAt(const TDocListModel& model, int row)
    {
        return model.Value(row, QStringLiteral("doc_num")).toString();
    }
};

// With 450 orders listed downwards, row r shows number 450 - r: row 199 ends the first page with
// 251, row 399 the second with 51, and row 449 shows 1.
TEST_F(DocListModelTest, TheFirstPageShowsWhileTheCountWaitsAndTheCountThenGrowsTheRows)
{
    AddOrders(450);
    TConnectionCollection* additional = AdditionalConnections();
    const struct
    {
        const char* where;
        bool additionalConnections;
    } cases[] = {{"on an additional connection", true}, {"on the list's own connection", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SetAdditionalConnections(c.additionalConnections ? additional : nullptr);
        ASSERT_EQ(AdditionalConnections() != nullptr, c.additionalConnections);
        // Closed before the list opens, or a quick count could finish before the checks on the
        // uncounted list.
        CloseGate();
        auto model = NewModel();
        QSignalSpy counted(model.get(), &TDocListModel::RowsCounted);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QElapsedTimer opening;
        opening.start();
        model->Open(QString::fromLatin1(kGatedOrders));
        EXPECT_LT(opening.elapsed(), kPromptMs) << "the page never waits for the count";
        EXPECT_FALSE(model->Counted());
        EXPECT_EQ(model->rowCount(), TDocListModel::kPageSize);
        EXPECT_EQ(model->PagesFetched(), 1) << "the fields come with the first page";
        EXPECT_EQ(model->Fields().fieldName(1), QStringLiteral("doc_num"));
        EXPECT_EQ(NumberAt(*model, 0), QStringLiteral("450"));
        EXPECT_EQ(NumberAt(*model, 199), QStringLiteral("251"));
        EXPECT_FALSE(model->Value(200, 0).isValid()) << "no row beyond the rows read";

        // Scrolling down reads the next page.
        ASSERT_TRUE(model->canFetchMore(QModelIndex()));
        model->fetchMore(QModelIndex());
        EXPECT_EQ(model->rowCount(), 2 * TDocListModel::kPageSize);
        EXPECT_EQ(NumberAt(*model, 399), QStringLiteral("51"));
        // Two full pages, 400 rows, say nothing about where the list ends.
        EXPECT_FALSE(model->Counted());

        OpenGate();
        ASSERT_TRUE(WaitForCount(*model));
        EXPECT_EQ(model->rowCount(), 450);
        EXPECT_FALSE(model->canFetchMore(QModelIndex()));
        // Paging brought only rows 0 to 399, yet row 449 must give its value although nothing more
        // can be fetched.
        EXPECT_EQ(NumberAt(*model, 449), QStringLiteral("1"));
        ASSERT_EQ(counted.size(), 1);
        EXPECT_EQ(counted.at(0).at(0).toInt(), 450);
        ASSERT_FALSE(inserted.isEmpty());
        // The arguments of rowsInserted are parent, first and last, so the total of 450 adds rows
        // 400 to 449.
        EXPECT_EQ(inserted.last().at(1).toInt(), 400) << "the counted rows follow the rows read";
        EXPECT_EQ(inserted.last().at(2).toInt(), 449);
    }
    SetAdditionalConnections(additional);
}

// Each way of moving on while a count waits: it returns at once (the count's
// statement is cancelled on the server, or the join would wait for the gate),
// and what is counted afterwards belongs to the list shown.
TEST_F(DocListModelTest, MovingOnCancelsTheRunningCountAndItsResultNeverLands)
{
    AddOrders(450);
    enum class TMove { OpenAnother, Requery, Close, CancelCount };
    const struct
    {
        const char* name;
        TMove move;
        int rowsAfter;
        bool counted;
    } cases[] = {
        {"another list", TMove::OpenAnother, 300, true},
        {"read again", TMove::Requery, 450, true},
        {"closed", TMove::Close, 0, false},
        {"count cancelled", TMove::CancelCount, 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseGate();
        auto model = NewModel();
        model->Open(QString::fromLatin1(kGatedOrders));
        ASSERT_FALSE(model->Counted());
        // Created after Open, so it sees only what follows the move; one signal then means the new
        // list's count alone.
        QSignalSpy counted(model.get(), &TDocListModel::RowsCounted);
        // Give the count time to reach the gate.
        QTest::qWait(200);
        QElapsedTimer moving;
        moving.start();
        switch (c.move) {
        case TMove::OpenAnother:
            model->Open(QString::fromLatin1(kGatedFirstOrders));
            break;
        case TMove::Requery:
            model->Requery();
            break;
        case TMove::Close:
            model->Close();
            break;
        case TMove::CancelCount:
            model->CancelCount();
            break;
        }
        EXPECT_LT(moving.elapsed(), kPromptMs);
        // The lists opened by another Open or by Requery call the gate too, so their counts cannot
        // finish before this.
        OpenGate();
        if (c.counted)
            ASSERT_TRUE(WaitForCount(*model));
        else
            QTest::qWait(300);
        // Where no count is expected, the wait above ran the event loop for 300 ms, giving a stray
        // result time to show itself.
        EXPECT_EQ(model->Counted(), c.counted);
        EXPECT_EQ(model->rowCount(), c.rowsAfter);
        EXPECT_EQ(counted.size(), c.counted ? 1 : 0);
        if (c.counted && counted.size() == 1) {
            EXPECT_EQ(counted.at(0).at(0).toInt(), c.rowsAfter) << "no count of the list left lands here";
        }
    }
    // Destroyed with its count waiting.
    CloseGate();
    auto model = NewModel();
    model->Open(QString::fromLatin1(kGatedOrders));
    QTest::qWait(200);
    QElapsedTimer destroying;
    destroying.start();
    // The gate is still closed here, so the destructor has to end the waiting count itself to
    // return in time.
    model.reset();
    EXPECT_LT(destroying.elapsed(), kPromptMs);
    OpenGate();
}

// A page shorter than kPageSize proves the end of the list, so the total is known without a
// separate count. The gate stays closed throughout, which keeps such a count from supplying the
// answer.
TEST_F(DocListModelTest, AListWithinTheFirstPageIsCountedByIt)
{
    const struct
    {
        int orders;
        bool countedAtOnce;
    } cases[] = {{0, true}, {1, true}, {TDocListModel::kPageSize - 1, true}, {TDocListModel::kPageSize, false}};
    CloseGate();
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orders);
        // Adds only the difference to the previous case: 0, 1, 198 and 1 orders.
        AddOrders(c.orders - added);
        added = c.orders;
        auto model = NewModel();
        QSignalSpy counted(model.get(), &TDocListModel::RowsCounted);
        model->Open(QString::fromLatin1(kGatedOrders));
        EXPECT_EQ(model->Counted(), c.countedAtOnce);
        EXPECT_EQ(model->rowCount(), c.orders);
        EXPECT_EQ(model->canFetchMore(QModelIndex()), !c.countedAtOnce);
        if (c.countedAtOnce) {
            ASSERT_EQ(counted.size(), 1);
            EXPECT_EQ(counted.at(0).at(0).toInt(), c.orders);
            continue;
        }
        // A full first page may be the whole list: the next, empty, page tells so.
        model->fetchMore(QModelIndex());
        EXPECT_TRUE(model->Counted());
        EXPECT_EQ(model->rowCount(), c.orders);
    }
    OpenGate();
}

TEST_F(DocListModelTest, RequeryShowsNewRowsAndCountsAgain)
{
    AddOrders(450);
    auto model = NewModel();
    model->Open(QString::fromLatin1(kGatedOrders));
    ASSERT_TRUE(WaitForCount(*model));
    ASSERT_EQ(model->rowCount(), 450);
    Exec(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, keep_status, doc_read) "
                        "values (timestamp '2024-03-02', 'ORDER', '451', 'EDIT', 'WORK', 'N')"));
    model->Requery();
    // No events have run since Requery, so this shows that the old total of 450 was dropped.
    EXPECT_FALSE(model->Counted()) << "the count comes after the page again";
    EXPECT_EQ(NumberAt(*model, 0), QStringLiteral("451"));
    ASSERT_TRUE(WaitForCount(*model));
    EXPECT_EQ(model->rowCount(), 451);
}

TEST_F(DocListModelTest, ADocumentIsLocatedInTheRowsReadOrReadUpTo)
{
    AddOrders(450);
    const int other = AddDocument(QStringLiteral("REPORT"));
    CloseGate();
    auto model = NewModel();
    model->Open(QString::fromLatin1(kGatedOrders));
    ASSERT_FALSE(model->Counted());
    // LocateDocId takes the id, not the number, and ids need not start at 1, hence the lookup.
    const auto idOf = [&](int number) {
        return Scalar(QStringLiteral("select doc_id from documents where doc_type = 'ORDER' and doc_num = '%1'").arg(number)).toInt();
    };
    // Number 440 is at row 450 - 440 = 10, inside the page already read, so no second page is
    // needed.
    EXPECT_EQ(model->LocateDocId(idOf(440)), 10);
    EXPECT_EQ(model->PagesFetched(), 1);
    EXPECT_EQ(model->LocateDocId(other), -1);
    EXPECT_EQ(model->rowCount(), TDocListModel::kPageSize) << "a document not listed reads nothing";
    // Row 419 lies in the last, short, page: reading it ends the list.
    EXPECT_EQ(model->LocateDocId(idOf(31)), 419);
    EXPECT_EQ(model->rowCount(), 450);
    // The third page holds 50 rows, 400 to 449; the total comes from that, as the gate is still
    // closed.
    EXPECT_TRUE(model->Counted());
    EXPECT_EQ(NumberAt(*model, 419), QStringLiteral("31"));
    OpenGate();
}

// The list's own session satisfies the first half of the "or"; another session goes on to divide
// by its pid minus itself, which is zero. A plain 1 / 0 could be evaluated during planning and
// fail the list's own read as well.
TEST_F(DocListModelTest, AFailingCountLeavesTheRowsReadAndSaysWhy)
{
    AddOrders(250);
    // Fails on any session but the list's: the count's.
    const QString statement = QStringLiteral(
        "select d.doc_id, d.doc_num from documents d where d.doc_type = 'ORDER' and "
        "(pg_backend_pid() = (select pid from list_gate_session) or 1 / (pg_backend_pid() - pg_backend_pid()) = 1) "
        "order by d.doc_id desc");
    auto model = NewModel();
    QSignalSpy failed(model.get(), &TDocListModel::CountFailed);
    model->Open(statement);
    // The spy's wait accepts only a signal emitted after it starts, so the failure has to arrive
    // through the event loop, not from within Open.
    ASSERT_TRUE(failed.wait(kTimeLimitSeconds * 1000));
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("division by zero"))) << failed.at(0).at(0).toString().toStdString();
    EXPECT_FALSE(model->Counted());
    EXPECT_EQ(model->rowCount(), TDocListModel::kPageSize);
    // Paging still works after the failure: 250 - 200 leaves 50 rows, a short page.
    model->fetchMore(QModelIndex());
    EXPECT_TRUE(model->Counted()) << "the short page still ends the list";
    EXPECT_EQ(model->rowCount(), 250);
}

// The order cannot change the number of rows, so the text from "order by" on is cut, in either
// letter case and across line breaks. What stands before it is kept exactly, including the line
// break or leading blank, and a statement without an order is wrapped whole.
TEST(DocListCountSql, TheCountLeavesTheOrderOut)
{
    EXPECT_EQ(ListCountSql(QStringLiteral("select d.doc_id from documents d where d.x = 1\r\norder by\r\n  d.doc_id desc")),
              QStringLiteral("select count(*) from (select d.doc_id from documents d where d.x = 1\r\n) as qq"));
    EXPECT_EQ(ListCountSql(QStringLiteral(" select 1 from t ORDER BY d.doc_num ,d.doc_id ")),
              QStringLiteral("select count(*) from ( select 1 from t ) as qq"));
    EXPECT_EQ(ListCountSql(QStringLiteral("select 1")), QStringLiteral("select count(*) from (select 1) as qq"));
}

} // namespace
