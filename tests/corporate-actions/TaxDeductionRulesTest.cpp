// The rules of the tax deduction change instruction over plain values: the
// option number, the rates as typed and checked, the beneficiaries against
// the rates, the owner's account, the button of the deponent's W8TX clients,
// the account rules and the documents' "MARKET CLAIM".
#include "core/text/MiscUtil.h"
#include "pages/corporate-actions/beneficiary/TaxDeductionRules.h"

#include <gtest/gtest.h>

#include <utility>

#include "QStringPrinter.h"

namespace {

// Checks the rules as plain functions that take values and return a flag, a set of faults or a
// message, with no form or database behind them. Most tests run a table of cases and name the
// failing one in the output. Finding a fault and wording it are separate steps for the option
// number and the rate: one function judges the value, another makes the text from it. The decimal
// separator is the one piece of shared state, and the test that changes it puts it back.
TEST(TaxDeductionRules, TheOptionNumberIsThreeDigitsOrUnso)
{
    const QString notDigits = QStringLiteral(
        "Некорректное значение %1 поля «Номер варианта КД». Должен быть указан 3-х символьный цифровой номер варианта КД.");
    const QString notUnso =
        QStringLiteral("Некорректное значение %1 поля «Номер варианта КД». Допустимо указание только кода UNSO");
    const QString length = QStringLiteral("Номер варианта должен содержать ровно 3 или 4 символа");
    // The length is judged first, so an empty number, "01" and "12345" get the same message. Three
    // characters must all be digits, which refuses "1 2"; four characters can only be UNSO, which
    // refuses "0001" although it is all digits.
    const struct
    {
        const char* number;
        QString message;
    } cases[] = {
        {"001", QString()},     {"UNSO", QString()},          {"01", length},
        {"0001", notUnso.arg(QStringLiteral("0001"))},        {"ABC", notDigits.arg(QStringLiteral("ABC"))},
        {"UNSA", notUnso.arg(QStringLiteral("UNSA"))},        {"", length},
        {"12345", length},      {"1 2", notDigits.arg(QStringLiteral("1 2"))},
    };
    for (const auto& c : cases) {
        const QString number = QString::fromLatin1(c.number);
        // An accepted number gives an empty message, so one comparison covers both good and bad
        // cases.
        EXPECT_EQ(OptionNumberMessage(OptionNumberFault(number), number), c.message) << c.number;
    }
}

TEST(TaxDeductionRules, TheRatesTakeDigitsAndTheCommaAndRunFromZeroToAHundred)
{
    // Both ends, 0 and 100, are allowed. Text that is no number, such as "1,2,3" or a lone comma,
    // counts as out of range too.
    const struct
    {
        const char* rate;
        bool outOfRange;
    } cases[] = {{"12,5", false}, {"100", false}, {"0", false}, {"100,5", true}, {"1,2,3", true}, {",", true}};
    for (const auto& c : cases)
        EXPECT_EQ(RateOutOfRange(QString::fromLatin1(c.rate)), c.outOfRange) << c.rate;
    EXPECT_EQ(RateTyped(QStringLiteral("1a2")), QStringLiteral("12"));
    // The program's decimal separator is what the edit puts for a typed comma: it stays.
    for (const auto& [separator, typed] : {std::pair{',', "125,0"}, std::pair{'.', "12.5,0"}}) {
        SCOPED_TRACE(separator);
        // The call returns the separator that was set before, which is put back at the end of each
        // round so that other tests do not run with this one.
        const QChar before = SetDecimalSeparator(QLatin1Char(separator));
        EXPECT_EQ(RateTyped(QStringLiteral("-12.5,0")), QString::fromLatin1(typed));
        // Backspace arrives as a character like any other, so a filter that refused it would stop
        // the user from deleting.
        EXPECT_TRUE(RateCharAccepted(QLatin1Char('\b')));
        EXPECT_TRUE(RateCharAccepted(QLatin1Char(',')));
        EXPECT_EQ(RateCharAccepted(QLatin1Char('.')), separator == '.');
        EXPECT_FALSE(RateCharAccepted(QLatin1Char('-')));
        SetDecimalSeparator(before);
    }
    EXPECT_EQ(RateMessage(QStringLiteral("100,5")),
              QStringLiteral("Неправильное значение процентной ставки налогообложения 100,5"));
}

TEST(TaxDeductionRules, ABeneficiaryAndARateOfOneSideAreNotGivenTogetherAndTheSidesDiffer)
{
    // A side is at fault when its beneficiary and its rate are both filled. The sides are the same
    // also when nothing is filled in, as in the first case, and UNIDENTIFIED is noticed on either
    // side.
    const struct
    {
        TTaxDeductionBeneficiaries values;
        bool oldBoth, newBoth, same, unidentified;
    } cases[] = {
        {{}, false, false, true, false},
        {{"OLD1", "", "NEW1", ""}, false, false, false, false},
        {{"", "30", "", "10"}, false, false, false, false},
        {{"OLD1", "30", "NEW1", ""}, true, false, false, false},
        {{"OLD1", "", "NEW1", "10"}, false, true, false, false},
        {{"OLD1", "", "OLD1", ""}, false, false, true, false},
        {{"UNIDENTIFIED", "", "NEW1", ""}, false, false, false, true},
        {{"", "30", "UNIDENTIFIED", ""}, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.values.oldBeneficiary + QLatin1Char('/') + c.values.oldRate + QLatin1Char('/')
                      + c.values.newBeneficiary + QLatin1Char('/') + c.values.newRate)
                         .toStdString());
        const TBeneficiaryRateFaults faults = BeneficiaryRateFaults(c.values);
        EXPECT_EQ(faults.oldBoth, c.oldBoth);
        EXPECT_EQ(faults.newBoth, c.newBoth);
        EXPECT_EQ(faults.same, c.same);
        EXPECT_EQ(faults.unidentified, c.unidentified);
    }
}

