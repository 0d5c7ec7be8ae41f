// The rules of the transfers between two sections of one account over plain
// values: each side's checks, the characters of the codes and completeness.
#include "pages/orders-accounts/Order20Rules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// The two tables go through the four combinations of their two flags. On the source side they are
// account and identifier, on the target side the account and the source section, so the target's
// checks depend on what the source has been given.
TEST(Order20RulesTest, TheSourceAccountOrIdentifierDecidesWhatTheSidesNeed)
{
    struct Case
    {
        bool account, identifier;
        bool identifierDisabled, exact, sectionRequired, sectionDisabled, accountDisabled;
    };
    // Section required and section disabled are opposites in these rows and follow the account
    // alone. The identifier without an account disables both account and section (third row); the
    // account without an identifier disables the identifier, must be exact and needs its section
    // (second row).
    const Case cases[] = {
        {false, false, false, false, false, true, false},
        {true, false, true, true, true, false, false},
        {false, true, false, false, false, true, true},
        // Both, as a loaded order may hold them: nothing emptied unseen.
        {true, true, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "account " << c.account << " identifier " << c.identifier);
        const TOrder20SourceChecks checks = Order20SourceChecks(c.account, c.identifier);
        EXPECT_EQ(checks.identifierDisabled, c.identifierDisabled);
        EXPECT_EQ(checks.accountExact, c.exact);
        EXPECT_EQ(checks.sectionRequired, c.sectionRequired);
        EXPECT_EQ(checks.sectionDisabled, c.sectionDisabled);
        EXPECT_EQ(checks.accountDisabled, c.accountDisabled);
    }
    struct Target
    {
        // Here "section" is the source section, while the two section flags on the next line speak
        // of the target section.
        bool account, section;
        bool identifierDisabled, identifierRequired, sectionRequired, sectionDisabled;
    };
    // The target identifier is required just when neither account nor source section is given. A
    // source section without an account, the third row, disables the identifier and the target
    // section alike, so nothing can be filled on the target until the account is there.
    const Target targets[] = {
        {false, false, false, true, false, true},
        {true, false, true, false, true, false},
        {false, true, true, false, false, true},
        {true, true, true, false, true, false},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(testing::Message() << "account " << t.account << " source section " << t.section);
        const TOrder20TargetChecks checks = Order20TargetChecks(t.account, t.section);
        EXPECT_EQ(checks.identifierDisabled, t.identifierDisabled);
        EXPECT_EQ(checks.identifierRequired, t.identifierRequired);
        EXPECT_EQ(checks.sectionRequired, t.sectionRequired);
        EXPECT_EQ(checks.sectionDisabled, t.sectionDisabled);
    }
}

// An order is whole in two ways: both identifiers, or the account with both sections. An empty
// string stands for a value not given.
TEST(Order20RulesTest, IdentifiersOrAccountWithBothSectionsMakeAWholeOrder)
{
    struct Case
    {
        const char *sourceId, *targetId, *sourceSection, *targetSection, *account;
        bool incomplete;
    };
    // The incomplete rows take away one part at a time where they can: the third lacks the target
    // identifier, the fourth the target section, the sixth the account. The fifth shows that an
    // account without sections is not enough.
    const Case cases[] = {
        {"1", "2", "", "", "", false},
        {"", "", "00000000000000001", "00000000000000002", "MS0000000011", false},
        {"1", "", "", "", "", true},
        {"", "", "00000000000000001", "", "MS0000000011", true},
        {"", "", "", "", "MS0000000011", true},
        {"", "", "00000000000000001", "00000000000000002", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order20Incomplete(QString::fromLatin1(c.sourceId), QString::fromLatin1(c.targetId),
                                    QString::fromLatin1(c.sourceSection), QString::fromLatin1(c.targetSection),
                                    QString::fromLatin1(c.account)),
                  c.incomplete)
            << c.sourceId << "/" << c.targetId << " " << c.sourceSection << "/" << c.targetSection << " "
            << c.account;
}

// A single refused character is enough to refuse the whole text, wherever it stands.
TEST(Order20RulesTest, CodesHoldLatinLettersDigitsAndAFewSigns)
{
    EXPECT_TRUE(Order20TextAllowed(QStringLiteral("MS0000000011")));
    // Holds the eight signs that end the list in the message below, so the rule and the text shown
    // to the user are checked against each other.
    EXPECT_TRUE(Order20TextAllowed(QStringLiteral("ab.,-()+:?")));
    EXPECT_FALSE(Order20TextAllowed(QStringLiteral("MS00000000д1")));
    // A space is refused even inside a code of the usual 12 characters.
    EXPECT_FALSE(Order20TextAllowed(QStringLiteral("MS 000000011")));
    // The message is compared to the letter, including the missing space after the colon, and
    // takes the field's title as its argument.
    EXPECT_EQ(Order20AllowedCharsMessage(QStringLiteral("Счет депо")),
              QStringLiteral("В поле \"Счет депо\" могут содержаться только следующие "
                             "символы:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,-()+:?"));
}
