// The rules of the creditors' orders of family 18 over plain values: a
// basket criterion's priority, ISIN, discount, price types and identity, its
// security against the directory's row, the creditor's threshold, the
// selection's quantities by the sum to cover and its section, account and
// identifier, and the later of two equal rows.
#include "pages/orders-operations/Order18CollateralRules.h"

#include <gtest/gtest.h>

#include "QStringPrinter.h"

namespace {

// Turns a rule's answer into plain text: no error becomes a null QString, which compares equal to
// an empty one. The tables can then write "passes" as QString().
QString Text_Order18CollateralRulesTest(const std::optional<QString>& error)
{
    return error.value_or(QString());
}

} // namespace

TEST(Order18CollateralRulesTest, EachCriterionRuleGivesItsTextOrPasses)
{
    const QString priority = QStringLiteral("Поле \"Приоритет\" должно быть больше 0");
    const QString isin = QStringLiteral("Поле \"ISIN\" должно иметь длину 2 или 12 знаков");
    const QString discount = QStringLiteral("Поле \"Дисконт\" должно быть от 0 до 100");
    const QString count = QStringLiteral("Должно быть указано не более трех кодов для приоритета типа цен");
    const QString length = QStringLiteral("Длина параметра приоритета типа цен не может быть более 20 символов");
    struct Case
    {
        const char* what;
        // The four single-value rules share this signature, so one table and one loop can drive
        // them all.
        std::optional<QString> (*rule)(const QString&);
        QString value;
        QString expected;
    };
    // The limits are tested on both sides: priority 0 and 1, discount 100 and 100.5, ISIN lengths
    // 11 and 12. An empty priority or discount passes. A decimal comma is read like a point, so
    // "100,5" is refused as too large. "A;B;C;" fails although nothing follows its third
    // separator.
    const Case cases[] = {
        {"a priority of 1", &Order18PriorityError, QStringLiteral("1"), QString()},
        {"a priority of 0", &Order18PriorityError, QStringLiteral("0"), priority},
        {"a negative priority", &Order18PriorityError, QStringLiteral("-3"), priority},
        {"no priority (the required check tells it)", &Order18PriorityError, QString(), QString()},
        {"an ISIN of 2", &Order18IsinLengthError, QStringLiteral("RU"), QString()},
        {"an ISIN of 12", &Order18IsinLengthError, QStringLiteral("RU000A0JX0J2"), QString()},
        {"an ISIN of 11", &Order18IsinLengthError, QStringLiteral("RU000A0JX0J"), isin},
        {"an ISIN of 5", &Order18IsinLengthError, QStringLiteral("RU000"), isin},
        {"a discount of 0", &Order18DiscountError, QStringLiteral("0"), QString()},
        {"a discount of 100", &Order18DiscountError, QStringLiteral("100"), QString()},
        {"a discount of 100.5", &Order18DiscountError, QStringLiteral("100.5"), discount},
        {"a discount of 100,5", &Order18DiscountError, QStringLiteral("100,5"), discount},
        {"a negative discount", &Order18DiscountError, QStringLiteral("-0.1"), discount},
        {"no discount", &Order18DiscountError, QString(), QString()},
        {"three price types", &Order18PriceTypesPriorityError, QStringLiteral("MARKET;WAPRICE;CLOSE"), QString()},
        {"a trailing third separator", &Order18PriceTypesPriorityError, QStringLiteral("A;B;C;"), count},
        {"four price types", &Order18PriceTypesPriorityError, QStringLiteral("A;B;C;D"), count},
        {"a code of 21", &Order18PriceTypesPriorityError, QString(21, QLatin1Char('A')), length},
        {"a code of 20", &Order18PriceTypesPriorityError, QString(20, QLatin1Char('A')), QString()},
        {"both faults: the count wins", &Order18PriceTypesPriorityError,
         QString(21, QLatin1Char('A')) + QStringLiteral(";B;C;D"), count},
    };
    // The pointer is called with the case's value, and the description is printed on a mismatch,
    // as the loop has no trace of its own.
    for (const Case& c : cases)
        EXPECT_EQ(Text_Order18CollateralRulesTest(c.rule(c.value)), c.expected) << c.what;
}

