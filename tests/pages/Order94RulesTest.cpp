// The rules of order 94 over plain values: the depositor's characters, how
// a row's flags bound its account and section types, when setting the
// all-sections flag asks first, and the lookups narrowed by bound values.
#include "pages/orders-accounts/Order94Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// Calls the rule functions directly with literal values, without a database or a window, and
// compares the flags, limits, SQL text, bound values and Russian messages they return. The tests
// share no state, so they can run in any order. The lookup test also ties the parts of one result
// together: the SQL must hold as many placeholders as there are bound values.
TEST(Order94RulesTest, TheDepositorTakesLettersDigitsAndTheExchangeMarksOnly)
{
    EXPECT_TRUE(Order94TextAllowed(QStringLiteral("MC0001200000")));
    EXPECT_TRUE(Order94TextAllowed(QStringLiteral("ab c.,-()/'+:?\r\n")));
    // The second string begins with Cyrillic letters that look like the Latin MC of the accepted
    // code above. Retyping it in Latin would make it a valid value and fail the test.
    for (const char* bad : {"MC_0001", "МС0001", "A;B", "A\"B", "A*B"})
        EXPECT_FALSE(Order94TextAllowed(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(Order94InvalidCharsMessage(QStringLiteral("Депонент")),
              QStringLiteral("В поле \"Депонент\" указаны недопустимые символы"));
}

TEST(Order94RulesTest, TheFlagsBoundTheAccountAndTheSectionList)
{
    EXPECT_EQ(Order94AccountCheck(false), TOrder94AccountCheck::Required);
    EXPECT_EQ(Order94AccountCheck(true), TOrder94AccountCheck::MustStayEmpty);
    const TOrder94SectionLimits all = Order94SectionLimits(true);
    EXPECT_EQ(all.minEntries, 0);
    // Since 0 already stands for no maximum, a list that must stay empty needs a value of its own,
    // -1.
    EXPECT_EQ(all.maxEntries, -1) << "no row can be added";
    const TOrder94SectionLimits some = Order94SectionLimits(false);
    EXPECT_EQ(some.minEntries, 1);
    EXPECT_EQ(some.maxEntries, 0) << "no maximum";
    // Only setting the flag on an edited row that has section rows asks.
    EXPECT_TRUE(Order94AskBeforeClearingSections(true, true, 2));
    EXPECT_FALSE(Order94AskBeforeClearingSections(true, true, 0));
    EXPECT_FALSE(Order94AskBeforeClearingSections(true, false, 2));
    EXPECT_FALSE(Order94AskBeforeClearingSections(false, true, 2));
    // An account without a type is refused while the flag is off; setting the flag or leaving the
    // account empty lifts that.
    EXPECT_TRUE(Order94AccountTypeAllowed(false, QStringLiteral("MS0000000011"), QStringLiteral("PASS")));
    EXPECT_FALSE(Order94AccountTypeAllowed(false, QStringLiteral("MS0000000011"), QString()));
    EXPECT_TRUE(Order94AccountTypeAllowed(true, QStringLiteral("MS0000000011"), QString()));
    EXPECT_TRUE(Order94AccountTypeAllowed(false, QString(), QString()));
}

TEST(Order94RulesTest, TheLookupsBindTheDepositorAndAccountAndNameThemInTheCaption)
{
    // The apostrophe would end a quoted SQL literal early if the code were pasted into the text,
    // so it has to arrive unchanged in the values.
    const TOrder94Lookup accounts = Order94AccountLookup(QStringLiteral("D'1"));
    EXPECT_TRUE(accounts.sql.endsWith(QStringLiteral("and accounts.person_code = :p0")));
    EXPECT_EQ(accounts.values, std::vector<QString>{QStringLiteral("D'1")});
    EXPECT_EQ(accounts.caption, QStringLiteral("Счета депонента D'1"));
    EXPECT_EQ(Order94AccountLookup(QString()).caption, QStringLiteral("Счета"));
    EXPECT_TRUE(Order94AccountLookup(QString()).values.empty());

    struct Case
    {
        const char* depositor;
        const char* account;
        bool allAccounts;
        std::vector<QString> values;
        const char* caption;
    };
    // In the second row the flag is set although an account is passed: MS1 then drops out of both
    // the values and the caption.
    const Case cases[] = {
        {"D1", "MS1", false, {QStringLiteral("D1"), QStringLiteral("MS1")}, "Разделы депонента D1 на счёте MS1"},
        {"D1", "MS1", true, {QStringLiteral("D1")}, "Разделы депонента D1"},
        {"", "MS1", false, {QStringLiteral("MS1")}, "Разделы на счёте MS1"},
        {"", "", false, {}, "Разделы"},
    };
    for (const Case& c : cases) {
        const TOrder94Lookup lookup = Order94SectionTypeLookup(QString::fromUtf8(c.depositor),
                                                               QString::fromUtf8(c.account), c.allAccounts);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(lookup.values, c.values);
        EXPECT_EQ(lookup.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(lookup.sql.count(QStringLiteral(":p")), int(c.values.size()));
        // With an empty depositor the searched text is a lone quote, so the last two rows demand
        // SQL with no quote at all.
        EXPECT_FALSE(lookup.sql.contains(QLatin1Char('\'') + QString::fromUtf8(c.depositor)));
        EXPECT_TRUE(lookup.sql.endsWith(QStringLiteral("order by\r\n  sections.section_type")));
    }
    EXPECT_EQ(Order94ClearSectionsQuestion(), QStringLiteral("Будут удалены все типы разделов\r\nПродолжить?"));
}
