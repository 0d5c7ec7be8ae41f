/*
 * Table-driven checks of the version text helpers: comparing two versions, stepping back to the
 * previous one, and reading the major and minor numbers. Each table row is one expectation whose
 * failure text names its inputs, so a new case needs only a new row.
 */
#include "core/Exceptions.h"
#include "core/text/VersionUtils.h"

#include <gtest/gtest.h>

namespace {

struct Comparison { const char* a; const char* b; int expected; };

TEST(VersionUtils, CompareVersionsTakesMinorsAsNumbers)
{
    // An absent minor equals 0, so 103 matches 103.0, and 10.10 is above 10.9 because 10 > 9.
    const Comparison cases[] = {
        {"181.1", "181", 1}, {"103", "103.0", 0}, {"99.5", "100", -1},
        {"10.10", "10.9", 1}, {"181", "181.1", -1}, {"42", "42", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
}

struct Previous { const char* version; bool majorsOnly; const char* expected; };

TEST(VersionUtils, PreviousVersionStepsBackOneStep)
{
    // With majorsOnly the minor is dropped and the major still steps back: 181.1 gives 180, not
    // 181.
    const Previous cases[] = {
        {"181.1", false, "181"}, {"181.2", false, "181.1"}, {"181", false, "180"},
        {"181.1", true, "180"}, {"2", false, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviousVersion(QString::fromLatin1(c.version), c.majorsOnly), QString::fromLatin1(c.expected))
            << c.version << (c.majorsOnly ? " majors only" : "");
}

TEST(VersionUtils, MajorAndMinorParts)
{
    EXPECT_EQ(VersionMajor(QStringLiteral("181.1")), 181);
    EXPECT_EQ(VersionMajor(QStringLiteral("17")), 17);
    EXPECT_EQ(VersionMinor(QStringLiteral("181.1")), 1);
    // An unreadable minor counts as 0, whereas an unreadable or empty major throws.
    EXPECT_EQ(VersionMinor(QStringLiteral("181.x")), 0);
    EXPECT_EQ(VersionMinor(QStringLiteral("181")), 0);
    EXPECT_THROW(VersionMajor(QString()), EConvertError);
    EXPECT_THROW(VersionMajor(QStringLiteral("abc.1")), EConvertError);
}

} // namespace