TEST(Order18CollateralRulesTest, ACriterionNamesASecurityOrAnIssuerWithItsKind)
{
    const QString missing = QStringLiteral(
        "Должен быть указан код ценной бумаги или код ISIN ценной бумаги или код эмитента и вид ценной бумаги");
    struct Case
    {
        const char* what;
        // The initialisers below are positional: security, ISIN, issuer, kind, then the expected
        // text. Empty braces stand for a value not given.
        QString security, isin, issuer, type, expected;
    };
    // A security code or an ISIN is enough by itself, even an ISIN of two letters. Issuer and kind
    // count just as a pair, so either one alone gives the same text as nothing at all.
    const Case cases[] = {
        {"a security", QStringLiteral("SEC1"), {}, {}, {}, QString()},
        {"an ISIN alone", {}, QStringLiteral("RU"), {}, {}, QString()},
        {"an issuer with a kind", {}, {}, QStringLiteral("ISS1"), QStringLiteral("ES"), QString()},
        {"an issuer alone", {}, {}, QStringLiteral("ISS1"), {}, missing},
        {"a kind alone", {}, {}, {}, QStringLiteral("ES"), missing},
        {"nothing", {}, {}, {}, {}, missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_Order18CollateralRulesTest(Order18CriterionIdentityError(c.security, c.isin, c.issuer, c.type)),
                  c.expected)
            << c.what;
}

TEST(Order18CollateralRulesTest, TheSecurityFoundMustAgreeWithTheKindTheIssuerAndAWholeIsin)
{
    // The values stand in the order kind, issuer, ISIN; the calls below pass the criterion's own
    // values in that order too.
    const TOrder18FoundSecurity found{QStringLiteral("ES"), QStringLiteral("ISS1"), QStringLiteral("RU000A0JX0J2")};
    using enum TOrder18Mismatch;
    // The kind "es" agrees with "ES", so letter case doesn't matter for it, and full agreement
    // gives an empty list.
    EXPECT_EQ(Order18SecurityMismatches(found, QStringLiteral("es"), QStringLiteral("ISS1"),
                                        QStringLiteral("RU000A0JX0J2")),
              QList<TOrder18Mismatch>());
    // Two differences are returned together, the kind before the issuer. QList compares by
    // position, so that order is part of what is tested.
    EXPECT_EQ(Order18SecurityMismatches(found, QStringLiteral("BO"), QStringLiteral("ISS2"), QStringLiteral("RU")),
              (QList<TOrder18Mismatch>{Kind, Issuer}))
        << "an ISIN of 2 is not compared";
    // An empty kind and issuer are not compared, while an ISIN of twelve characters is, and here
    // it differs in the last one.
    EXPECT_EQ(Order18SecurityMismatches(found, QString(), QString(), QStringLiteral("RU000A0JX0J3")),
              QList<TOrder18Mismatch>{Isin});
    EXPECT_EQ(Order18MismatchMessage(Isin), QStringLiteral("Выбранная ценная бумага не соответствует указанному ISIN"));
}

TEST(Order18CollateralRulesTest, TheBasketNameTheRuleAndTheDiscountLock)
{
    EXPECT_TRUE(Order18BasketNameRequired(QString()));
    // Blanks count as no code, so a basket whose code is two spaces still needs its name.
    EXPECT_TRUE(Order18BasketNameRequired(QStringLiteral("  ")));
    EXPECT_FALSE(Order18BasketNameRequired(QStringLiteral("BASKET1")));
    EXPECT_EQ(Order18RuleText(QStringLiteral("Y")), QStringLiteral("Включить"));
    EXPECT_EQ(Order18RuleText(QStringLiteral("N")), QStringLiteral("Исключить"));
    // A code that is neither "Y" nor "N" is shown as it stands instead of being replaced by an
    // empty text.
    EXPECT_EQ(Order18RuleText(QStringLiteral("X")), QStringLiteral("X"));
    // An excluding criterion carries no discount; the editor relies on this answer when the rule
    // changes, as the page test shows.
    EXPECT_TRUE(Order18DiscountLocked(QStringLiteral("N")));
    EXPECT_FALSE(Order18DiscountLocked(QStringLiteral("Y")));
}

TEST(Order18CollateralRulesTest, TheCreditorsThresholdStopsAtAHundredPerCent)
{
    const QString above = QStringLiteral("Значение поля \"Трешхолд\" не должно превышать 100%");
    EXPECT_EQ(Text_Order18CollateralRulesTest(Order18CreditorThresholdError(QStringLiteral("100"))), QString());
    // An excess in the fifth decimal place is enough to be refused, so the value must not be
    // rounded before it is compared. The comma form on the next line gives the same result.
    EXPECT_EQ(Text_Order18CollateralRulesTest(Order18CreditorThresholdError(QStringLiteral("100.00001"))), above);
    EXPECT_EQ(Text_Order18CollateralRulesTest(Order18CreditorThresholdError(QStringLiteral("100,00001"))), above);
    // An empty threshold is no error for this rule, which looks at the upper limit.
    EXPECT_EQ(Text_Order18CollateralRulesTest(Order18CreditorThresholdError(QString())), QString());
}

TEST(Order18CollateralRulesTest, QuantitiesAreRequiredWhileNoSumIsGiven)
{
    struct Case
    {
        QString sum;
        bool required;
    };
    // Just an empty or zero sum makes the quantity required, and "0,00" is recognised as zero
    // despite its comma. A negative sum or one that isn't a number counts as given, so this rule
    // keeps silent about it.
    const Case cases[] = {
        {QString(), true},          {QStringLiteral("0"), true},     {QStringLiteral("0,00"), true},
        {QStringLiteral("0.01"), false}, {QStringLiteral("-5"), false}, {QStringLiteral("abc"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Order18QuantityRequired(c.sum), c.required) << c.sum.toStdString();
    // Zero is an allowed quantity and -1 is not; whether a quantity must be there at all is
    // decided by the rule tested above.
    EXPECT_EQ(Text_Order18CollateralRulesTest(Order18SelectionQuantityError(QStringLiteral("-1"))),
              QStringLiteral("Количество ценных бумаг должно быть больше или равно нулю"));
    EXPECT_EQ(Text_Order18CollateralRulesTest(Order18SelectionQuantityError(QStringLiteral("0"))), QString());
}

TEST(Order18CollateralRulesTest, TheSelectionTakesTheIdentifierOrTheAccountWithItsSection)
{
    struct Case
    {
        const char* what;
        bool account, identifier;
        TOrder18SelectionChecks expected;
    };
    // Flags not named in an initialiser stay false. A section makes sense just with an account, so
    // it is disabled when nothing is given and required once there is an account. An account and
    // an identifier shut each other out; with both given, each is reported as disabled, and the
    // section is required and disabled at once.
    const Case cases[] = {
        {"nothing", false, false, {.sectionDisabled = true}},
        {"an account", true, false, {.identifierDisabled = true, .sectionRequired = true}},
        {"an identifier", false, true, {.accountDisabled = true, .sectionDisabled = true}},
        {"both", true, true,
         {.identifierDisabled = true, .accountDisabled = true, .sectionDisabled = true, .sectionRequired = true}},
    };
    for (const Case& c : cases) {
        const TOrder18SelectionChecks got = Order18SelectionChecks(c.account, c.identifier);
        // The flags are compared one by one, so a failure names the flag that differs as well as
        // the case.
        EXPECT_EQ(got.identifierDisabled, c.expected.identifierDisabled) << c.what;
        EXPECT_EQ(got.accountDisabled, c.expected.accountDisabled) << c.what;
        EXPECT_EQ(got.sectionDisabled, c.expected.sectionDisabled) << c.what;
        EXPECT_EQ(got.sectionRequired, c.expected.sectionRequired) << c.what;
    }
    // A single blank counts as empty, so three values without visible text mean that there is
    // nothing to select from.
    EXPECT_TRUE(Order18SelectionSourceEmpty(QString(), QStringLiteral(" "), QString()));
    EXPECT_FALSE(Order18SelectionSourceEmpty(QStringLiteral("10000001"), QString(), QString()));
}

TEST(Order18CollateralRulesTest, OfTwoEqualRowsOnlyTheLaterIsReported)
{
    // Positions 0 and 2 hold the same key with another between them, and positions 3 and 4 are
    // both empty.
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QString(), QString()};
    // The first row has none before it. It isn't reported for its twin at position 2 either, since
    // the rule looks back and not ahead; otherwise one repetition would give two errors.
    EXPECT_FALSE(Order18EarlierRowHolds(keys, 0));
    EXPECT_FALSE(Order18EarlierRowHolds(keys, 1));
    EXPECT_TRUE(Order18EarlierRowHolds(keys, 2));
    EXPECT_FALSE(Order18EarlierRowHolds(keys, 4)) << "an empty key is the required check's";
    EXPECT_TRUE(Order18EarlierRowHolds({QStringLiteral("sec1"), QStringLiteral("SEC1")}, 1)) << "letter case aside";
}
