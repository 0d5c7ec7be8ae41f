/*
 * Checks exact decimal arithmetic on values of at most 38 digits: parsing, printing, comparing,
 * calculating, rounding and conversion from and to double. Most tests walk a table of decimal
 * texts, turn them into values and compare the printed result, so no expected value passes through
 * binary floating point. The limit is probed from both sides: results that just fit must come out
 * exact, and those that don't must raise an exception and never lose digits quietly.
 */
#include "core/text/Bcd.h"

#include <gtest/gtest.h>

#include <cmath>

#include "QStringPrinter.h"

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of TBcd and not in the anonymous one below. The scale is printed as well because equal values
// can differ in it, as 1.50 and 1.5 do.
[[maybe_unused]] static void PrintTo(const TBcd& v, std::ostream* os)
{
    *os << v.toString().toStdString() << " (scale " << v.scale() << ")";
}

namespace {

// Goes through the throwing parse, so a mistyped literal stops the test instead of being compared
// as zero.
TBcd B(const char* text)
{
    return TBcd::parse(QString::fromLatin1(text));
}

// The scale is what the value keeps from its text, not the number of decimals printed: "-123.4500"
// prints as -123.45 but has scale 4.
struct TextCase { const char* text; const char* printed; int scale; };

TEST(Bcd, ParsesAndPrintsPlainDecimalTexts)
{
    // In the last case the integer digit takes one of the 38 places, which leaves a scale of 37
    // for the zeros. A lone leading zero takes none, so the smallest value can have scale 38.
    const TextCase cases[] = {
        {"12345678901234567890.1234567890123456", "12345678901234567890.1234567890123456", 16},
        {"-12345678901234567890.1234567890123456", "-12345678901234567890.1234567890123456", 16},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999", 0},
        {"0.00000000000000000000000000000000000001", "0.00000000000000000000000000000000000001", 38},
        {"-123.4500", "-123.45", 4},
        {"+1", "1", 0},
        {".5", "0.5", 1},
        {"1.", "1", 0},
        {"0.07", "0.07", 2},
        {"-0.07", "-0.07", 2},
        {"007.10", "7.1", 2},
        {"-0.000", "0", 3},
        {"0", "0", 0},
        {"  42  ", "42", 0},
        // Zeros past the 38th decimal are dropped, since they carry nothing.
        {"1.0000000000000000000000000000000000000000", "1", 37},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const TBcd v = TBcd::fromString(QString::fromLatin1(c.text), &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.printed)) << c.text;
        EXPECT_EQ(v.scale(), c.scale) << c.text;
    }
}

TEST(Bcd, RejectsWhatIsNotADecimal)
{
    // Blanks around a number are accepted elsewhere in these tests, but a blank inside it is not.
    // Nor are an exponent, a comma or a sign without digits.
    const char* bad[] = {"", " ", "abc", "-", "+", ".", "1.2.3", "1,5", "1e3", "12a", "--1", "1 2", "0x10", "5-"};
    for (const char* text : bad) {
        // Starts as true so that a parser which forgets to report the failure is noticed.
        bool ok = true;
        const TBcd v = TBcd::fromString(QString::fromLatin1(text), &ok);
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(v.isZero()) << text;
        // The message has to quote the text exactly as given, blanks included, which EXPECT_THROW
        // could not check.
        try {
            TBcd::parse(QString::fromLatin1(text));
            ADD_FAILURE() << "no exception for " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"%1\" не является десятичным числом").arg(QString::fromLatin1(text)));
        }
    }
}

TEST(Bcd, RejectsMoreThan38Digits)
{
    // Both the digits in total and the decimals are limited. The last text has a single
    // significant digit and still fails, because that digit stands at the 39th decimal and, unlike
    // a zero there, cannot be dropped.
    const char* tooLong[] = {
        "100000000000000000000000000000000000000",       // 39 digits
        "1234567890123456789012345.1234567890123456",   // 41 significant digits
        "0.000000000000000000000000000000000000001",     // 39 decimals
    };
    for (const char* text : tooLong) {
        bool ok = true;
        TBcd::fromString(QString::fromLatin1(text), &ok);
        EXPECT_FALSE(ok) << text;
        EXPECT_THROW(TBcd::parse(QString::fromLatin1(text)), EBcdOverflowException) << text;
    }
}

