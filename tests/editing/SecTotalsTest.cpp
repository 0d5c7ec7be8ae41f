// Exact totals of securities quantities per code.
#include "editing/checks/SecTotals.h"

#include <gtest/gtest.h>

namespace {

// The numbers are given as text because a double holds about 16 significant digits, and the cases
// below need up to 32.
TBcd Dec_SecTotalsTest(const char* text)
{
    return TBcd::parse(QString::fromLatin1(text));
}

// Each case gives a pair of values with their sum, their difference and their order. Results are
// compared as text, so the form matters as well: 1.5 plus 1.50000 must read "3", without trailing
// zeros.
TEST(SecTotals, ArithmeticIsExactAtFourteenDecimals)
{
    const struct
    {
        const char* a;
        const char* b;
        const char* sum;
        const char* difference;
        // The expected result of CompareBcd is -1, 0 or 1 for a below, equal to or above b; 1.5
        // and 1.50000 compare as equal.
        int order;
    } cases[] = {
        {"1.5", "1.50000", "3", "0", 0},
        // 18 integer digits and 14 decimals: the widest value adds exactly.
        {"123456789012345678.12345678901234", "0.00000000000001", "123456789012345678.12345678901235",
         "123456789012345678.12345678901233", 1},
        {"1", "2.25", "3.25", "-1.25", -1},
        {"-0.1", "0.1", "0", "-0.2", -1},
        // A fifteenth decimal is rounded away before the operation.
        {"0.000000000000005", "0", "0.00000000000001", "0.00000000000001", 1},
    };
    for (const auto& c : cases) {
        // In the last case the 5 in the fifteenth place rounds up to 0.00000000000001, and adding
        // or subtracting 0 then leaves just that.
        EXPECT_EQ(AddBcd(Dec_SecTotalsTest(c.a), Dec_SecTotalsTest(c.b)).toString(), QString::fromLatin1(c.sum)) << c.a << " + " << c.b;
        EXPECT_EQ(SubtractBcd(Dec_SecTotalsTest(c.a), Dec_SecTotalsTest(c.b)).toString(), QString::fromLatin1(c.difference)) << c.a << " - " << c.b;
        EXPECT_EQ(CompareBcd(Dec_SecTotalsTest(c.a), Dec_SecTotalsTest(c.b)), c.order) << c.a << " <=> " << c.b;
    }
}

// The value 1000000000000000000 has 19 integer digits, one more than allowed. The limit holds for
// the operands themselves, for either sign and in either position, and a comparison raises just as
// an addition does.
TEST(SecTotals, AValueBeyondEighteenIntegerDigitsRaises)
{
    EXPECT_THROW(AddBcd(Dec_SecTotalsTest("1000000000000000000"), Dec_SecTotalsTest("1")), EBcdOverflowException);
    EXPECT_THROW(CompareBcd(Dec_SecTotalsTest("1"), Dec_SecTotalsTest("-1000000000000000000")), EBcdOverflowException);
}

// The quantity runs 10.5, 10.75 and then -9.25, over two spellings of the code. The amount added
// by AddQuantityDel is kept apart in the same item, so the 3 does not enter that total. The item
// keeps the spelling it was first added with, ABC.
TEST(SecTotals, OneItemPerCodeWhateverItsCase)
{
    TSecCollection totals;
    totals.AddQuantity(QStringLiteral("ABC"), Dec_SecTotalsTest("10.5"));
    totals.AddQuantity(QStringLiteral("abc"), Dec_SecTotalsTest("0.25"));
    totals.AddQuantityDel(QStringLiteral("Abc"), Dec_SecTotalsTest("3"));
    totals.AddQuantity(QStringLiteral("ABC"), Dec_SecTotalsTest("-20"));
    EXPECT_EQ(totals.Count(), 1);
    EXPECT_EQ(totals.GetQuantity(QStringLiteral("aBc")).toString(), QStringLiteral("-9.25")) << "below zero keeps the sign";
    EXPECT_EQ(totals.GetQuantityDel(QStringLiteral("ABC")).toString(), QStringLiteral("3"));
    ASSERT_NE(totals.GetItemBySC(QStringLiteral("abc")), nullptr);
    EXPECT_EQ(totals.GetItemBySC(QStringLiteral("abc"))->SecurityCode(), QStringLiteral("ABC"));
}

// A zero for the new code Y2 still makes an item, while a zero for X1 leaves its 7 alone.
TEST(SecTotals, ZeroMakesAnItemButChangesNone)
{
    TSecCollection totals;
    totals.AddQuantity(QStringLiteral("X1"), Dec_SecTotalsTest("7"));
    totals.AddQuantity(QStringLiteral("X1"), Dec_SecTotalsTest("0"));
    totals.AddQuantity(QStringLiteral("Y2"), Dec_SecTotalsTest("0"));
    EXPECT_EQ(totals.Count(), 2);
    EXPECT_EQ(totals.GetQuantity(QStringLiteral("X1")).toString(), QStringLiteral("7"));
    // GetQuantity gives 0 both for an item of zero and for a code that was not added, so the item
    // itself has to be looked up to tell them apart.
    ASSERT_NE(totals.GetItemBySC(QStringLiteral("Y2")), nullptr);
    EXPECT_TRUE(totals.GetQuantity(QStringLiteral("Y2")).isZero());
    // A code never added reads 0 and makes no item.
    EXPECT_TRUE(totals.GetQuantity(QStringLiteral("NONE")).isZero());
    EXPECT_TRUE(totals.GetQuantityDel(QStringLiteral("NONE")).isZero());
    // Checked after the two reads above, so an item made by reading would be found here and in the
    // count.
    EXPECT_EQ(totals.GetItemBySC(QStringLiteral("NONE")), nullptr);
    EXPECT_EQ(totals.Count(), 2);
}

} // namespace
