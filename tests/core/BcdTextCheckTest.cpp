// The check of decimal texts against a precision and a scale.

#include "core/text/BcdTextCheck.h"
#include "core/text/MiscUtil.h"

#include <gtest/gtest.h>

namespace {

// The limits named in these texts, 14 and 18, match the arguments the tests pass, so the two have
// to change together.
const QString kNotANumber = QStringLiteral("Неверное или слишком большое число");
const QString kPositive = QStringLiteral("Допускается ввод только положительных чисел.");
const QString kTooManyDecimals =
    QStringLiteral("Введено слишком много знаков после запятой (максимальное количество знаков - 14)");
const QString kTooManyDigits =
    QStringLiteral("Введено слишком много знаков до запятой (максимальное количество знаков - 18)");

TEST(BcdTextCheck, AcceptsDecimalsOfThePrecisionAndScaleAndNamesWhatIsWrong)
{
    // The separator is global state. The old one is put back at the end, and the checks between
    // are EXPECTs so that a failure can't skip that.
    const QChar previous = SetDecimalSeparator(QLatin1Char(','));
    // An empty text and a lone minus raise no error. Zeros before the first digit and after the
    // last decimal don't count, nor does the sign.
    const struct
    {
        const char* text;
        bool positiveOnly;
        QString error;
    } cases[] = {
        {"", false, {}},
        {"-", false, {}},
        {"123456789012345678,12345678901234", false, {}},
        {"-0,5", false, {}},
        {"-0,5", true, kPositive},
        {"0,000000000000000000", false, {}},
        {"1,123456789012345", false, kTooManyDecimals},
        {"1234567890123456789", false, kTooManyDigits},
        {"-123456789012345678", false, {}},
        {"0000000000000000000,5", false, {}},
        {"1.5", false, kNotANumber},
        {"1,2,3", false, kNotANumber},
        {"12a", false, kNotANumber},
        {" 1", false, kNotANumber},
    };
    for (const auto& c : cases) {
        QString error = QStringLiteral("left over");
        // 18 limits the digits before the separator and 14 those after it, so the longest accepted
        // text has 32 digits.
        EXPECT_EQ(ValidateBcdText(QString::fromUtf8(c.text), 18, 14, c.positiveOnly, error), c.error.isEmpty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    SetDecimalSeparator(previous);
}

TEST(BcdTextCheck, TakesThePointWhereItIsTheSeparator)
{
    const QChar previous = SetDecimalSeparator(QLatin1Char('.'));
    QString error;
    EXPECT_TRUE(ValidateBcdText(QStringLiteral("1.5"), 18, 14, false, error));
    // Only the current separator is accepted; the comma is now as wrong as the point was above.
    EXPECT_FALSE(ValidateBcdText(QStringLiteral("1,5"), 18, 14, false, error));
    EXPECT_EQ(error, kNotANumber);
    SetDecimalSeparator(previous);
}

} // namespace
