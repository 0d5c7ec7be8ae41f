/*
 * Runs a table of texts through ParseListDate and compares each result with a QDate. A text that
 * does not split into day, month and year, or that names no real calendar day, must give a null
 * QDate, which equals QDate().
 */
#include "documents/manager/ListDates.h"

#include <gtest/gtest.h>

namespace {

TEST(ListDates, DayMonthYearAtAnySeparatorElseNull)
{
    const struct
    {
        const char* text;
        QDate date;
    } cases[] = {
        {"05.03.2024", QDate(2024, 3, 5)},
        {"5-3-2024", QDate(2024, 3, 5)},
        {"05/03/2024", QDate(2024, 3, 5)},
        {"5,3,2024", QDate(2024, 3, 5)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"05.03-2024", QDate(2024, 3, 5)},
        {"29.02.2023", QDate()},
        {"32.01.2024", QDate()},
        {"05.03", QDate()},
        {"", QDate()},
        {"05..2024", QDate()},
        {"aa.03.2024", QDate()},
        {"05 03 2024", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseListDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

} // namespace
