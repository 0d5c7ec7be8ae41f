// The rules of the LEI verification request over plain values: the phone
// numbers' form, the registration document by the initiator's country, and
// the recipient's length.
#include "pages/corporate-actions/lei/IdentVerifRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// The last part is tried at both sides of its limit: 30 characters after the dash pass and 31
// fail. A space, a slash, a missing plus, four digits before the dash, none there, or nothing
// after it each make the number invalid.
TEST(IdentVerifRules, APhoneIsAPlusUpToThreeDigitsADashAndUpToThirtyCharactersWithoutSpaces)
{
    const struct
    {
        const char* phone;
        bool valid;
    } cases[] = {
        {"+7-4951234567", true},
        {"+7-(495)-123-45-67", true},
        {"+375-17+2(0)", true},
        {"+44-123456789012345678901234567890", true},
        {"+44-1234567890123456789012345678901", false},
        {"+7-495 1234567", false},
        {"7-4951234567", false},
        {"+7495-1234567", false},
        {"+-4951234567", false},
        {"+7-", false},
        {"+7-495/123", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneNumberValid(QString::fromLatin1(c.phone)), c.valid) << c.phone;
}

// The country is compared without regard to case, as "ru" gives the OGRN column too. An empty
// country counts as any other one and gets the registration number.
TEST(IdentVerifRules, RussiaGivesTheOgrnAndAnyOtherCountryTheRegistrationNumber)
{
    EXPECT_EQ(RegistrationDocumentOf(QStringLiteral("RU")).docType, QStringLiteral("OGRN"));
    EXPECT_EQ(RegistrationDocumentOf(QStringLiteral("ru")).column, QStringLiteral("ogrn_code"));
    EXPECT_EQ(RegistrationDocumentOf(QStringLiteral("DE")).docType, QStringLiteral("ARNU"));
    EXPECT_EQ(RegistrationDocumentOf(QString()).column, QStringLiteral("registr_c"));
}

// The three values are 12, 11 and 13 characters long. The function answers true for a wrong
// length, so only the first gives false.
TEST(IdentVerifRules, TheRecipientIsTwelveCharacters)
{
    EXPECT_FALSE(RecipientLengthWrong(QStringLiteral("KVB000000000")));
    EXPECT_TRUE(RecipientLengthWrong(QStringLiteral("KVB00000000")));
    EXPECT_TRUE(RecipientLengthWrong(QStringLiteral("KVB0000000000")));
}

} // namespace
