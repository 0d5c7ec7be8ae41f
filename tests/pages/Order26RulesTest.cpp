// The rules of order 26 over plain values: each side's identifier against
// its account and section, the characters of the codes, the basis document's
// all-or-none rule, a line's quantity and the ISIN a line's code brings.
#include "pages/orders-accounts/Order26Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

TEST(Order26RulesTest, EachSidesAccountAndIdentifierDecideWhatIsRequiredAndWhatMustStayEmpty)
{
    struct Case
    {
        bool account;
        bool identifier;
        bool identifierDisabled, sectionRequired, sectionDisabled, accountDisabled, conflict;
    };
    const Case cases[] = {
        // Neither: the section must stay empty (the side's emptiness is the check's).
        {false, false, false, false, true, false, false},
        // The identifier alone: account and section must stay empty.
        {false, true, false, false, true, true, false},
        // The account alone: the identifier must stay empty, the section is required.
        {true, false, true, true, false, false, false},
        // Both, as a stored or loaded order holds them: nothing emptied, the account reported.
        {true, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        const TOrder26SideChecks checks = Order26SideChecks(c.account, c.identifier);
        SCOPED_TRACE(testing::Message() << "account " << c.account << ", identifier " << c.identifier);
        EXPECT_EQ(checks.identifierDisabled, c.identifierDisabled);
        EXPECT_EQ(checks.sectionRequired, c.sectionRequired);
        EXPECT_EQ(checks.sectionDisabled, c.sectionDisabled);
        EXPECT_EQ(checks.accountDisabled, c.accountDisabled);
        EXPECT_EQ(checks.accountConflict, c.conflict);
    }
    EXPECT_EQ(Order26AccountConflictMessage(), QStringLiteral("Поле \"Счет депо\" не должно быть заполнено"));
}

TEST(Order26RulesTest, CodesHoldOnlyDigitsAndCapitalLatinLetters)
{
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"MS0000000011", true},
        {"00000000000000001", true},
        {"Ms0000000011", false},
        {"MS 000000011", false},
        {"MS-000000011", false},
        {"MS'000000011", false},
    };
    for (const auto& [text, allowed] : cases)
        EXPECT_EQ(Order26TextAllowed(QString::fromLatin1(text)), allowed) << text;
    // Cyrillic capitals that look Latin are refused.
    EXPECT_FALSE(Order26TextAllowed(QStringLiteral("МС0000000011")));
    EXPECT_EQ(Order26InvalidCharsMessage(QStringLiteral("Счет депо")),
              QStringLiteral("В поле \"Счет депо\" указаны недопустимые символы"));
}

TEST(Order26RulesTest, TheBasisDocumentIsGivenWholeOrNotAtAll)
{
    struct Case
    {
        const char* name;
        const char* number;
        const char* date;
        bool incomplete;
    };
    const Case cases[] = {
        {"", "", "", false},
        {"Договор", "12", "01.12.2026", false},
        {"Договор", "", "", true},
        {"", "12", "", true},
        {"", "", "01.12.2026", true},
        {"Договор", "12", "", true},
        {"  ", " ", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order26BasisIncomplete(QString::fromUtf8(c.name), QString::fromUtf8(c.number),
                                         QString::fromUtf8(c.date)),
                  c.incomplete)
            << c.name << "/" << c.number << "/" << c.date;
    EXPECT_EQ(Order26BasisMessage(),
              QStringLiteral("Должны быть заполнены либо все реквизиты документы основания, либо ни одного"));
}

TEST(Order26RulesTest, AQuantityBelowZeroIsRefusedZeroAndTextThatIsNoNumberAreLeftToTheOtherChecks)
{
    const std::pair<const char*, bool> cases[] = {
        {"-1", true}, {"-0,5", true}, {"-0.5", true}, {"0", false},
        {"10", false}, {"0,001", false}, {"", false}, {"abc", false},
    };
    for (const auto& [text, negative] : cases)
        EXPECT_EQ(Order26QuantityNegative(QString::fromLatin1(text)), negative) << text;
}

TEST(Order26RulesTest, AFoundCodeBringsItsIsinAndAnUnknownCodeClearsTheLines)
{
    struct Case
    {
        bool found;
        const char* foundIsin;
        const char* lineIsin;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {true, "RU0001", "", QStringLiteral("RU0001")},
        {true, "RU0001", "RU0002", QStringLiteral("RU0001")},
        {true, "RU0001", "RU0001", std::nullopt},
        {true, "", "RU0002", QString()},
        {false, "", "RU0002", QString()},
        {false, "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> isin =
            Order26IsinAfterCode(c.found, QString::fromLatin1(c.foundIsin), QString::fromLatin1(c.lineIsin));
        EXPECT_EQ(isin.has_value(), c.result.has_value()) << c.found << c.lineIsin;
        if (isin && c.result)
            EXPECT_EQ(*isin, *c.result);
    }
}
