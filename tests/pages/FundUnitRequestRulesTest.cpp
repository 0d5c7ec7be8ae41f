// The rules of the fund-unit orders' application: the request types of each
// order type, the balance and the attachments, the owner's person and
// characters, the multiple acquisition's quantity and when the fund names
// are read again.
#include "pages/orders-operations/FundUnitRequestRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

// Compares free rule functions with literal answers: codes go in, and lists, field rules, flags or
// message texts come back, with no page or database opened. The order type code links the tests,
// since 35/2, 36/2 and 36/35 decide the request types, whether a balance is asked and whether a
// quantity is refused. Table rows stream their input into the failure text, so a broken row names
// itself. The tests share no state and can run in any order.
TEST(FundUnitRequestRulesTest, EachFundUnitOrderOffersItsRequestTypes)
{
    struct Case
    {
        const char* orderType;
        QStringList values;
        QStringList texts;
    };
    // The order type has to match as a whole: "36" yields two empty lists although "36/2" and
    // "36/35" begin with it, and so does an empty code.
    const Case cases[] = {
        {"35/2", {"SINGLE_BUY", "MULTI_BUY"}, {"однократное приобретение", "многократное приобретение"}},
        {"36/2", {"REDEMPTION"}, {"погашение"}},
        {"36/35", {"EXCHANGE"}, {"обмен"}},
        {"36", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const TRequestTypes types = RequestTypesOf(QString::fromLatin1(c.orderType));
        // Values and texts are parallel lists, so their order matters as well as their content:
        // for 35/2 index 0 pairs SINGLE_BUY with the first text and index 1 pairs MULTI_BUY with
        // the second.
        EXPECT_EQ(types.values, c.values) << c.orderType;
        EXPECT_EQ(types.texts, c.texts) << c.orderType;
    }
}

TEST(FundUnitRequestRulesTest, TheBalanceIsAskedOnTheRedemptionAndTheDescriptionWithPaperAttachments)
{
    EXPECT_EQ(AccountBalanceRule(QStringLiteral("36/2")), TRequestFieldRule::Required);
    for (const char* other : {"35/2", "36/35", ""})
        EXPECT_EQ(AccountBalanceRule(QString::fromLatin1(other)), TRequestFieldRule::Disabled) << other;
    EXPECT_EQ(AttachmentsRule(QStringLiteral("Y")), TRequestFieldRule::Required);
    EXPECT_EQ(AttachmentsRule(QStringLiteral("N")), TRequestFieldRule::Disabled);
    // A null flag counts as "N", so an order without the flag does not demand a description.
    EXPECT_EQ(AttachmentsRule(QString()), TRequestFieldRule::Disabled);
    EXPECT_EQ(OwnerMissingMessage(), QStringLiteral("Необходимо указать владельца/приобретателя паев"));
}

TEST(FundUnitRequestRulesTest, TheMultipleAcquisitionTakesNoQuantity)
{
    // The result is true only when all three conditions meet. 35/2 with MULTI_BUY and "10" gives
    // true; changing the request type to SINGLE_BUY or the order type to 36/2 gives false. A
    // quantity of one space counts as not given, just like an empty one.
    const std::tuple<const char*, const char*, const char*, bool> cases[] = {
        {"35/2", "MULTI_BUY", "10", true},   {"35/2", "MULTI_BUY", "", false}, {"35/2", "MULTI_BUY", " ", false},
        {"35/2", "SINGLE_BUY", "10", false}, {"36/2", "MULTI_BUY", "10", false},
    };
    for (const auto& [orderType, requestType, quantity, given] : cases)
        EXPECT_EQ(MultiBuyQuantityGiven(QString::fromLatin1(orderType), QString::fromLatin1(requestType),
                                        QString::fromLatin1(quantity)),
                  given)
            << orderType << " / " << requestType << " / " << quantity;
    EXPECT_EQ(MultiBuyQuantityMessage(),
              QStringLiteral("Не допустимо указание количества приобретаемых паев при многократном приобретении"));
}

TEST(FundUnitRequestRulesTest, TheFundNamesAreReadAgainOnlyWhenACodeChanged)
{
    const QString pif = QStringLiteral("PIF1");
    const QString exch = QStringLiteral("PIF2");
    // The first pair holds the codes the names were last read for, the second pair the current
    // ones. Equal pairs mean the names already read still hold.
    EXPECT_FALSE(FundNamesStale(pif, exch, pif, exch));
    EXPECT_TRUE(FundNamesStale(pif, exch, QStringLiteral("PIF3"), exch));
    // Clearing a code is a change too: PIF2 turning into a null string makes the names stale.
    EXPECT_TRUE(FundNamesStale(pif, exch, pif, QString()));
    // Never read: the first look reads them.
    EXPECT_TRUE(FundNamesStale(QString(), QString(), pif, QString()));
    // Every code is bound, none formatted into the text.
    EXPECT_FALSE(FundNamesSql().contains(QLatin1Char('%')));
    EXPECT_TRUE(FundNamesSql().contains(QLatin1String(":P2")));
}

TEST(FundUnitRequestRulesTest, ANaturalPersonOwnerIsAskedMoreAndShowsHisOwnDocumentTypes)
{
    EXPECT_TRUE(OwnerNeedsBirthAndTaxStatus(QStringLiteral("I")));
    EXPECT_FALSE(OwnerNeedsBirthAndTaxStatus(QStringLiteral("J")));
    // A person type that is not set yet is treated like "J" here, so the extra fields are not
    // demanded before a type is chosen.
    EXPECT_FALSE(OwnerNeedsBirthAndTaxStatus(QString()));
    EXPECT_EQ(OwnerDocumentPersonType(QStringLiteral("I")), QStringLiteral("INDV"));
    EXPECT_EQ(OwnerDocumentPersonType(QStringLiteral("J")), QStringLiteral("LEGL"));
    EXPECT_EQ(OwnerDocumentDialogCaption(QStringLiteral("I")),
              QStringLiteral("Типы документов, удостоверяющих личность физического лица"));
    EXPECT_EQ(OwnerDocumentDialogCaption(QStringLiteral("J")),
              QStringLiteral("Типы документов о регистрации юридического лица"));
    EXPECT_EQ(PersonTypeText(QStringLiteral("J")), QStringLiteral("Юр. лицо"));
    EXPECT_EQ(PersonTypeText(QStringLiteral("I")), QStringLiteral("Физ. лицо"));
    EXPECT_EQ(TaxStatusText(QStringLiteral("1")), QStringLiteral("налоговый резидент"));
    EXPECT_EQ(TaxStatusText(QStringLiteral("2")), QStringLiteral("налоговый нерезидент"));
    // A missing status gives an empty text rather than one of the two residency texts. The
    // comparison does not tell a null QString from an empty one.
    EXPECT_EQ(TaxStatusText(QString()), QString());
}

TEST(FundUnitRequestRulesTest, TheOwnersCodesTakeOnlyTheirCharacters)
{
    // The document type set is wider than the digit set: "12 3" passes as a type because a space
    // is allowed there, but fails as digits. "12_3" fails both because of the underscore. An empty
    // text passes both, as it holds no wrong character, so this check cannot stand in for a
    // required-field check.
    const std::tuple<const char*, bool, bool> cases[] = {
        // text, allowed as a document type, allowed as digits
        {"", true, true},
        {"0123", true, true},
        {"PASS", true, false},
        {"A-1/(2)", true, false},
        {"Паспорт", false, false},
        {"12_3", false, false},
        {"12 3", true, false},
    };
    for (const auto& [text, asType, asDigits] : cases) {
        // The table holds Cyrillic text, so it has to be decoded as UTF-8; fromLatin1 would turn
        // each byte into a character of its own.
        const QString value = QString::fromUtf8(text);
        EXPECT_EQ(CharsAllowed(value, DocumentTypeChars()), asType) << text;
        EXPECT_EQ(CharsAllowed(value, DigitChars()), asDigits) << text;
    }
    EXPECT_EQ(InvalidCharsMessage(QStringLiteral("БИК")), QStringLiteral("В поле \"БИК\" указаны недопустимые символы"));
}
