// The pledge rules read from the database: which kinds of encumbrance an
// order, an account type, a section type and a basis of operation accept.
#include "EditingTestSupport.h"

#include "editing/frames/EncumbranceRules.h"

namespace {

// Checks the lookups that decide which kinds of encumbrance are accepted, against rows the fixture
// inserts in the base class's rolled-back transaction. One test covers the two helpers that find
// an account's type and a section code's prefix. The other runs four yes-or-no rules through one
// table of cases. Three of those rules need a matching row in use to answer true, while the
// section rule also answers true when the account and section pair has no limit in use.
class EncumbranceRulesTest : public EditingDatabaseTest
{
protected:
    void SetUp() override
    {
        EditingDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp ends just that function, so it must be tested
        // here before Exec uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The kinds differ by one property each: ACPT has f_allow_in_order 0, OFFR is out of use,
        // and GRP2 belongs to G2, whose link to TA2 is switched off. PLED is inserted twice, so
        // the rules must answer true for two matching rows as well.
        Exec(QStringLiteral(
            "insert into account_types (account_type, description) values ('TA1', 'Тест'), ('TA2', 'Тест') on conflict do nothing;"
            "insert into accounts (account_code, person_code, account_type) values ('ACC-1', 'P1', 'TA1');"
            "insert into rmm_depo_acc_type_group (type_code, type_group_code, in_use) values "
            "  ('TA1', 'G1', 'Y'), ('TA2', 'G2', 'N');"
            "insert into pledge_accept_type (pledge_code, order_type_code, type_group_code, f_allow_in_order, in_use) "
            "values ('PLED', '10', 'G1', 1, 'Y'), ('PLED', '10', 'G1', 1, 'Y'), ('ACPT', '10', 'G1', 0, 'Y'),"
            "  ('OFFR', '10', 'G1', 1, 'N'), ('GRP2', '10', 'G2', 1, 'Y');"
            "insert into pledge_limit (depo_acc_type_code, section_type_code, pledge_code, in_use) values "
            "  ('TA1', 'S1', 'PLED', 'Y'), ('TA1', 'S1', 'OFFR', 'N'), ('TA1', 'S2', 'PLED', 'N');"
            "insert into pledge_accept_code_base (baco_code, pledge_code, order_type_code, in_use) values "
            "  ('B1', 'PLED', '10', 'Y'), ('B1', 'OFFR', '10', 'N')"));
    }
};

TEST_F(EncumbranceRulesTest, AccountTypeAndSectionPrefix)
{
    EXPECT_EQ(GetAccountType(QStringLiteral("P1"), QStringLiteral("ACC-1")), QStringLiteral("TA1"));
    EXPECT_EQ(GetAccountType(QStringLiteral("P2"), QStringLiteral("ACC-1")), QString()) << "another participant's";
    EXPECT_EQ(GetAccountType(QString(), QStringLiteral("ACC-1")), QString());
    EXPECT_EQ(GetAccountType(QStringLiteral("P1"), QString()), QString());
    EXPECT_EQ(DepoAccountPrefix(QStringLiteral("S1ABC")), QStringLiteral("S1"));
    EXPECT_EQ(DepoAccountPrefix(QString()), QString());
}

TEST_F(EncumbranceRulesTest, EachRuleCountsOnlyRowsInUseAndFailsOnAnEmptyArgument)
{
    using TRule = bool (*)(const QString&, const QString&, const QString&);
    // The rules share a signature but not an argument order: b is an order type for three of them
    // and an account type for the section rule.
    struct TCase
    {
        const char* rule;
        TRule function;
        const char* a;
        const char* b;
        const char* c;
        bool expected;
    };
    // The section rule turns on whether limits exist: TA1 with S1 has PLED in use, so ACPT is
    // refused; TA1 with S2 has just a row out of use, so ACPT passes. An empty kind fails even for
    // TA9, which has no limits.
    const TCase cases[] = {
        // kind, order type, account type
        {"in order", IsPledgeAllowedInOrder, "PLED", "10", "TA1", true},
        {"in order", IsPledgeAllowedInOrder, "ACPT", "10", "TA1", false},
        {"in order", IsPledgeAllowedInOrder, "OFFR", "10", "TA1", false},
        {"in order", IsPledgeAllowedInOrder, "GRP2", "10", "TA2", false},
        {"in order", IsPledgeAllowedInOrder, "PLED", "16", "TA1", false},
        {"in order", IsPledgeAllowedInOrder, "", "10", "TA1", false},
        {"in order", IsPledgeAllowedInOrder, "PLED", "10", "", false},
        {"for account", IsPledgeAcceptedForAccount, "PLED", "10", "TA1", true},
        {"for account", IsPledgeAcceptedForAccount, "ACPT", "10", "TA1", true},
        {"for account", IsPledgeAcceptedForAccount, "OFFR", "10", "TA1", false},
        {"for account", IsPledgeAcceptedForAccount, "GRP2", "10", "TA2", false},
        {"for account", IsPledgeAcceptedForAccount, "ACPT", "", "TA1", false},
        // kind, account type, section type
        {"for section", IsPledgeAllowedForSection, "PLED", "TA1", "S1", true},
        {"for section", IsPledgeAllowedForSection, "PLED", "TA1", "s1", true},
        {"for section", IsPledgeAllowedForSection, "OFFR", "TA1", "S1", false},
        {"for section", IsPledgeAllowedForSection, "ACPT", "TA1", "S1", false},
        {"for section", IsPledgeAllowedForSection, "ACPT", "TA1", "S2", true},
        {"for section", IsPledgeAllowedForSection, "ACPT", "TA9", "S1", true},
        {"for section", IsPledgeAllowedForSection, "", "TA9", "S1", false},
        {"for section", IsPledgeAllowedForSection, "ACPT", "TA9", "", false},
        // kind, order type, basis code
        {"for base", IsPledgeAcceptedForBase, "PLED", "10", "B1", true},
        {"for base", IsPledgeAcceptedForBase, "OFFR", "10", "B1", false},
        {"for base", IsPledgeAcceptedForBase, "PLED", "16", "B1", false},
        {"for base", IsPledgeAcceptedForBase, "PLED", "10", "", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.function(QString::fromLatin1(c.a), QString::fromLatin1(c.b), QString::fromLatin1(c.c)),
                  c.expected)
            << c.rule << ": " << c.a << ", " << c.b << ", " << c.c;
}

} // namespace