TEST(Bcd, ComparesValuesNotForms)
{
    EXPECT_EQ(B("1.50"), B("1.5"));
    EXPECT_EQ(B("-0.0"), TBcd());
    EXPECT_EQ(B("100"), TBcd(100));
    EXPECT_LT(B("-2"), B("-1.99"));
    EXPECT_LT(B("0.00000000000000000000000000000000000001"), B("0.0000000000000000000000000000000000001"));
    // Brought to the common scale of 16, the left value would need 54 digits, so the comparison
    // may not rely on both sides fitting into 38.
    EXPECT_GT(B("99999999999999999999999999999999999999"), B("9999999999999999999999.9999999999999999"));
    EXPECT_NE(B("0.1"), B("0.10000000000000000000000000000000000001"));
    EXPECT_EQ(B("-3").sign(), -1);
    EXPECT_EQ(B("0.000").sign(), 0);
    EXPECT_EQ(B("0.3").sign(), 1);
}

struct Arith { const char* a; const char* b; const char* sum; const char* difference; const char* product; };

TEST(Bcd, AddsSubtractsAndMultipliesExactly)
{
    // Sums and products keep every digit. In the last case the product has 6 digits before the
    // point and 32 after it, which fills the 38 exactly.
    const Arith cases[] = {
        {"0.1", "0.2", "0.3", "-0.1", "0.02"},
        {"0.07", "100", "100.07", "-99.93", "7"},
        {"12345678901234567890.1234567890123456", "0.0000000000000001", "12345678901234567890.1234567890123457",
         "12345678901234567890.1234567890123455", "1234.56789012345678901234567890123456"},
        {"-1.5", "2.25", "0.75", "-3.75", "-3.375"},
        {"1.0000000000000000000", "1.0000000000000000000", "2", "0", "1"},
        {"9999999999999999999999.9999999999999999", "0.0000000000000001", "10000000000000000000000", "9999999999999999999999.9999999999999998",
         "999999.99999999999999999999999999999999"},
    };
    for (const auto& c : cases) {
        const TBcd a = B(c.a), b = B(c.b);
        EXPECT_EQ((a + b).toString(), QString::fromLatin1(c.sum)) << c.a << " + " << c.b;
        EXPECT_EQ((a - b).toString(), QString::fromLatin1(c.difference)) << c.a << " - " << c.b;
        EXPECT_EQ((a * b).toString(), QString::fromLatin1(c.product)) << c.a << " * " << c.b;
    }
}

TEST(Bcd, ArithmeticBeyond38DigitsRaises)
{
    const TBcd max = B("99999999999999999999999999999999999999");
    EXPECT_THROW(max + TBcd(1), EBcdOverflowException);
    EXPECT_THROW(-max - TBcd(1), EBcdOverflowException);
    EXPECT_THROW(max * TBcd(2), EBcdOverflowException);
    // Exact would need 39 digits: the sum is not silently rounded.
    EXPECT_THROW(B("1000000000000000000000000000000000000") + B("0.01"), EBcdOverflowException);
    // The only digit of the product lies past the 38th decimal. It raises instead of turning into
    // zero.
    EXPECT_THROW(B("0.0000000000000000001") * B("0.00000000000000000001"), EBcdOverflowException);
    // The overflow is a conversion error for callers that catch those.
    EXPECT_THROW(max * max, EConvertError);
    EXPECT_EQ((max - max).toString(), QStringLiteral("0"));
}

struct Rounding { const char* value; int decimals; const char* rounded; const char* truncated; };

