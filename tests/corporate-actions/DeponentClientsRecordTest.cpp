// What the program reads of the last request of the deponent's W8TX clients
// on a copy of the chain's database: made today or not, its time (none on
// record: said so, never the old zero day), and a client with a W8TX form.
#include "pages/corporate-actions/beneficiary/DeponentClientsRecord.h"

#include "../pages/OrderPageTestSupport.h"

namespace {

class DeponentClientsRecordTest : public OrderPageTest
{
};

TEST_F(DeponentClientsRecordTest, TodayTheTimeAndTheW8TXFormFollowTheStoredRequest)
{
    Exec(QStringLiteral("delete from deponent_clients"));
    EXPECT_FALSE(DeponentClientsRequestedToday());
    EXPECT_FALSE(LastDeponentClientsRequestDate().has_value()) << "no request on record";
    EXPECT_FALSE(DeponentClientHasW8TX(QStringLiteral("C1")));

    Exec(QStringLiteral("insert into deponent_clients (code, short_name, f_or_p, w8tx_reg_date, request_date) values "
                        "('C1', 'Клиент один', 'LEGL', timestamp '2026-01-10', current_date - 1 + time '09:05:07'), "
                        "('C2', 'Клиент два', 'INDV', null, current_date - 1 + time '09:05:07')"));
    EXPECT_FALSE(DeponentClientsRequestedToday()) << "yesterday's request";
    ASSERT_TRUE(LastDeponentClientsRequestDate().has_value());
    EXPECT_EQ(LastDeponentClientsRequestDate()->time(), QTime(9, 5, 7));
    EXPECT_TRUE(DeponentClientHasW8TX(QStringLiteral("C1")));
    EXPECT_FALSE(DeponentClientHasW8TX(QStringLiteral("C2"))) << "stored without a W8TX form";
    EXPECT_FALSE(DeponentClientHasW8TX(QStringLiteral("C1' or '1' = '1")));

    Exec(QStringLiteral("update deponent_clients set request_date = now()"));
    EXPECT_TRUE(DeponentClientsRequestedToday());
}

} // namespace