TEST(TaxDeductionRules, TheClientsButtonServesTheDeponentItselfOverTheWebOnANomineeAccount)
{
    // The button needs everything at once: the initiator is the deponent, the method is "web", and
    // the account has one of the two flags. Two empty codes are equal and still do not enable it.
    const struct
    {
        const char* initiator;
        const char* deponent;
        const char* method;
        bool loro, lacpsub, enabled;
    } cases[] = {
        {"DEP1", "DEP1", "web", true, false, true},
        {"DEP1", "DEP1", "web", false, true, true},
        {"DEP1", "DEP1", "web", false, false, false},
        {"DEP1", "DEP1", "CommFolders", true, false, false},
        {"MEMB", "DEP1", "web", true, false, false},
        {"", "", "web", true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeponentClientsButtonEnabled(QLatin1String(c.initiator), QLatin1String(c.deponent),
                                               QLatin1String(c.method), c.loro, c.lacpsub),
                  c.enabled)
            << c.initiator << "/" << c.deponent << "/" << c.method << "/" << c.loro << c.lacpsub;
    // The flags work in pairs: the first counts only while the second is clear, and the third only
    // while the fourth is clear. With none set the result is false.
    EXPECT_TRUE(OwnersAccount(true, false, false, false));
    EXPECT_FALSE(OwnersAccount(true, true, false, false));
    EXPECT_TRUE(OwnersAccount(false, false, true, false));
    EXPECT_FALSE(OwnersAccount(false, false, true, true));
    EXPECT_FALSE(OwnersAccount(false, false, false, false));
}

TEST(TaxDeductionRules, AnAccountMakesTheSectionRequiredAndAnIdentifierDisablesBoth)
{
    // The first argument says that an account is given, the second that an identifier is. With an
    // account, the section stays open and becomes required along with it.
    TTaxDeductionAccountRules rules = TaxDeductionAccountRules(true, false);
    EXPECT_TRUE(rules.sectionIdDisabled && rules.accountRequired && rules.sectionRequired);
    EXPECT_FALSE(rules.sectionDisabled || rules.accountDisabled || rules.conflict);
    rules = TaxDeductionAccountRules(false, true);
    EXPECT_TRUE(rules.accountDisabled && rules.sectionDisabled);
    EXPECT_FALSE(rules.sectionIdDisabled || rules.accountRequired || rules.sectionRequired);
    // With neither given the section is closed, as it has no account to belong to yet.
    rules = TaxDeductionAccountRules(false, false);
    EXPECT_TRUE(rules.sectionDisabled);
    // With both given the conflict is reported and none of the fields is disabled, so either value
    // can still be cleared.
    rules = TaxDeductionAccountRules(true, true);
    EXPECT_TRUE(rules.conflict);
    EXPECT_FALSE(rules.sectionIdDisabled || rules.accountDisabled || rules.sectionDisabled);
}

TEST(TaxDeductionRules, TheWarningSaysWhenNoRequestIsOnRecordAndTheBasesAreCheckedForTheDepositorysOwn)
{
    // The one-digit hour, minute and second show that the time is padded with zeros: 9:5:7 is
    // written as 09:05:07.
    EXPECT_EQ(UnregisteredBeneficiaryWarning(QStringLiteral("NEW1"), QStringLiteral("DEP1"),
                                             QDateTime(QDate(2026, 12, 1), QTime(9, 5, 7))),
              QStringLiteral("Код бенефициара NEW1 не зарегистрирован на анкету депонента DEP1 или у бенефициара нет "
                             "W8TX по данным результата запроса от 01.12.2026 09:05:07"));
    // Without a date of the request the text says that it is unknown. A zero date of the Delphi
    // kind falls in 1899, so that year in the message would mean an empty date had been printed.
    const QString unknown = UnregisteredBeneficiaryWarning(QStringLiteral("NEW1"), QStringLiteral("DEP1"), std::nullopt);
    EXPECT_FALSE(unknown.contains(QStringLiteral("1899"))) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains(QStringLiteral("неизвестна"))) << unknown.toStdString();
    // The phrase may stand anywhere in the basis, but its case has to match.
    EXPECT_TRUE(MarketClaimBasis(QStringLiteral("Договор MARKET CLAIM 5")));
    EXPECT_FALSE(MarketClaimBasis(QStringLiteral("market claim")));
    EXPECT_TRUE(QuantityNotPositive(QStringLiteral("0")));
    EXPECT_FALSE(QuantityNotPositive(QStringLiteral("21")));
    // An empty quantity is not reported by this rule, which speaks only of a value that was given.
    EXPECT_FALSE(QuantityNotPositive(QString()));
    EXPECT_EQ(IsinNotFoundMessage(QStringLiteral("S1"), QStringLiteral("US0000000001")),
              QStringLiteral("Не найдена ценная бумага:  значение « S1 » / US0000000001 отсутствует в справочнике"));
    // Without a code the quotes and the slash go with it, and the ISIN stands alone.
    EXPECT_EQ(IsinNotFoundMessage(QString(), QStringLiteral("US0000000001")),
              QStringLiteral("Не найдена ценная бумага:  значение US0000000001 отсутствует в справочнике"));
}

} // namespace