TEST(Bcd, RoundsHalfAwayFromZeroAndTruncatesTowardsZero)
{
    // Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. 1.005 gives 1.01
    // because it is held exactly, while the nearest double lies just below it. A result of zero
    // loses its minus sign, as -0.004 shows.
    const Rounding cases[] = {
        {"0.5", 0, "1", "0"},
        {"-0.5", 0, "-1", "0"},
        {"1.5", 0, "2", "1"},
        {"2.5", 0, "3", "2"},
        {"-2.5", 0, "-3", "-2"},
        {"0.125", 2, "0.13", "0.12"},
        {"-0.125", 2, "-0.13", "-0.12"},
        {"0.1249999", 2, "0.12", "0.12"},
        {"-0.004", 2, "0", "0"},
        {"1.005", 2, "1.01", "1"},
        {"99.995", 2, "100", "99.99"},
        {"7", 2, "7", "7"},
        {"99999999999999999999999999999999999999", 0, "99999999999999999999999999999999999999",
         "99999999999999999999999999999999999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(B(c.value).round(c.decimals).toString(), QString::fromLatin1(c.rounded)) << c.value << " round " << c.decimals;
        EXPECT_EQ(B(c.value).truncate(c.decimals).toString(), QString::fromLatin1(c.truncated))
            << c.value << " truncate " << c.decimals;
    }
    // Rounding carries through 37 nines and yields a number of 38 digits, the longest that fits.
    EXPECT_EQ(B("9999999999999999999999999999999999999.5").round(0).toString(), QStringLiteral("10000000000000000000000000000000000000"));
    EXPECT_THROW(B("1.5").round(-1), EAssertionFailed);
}

struct Fixed { const char* value; int decimals; const char* text; };

TEST(Bcd, PrintsFixedDecimals)
{
    // Missing decimals are padded with zeros and surplus ones are rounded half away from zero, so
    // -0.005 gives -0.01 while -0.004 gives 0.00 without a sign.
    const Fixed cases[] = {
        {"12.5", 2, "12.50"}, {"0", 2, "0.00"}, {"-0.004", 2, "0.00"}, {"-0.005", 2, "-0.01"},
        {"1234.565", 2, "1234.57"}, {"0.07", 14, "0.07000000000000"}, {"3.7", 0, "4"}, {"-3.2", 0, "-3"},
        {"1.50", 1, "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B(c.value).toString(c.decimals), QString::fromLatin1(c.text)) << c.value << " with " << c.decimals;
}

struct Division { const char* a; const char* b; int decimals; const char* quotient; };

TEST(Bcd, DividesToTheAskedDecimals)
{
    // The quotient is rounded half away from zero at the asked decimals: 1 / 8 = 0.125 gives 0.13,
    // and 2 / -3 with no decimals gives -1. The last two cases show that operands at the edge of
    // the range don't lose the result on the way.
    const Division cases[] = {
        {"1", "3", 4, "0.3333"}, {"2", "3", 4, "0.6667"}, {"-2", "3", 4, "-0.6667"}, {"2", "-3", 0, "-1"},
        {"1", "8", 2, "0.13"}, {"-1", "8", 2, "-0.13"}, {"100.07", "0.07", 2, "1429.57"},
        {"12345678901234567890.1234567890123456", "1", 16, "12345678901234567890.1234567890123456"},
        {"1", "99999999999999999999999999999999999999", 38, "0.00000000000000000000000000000000000001"},
        {"0.00000000000000000000000000000000000001", "0.00000000000000000000000000000000000003", 2, "0.33"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B(c.a).divide(B(c.b), c.decimals).toString(), QString::fromLatin1(c.quotient)) << c.a << " / " << c.b;
    EXPECT_THROW(B("1").divide(TBcd(), 2), EBcdZeroDivide);
    // Dividing by 0.1 multiplies by ten, which makes a 39th digit.
    EXPECT_THROW(B("99999999999999999999999999999999999999").divide(B("0.1"), 0), EBcdOverflowException);
}

TEST(Bcd, IntegerAndFractionParts)
{
    // Both parts are cut towards zero and keep the sign, so -2 and -0.7 add up to -2.7 again.
    EXPECT_EQ(B("-2.7").integerPart().toString(), QStringLiteral("-2"));
    EXPECT_EQ(B("-2.7").fractionPart().toString(), QStringLiteral("-0.7"));
    EXPECT_EQ(B("12345678901234567890.1234567890123456").integerPart().toString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(B("12345678901234567890.1234567890123456").fractionPart().toString(), QStringLiteral("0.1234567890123456"));
    EXPECT_EQ(B("5").fractionPart(), TBcd());
}

struct FromDouble { double value; const char* text; };

TEST(Bcd, TakesDoublesThroughFifteenSignificantDigits)
{
    // Fifteen digits hide the binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and gives
    // 0.3. The price is that 123456789012345678 becomes 123456789012346000. Digits past the 38th
    // decimal go without an error, so 1e-40 gives 0.
    const FromDouble cases[] = {
        {0.07, "0.07"}, {0.1 + 0.2, "0.3"}, {1.005, "1.005"}, {-1234.56, "-1234.56"}, {100.0, "100"},
        {1e20, "100000000000000000000"}, {1.5e-7, "0.00000015"}, {-0.0, "0"}, {123456789012345678.0, "123456789012346000"},
        {1e-40, "0"}, {1.23456789012345e-30, "0.00000000000000000000000000000123456789"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBcd::fromDouble(c.value).toString(), QString::fromLatin1(c.text)) << c.value;
    // 1e38 has 39 digits before the point, so here the size raises, whereas a value that is too
    // small becomes zero.
    EXPECT_THROW(TBcd::fromDouble(1e38), EBcdOverflowException);
    EXPECT_THROW(TBcd::fromDouble(std::nan("")), EConvertError);
    EXPECT_THROW(TBcd::fromDouble(HUGE_VAL), EConvertError);
    EXPECT_DOUBLE_EQ(B("0.07").toDouble(), 0.07);
    EXPECT_DOUBLE_EQ(B("-12345.678").toDouble(), -12345.678);
}

} // namespace
