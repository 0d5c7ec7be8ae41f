#include "core/Exceptions.h"
#include "core/text/FormatText.h"

#include <gtest/gtest.h>

namespace {

struct Formatted { const char* format; QVariantList args; const char* expected; };

TEST(FormatText, FillsDirectivesAsMessagesWriteThem)
{
    const Formatted cases[] = {
        {"Файл «%s» не найден", {QStringLiteral("a.xml")}, "Файл «a.xml» не найден"},
        {"|%s %d\t|%s %s", {QStringLiteral("X"), qint64(12345678901LL), QStringLiteral("$1"), QStringLiteral("select")},
         "|X 12345678901\t|$1 select"},
        {"%1:s-%0:s-%s", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, "b-a-b"}, // goes on after %0
        {"[%5s][%-5s]", {QStringLiteral("ab"), QStringLiteral("cd")}, "[   ab][cd   ]"},
        {"%.3d|%4d|%-4d|%d", {7, 42, 42, -5}, "007|  42|42  |-5"},
        {"%.2s", {QStringLiteral("abcdef")}, "ab"},
        {"%x %.4x %u", {255, 26, -1}, "FF 001A 4294967295"},
        {"%f %.3f %.0f", {2.5, 3.14159, 2.4}, "2.50 3.142 2"},
        {"%e", {1500.0}, "1.50000000000000E+003"},
        {"%g %g %g", {0.1, 1e20, 100.0}, "0.1 1E+020 100"},
        {"100%% %s", {QStringLiteral("x")}, "100% x"},
        {"%s and %s", {5, QVariant()}, "5 and "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

struct Broken { const char* format; QVariantList args; const char* message; };

TEST(FormatText, BrokenFormatsRaiseConvertErrors)
{
    const Broken cases[] = {
        {"%d", {QStringLiteral("abc")}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {QStringLiteral("1.5")}, "Format '%f' invalid or incompatible with argument"},
        {"%s %s", {QStringLiteral("a")}, "No argument for format '%s %s'"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"ends with %", {}, "Format 'ends with %' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            FormatText(QString::fromUtf8(c.format), c.args);
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.format;
        }
    }
}

// Numbers written in a format are bounded: none wraps round to a negative index
// that would read before the arguments, and no width makes a text of gigabytes.
TEST(FormatText, NumbersOutOfRangeInAFormatAreFormatErrors)
{
    const char* formats[] = {
        "%4294967296:s",   // wraps to index 0 in 32 bits
        "%2147483648:s",   // wraps to a negative index
        "%99999999999:s",
        "%2147483647d",    // a width of two gigabytes
        "%.2147483647d",
        "%-4097s",
        "%.4097f",
        "%.99999999999999999999s",
    };
    for (const char* format : formats) {
        try {
            FormatText(QString::fromLatin1(format), {1, 2, QStringLiteral("x")});
            ADD_FAILURE() << format << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Format '%1' invalid or incompatible with argument")
                                       .arg(QString::fromLatin1(format))) << format;
        }
    }
    // The bound itself is still a width, and an index beyond the arguments is a missing one.
    EXPECT_EQ(FormatText(QStringLiteral("%4096d"), {7}).size(), 4096);
    EXPECT_THROW(FormatText(QStringLiteral("%7:s"), {1}), EConvertError);
}

// A type letter is an ASCII letter: "Ť" (U+0164) is not "%e" in disguise.
TEST(FormatText, ATypeOutsideAsciiIsAFormatError)
{
    EXPECT_THROW(FormatText(QStringLiteral("%Ť"), {1.5}), EConvertError);
}

} // namespace
