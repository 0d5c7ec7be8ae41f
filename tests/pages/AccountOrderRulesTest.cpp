// The decisions of the plain account orders' pages: which blocking codes take
// a reason, when the lifted blocking's basis is asked for, and where the
// depositories' list belongs.
#include "pages/orders-accounts/AccountOrderRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// The code is compared as a whole: "12" begins with a blocking code but is treated like "3" or an
// empty one, so its reason is disabled and cleared.
TEST(AccountOrderRulesTest, ABlockingOrALiftedOneTakesARequiredReasonAndAnyOtherCodeClearsIt)
{
    struct Case
    {
        const char* code;
        bool enabled;
        bool required;
        bool cleared;
    };
    const Case cases[] = {
        {"1", true, true, false},
        {"2", true, true, false},
        {"3", false, false, true},
        {"", false, false, true},
        {"0", false, false, true},
        {"12", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TBlockingReason reason = BlockingReason(QString::fromLatin1(c.code));
        EXPECT_EQ(reason.enabled, c.enabled);
        EXPECT_EQ(reason.required, c.required);
        EXPECT_EQ(reason.cleared, c.cleared);
    }
}

// One "2" among the codes is enough, wherever it stands. Empty codes do not count, and an empty
// list lifts nothing.
TEST(AccountOrderRulesTest, AnyLiftedBlockingAsksForTheLiftedBlockingsBasis)
{
    EXPECT_FALSE(LiftsBlocking({QStringLiteral("1"), QStringLiteral("3"), QString()}));
    EXPECT_TRUE(LiftsBlocking({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
    EXPECT_TRUE(LiftsBlocking({QStringLiteral("2"), QString(), QString()}));
    EXPECT_FALSE(LiftsBlocking({}));
}

// The constant is pinned to "3" because a new order's open_sections field is expected to hold that
// value.
TEST(AccountOrderRulesTest, OnlyTheSubDepositoriesChoiceListsDepositories)
{
    EXPECT_TRUE(ListsDepositories(QStringLiteral("2")));
    for (const char* other : {"1", "3", ""})
        EXPECT_FALSE(ListsDepositories(QString::fromLatin1(other))) << other;
    EXPECT_EQ(kOpenEverywhere, QStringLiteral("3"));
}

// The statement keeps the place :p0 whatever the code is, so the apostrophe in D'1 cannot end a
// literal. The code itself appears just in the caption, where it is plain text.
TEST(AccountOrderRulesTest, TheDepositorsAccountsAreLookedUpByABoundCode)
{
    const TDepositorAccounts accounts = DepositorAccountsLookup(QStringLiteral("D'1"));
    EXPECT_EQ(accounts.sql, QStringLiteral("select * from accounts where person_code = :p0"));
    EXPECT_EQ(accounts.caption, QStringLiteral("Счета депонента D'1"));
}

} // namespace
