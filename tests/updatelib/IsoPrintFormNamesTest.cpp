/*
 * Runs IsoPrintFormResourceName over a table of version texts for one type id and compares each
 * result with the full resource name expected.
 */
#include "updatelib/IsoPrintFormNames.h"

#include <gtest/gtest.h>

namespace {

TEST(IsoPrintFormNamesTest, OnlyATrailingZeroMinorIsDropped)
{
    // Only a minor part that is exactly "0" goes: "10.0" becomes V10, while "2.10" and "3.00" stay
    // whole.
    const struct
    {
        const char* version;
        const char* expected;
    } cases[] = {
        {"1.0", "PRINT_FORM_seev.001_XSD_V1"},
        {"5.0", "PRINT_FORM_seev.001_XSD_V5"},
        {"10.0", "PRINT_FORM_seev.001_XSD_V10"},
        {"2.10", "PRINT_FORM_seev.001_XSD_V2.10"},
        {"1.05", "PRINT_FORM_seev.001_XSD_V1.05"},
        {"3.00", "PRINT_FORM_seev.001_XSD_V3.00"},
        {"2.1", "PRINT_FORM_seev.001_XSD_V2.1"},
        {"4", "PRINT_FORM_seev.001_XSD_V4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoPrintFormResourceName(QStringLiteral("seev.001"), QString::fromLatin1(c.version)),
                  QString::fromLatin1(c.expected))
            << c.version;
}

} // namespace
