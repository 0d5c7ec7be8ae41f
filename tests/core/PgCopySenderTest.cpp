#include "core/data/DBLib.h"
#include "core/data/PgCopy.h"
#include "core/data/SqlDataSet.h"
#include "core/data/ZeltTrans.h"

#include "DUTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

class PgCopySender : public DUDatabaseTest
{
protected:
    void SetUp() override
    {
        DUDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Exec(QStringLiteral("create table masters (id integer primary key)"));
        Exec(QStringLiteral("create table details (id integer primary key, "
                            "master_id integer not null references masters)"));
    }

    // Lines "1\n2\n..." of one column, or of an id and its master.
    static QByteArray Lines(int from, int to, bool withMaster = false)
    {
        QByteArray lines;
        for (int i = from; i <= to; ++i)
            lines += QByteArray::number(i) + (withMaster ? "\t" + QByteArray::number(i) : QByteArray()) + '\n';
        return lines;
    }

    static TPgCopySender::TBatch Masters(int from, int to)
    {
        return {QStringLiteral("copy masters (id) from stdin"), Lines(from, to)};
    }
    static TPgCopySender::TBatch Details(int from, int to)
    {
        return {QStringLiteral("copy details (id, master_id) from stdin"), Lines(from, to, true)};
    }

    int CountOf(const QString& table) { return GetValue(QStringLiteral("select count(*) from ") + table).toInt(); }
};

// While a lot is on its way, the thread's next statement waits for it, so
// it sees every row; and a lot is sent only after the one before went in,
// so details sent later find their masters.
TEST_F(PgCopySender, StatementsAndLaterLotsWaitForTheLotInFlight)
{
    InThreadTransaction([&] {
        TPgCopySender sender;
        sender.Send({Masters(1, 50000)});
        EXPECT_EQ(CountOf(QStringLiteral("masters")), 50000);
        sender.Send({Masters(50001, 100000)});
        sender.Send({Details(1, 100000)});
        sender.Wait();
        EXPECT_EQ(CountOf(QStringLiteral("details")), 100000);
    });
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from details")).toInt(), 100000);
}

// A refused copy stops the rest of its lot and is raised once, at the next
// call of the sender or at the thread's next statement, with the server's
// own text; the transaction then rolls back without a second failure.
TEST_F(PgCopySender, ARefusalIsRaisedOnceWhereTheCallerGoesOn)
{
    struct TCase
    {
        const char* name;
        std::function<void(TPgCopySender&)> next; // where the refusal comes out
    };
    const TCase cases[] = {
        {"at the next lot", [](TPgCopySender& s) { s.Send({Masters(900, 901)}); }},
        {"at the wait", [](TPgCopySender& s) { s.Wait(); }},
        {"at a statement", [this](TPgCopySender&) { CountOf(QStringLiteral("masters")); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("delete from details; delete from masters"));
        const QString error = ErrorOf([&] {
            InThreadTransaction([&] {
                TPgCopySender sender;
                // The details' masters are missing: the second copy is refused
                // and the third never runs.
                sender.Send({Masters(1, 10), Details(500, 510), Masters(11, 20)});
                c.next(sender);
            });
        });
        EXPECT_TRUE(error.contains(QStringLiteral("details"))) << error.toStdString();
        EXPECT_EQ(Committed(QStringLiteral("select count(*) from masters")).toInt(), 0);
        // The connection is whole: the next transaction works.
        InThreadTransaction([&] {
            TPgCopySender sender;
            sender.Send({Masters(1, 3)});
            sender.Wait();
        });
        EXPECT_EQ(Committed(QStringLiteral("select count(*) from masters")).toInt(), 3);
    }
}

// A sender dropped with a lot in flight (a load that failed elsewhere)
// waits for it and leaves the refusal to the transaction, which rolls back.
TEST_F(PgCopySender, ASenderDroppedWithALotInFlightLeavesTheRollbackToTheTransaction)
{
    const QString error = ErrorOf([&] {
        InThreadTransaction([&] {
            TPgCopySender sender;
            sender.Send({Masters(1, 20000), Details(1, 20000)});
            throw Exception(QStringLiteral("Файл прочитан не весь"));
        });
    });
    EXPECT_EQ(error, QStringLiteral("Файл прочитан не весь"));
    EXPECT_EQ(Committed(QStringLiteral("select count(*) from masters")).toInt(), 0);
    EXPECT_EQ(CountOf(QStringLiteral("masters")), 0);
}

} // namespace
