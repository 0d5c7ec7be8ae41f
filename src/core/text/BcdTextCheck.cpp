/*
 * Decides whether decimal text fits a given precision and scale, testing form, sign, decimals and
 * integer digits in that order, so the first failed test sets the message.
 */
#include "core/text/BcdTextCheck.h"

#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"

bool ValidateBcdText(const QString& text, int precision, int scale, bool positiveOnly, QString& errorText)
{
    errorText.clear();
    if (text.isEmpty() || text == QLatin1String("-"))
        return true;
    const QChar separator = DecimalSeparator();
    QString plain = text;
    // A "." is refused here when the program uses another separator; after the replacement below,
    // "1.5" and "1,5" would look alike.
    bool ok = separator == QLatin1Char('.') || !plain.contains(QLatin1Char('.'));
    plain.replace(separator, QLatin1Char('.'));
    const TBcd value = ok ? TBcd::fromString(plain, &ok) : TBcd();
    // TBcd::fromString accepts blanks around a number, so the comparison with the trimmed text is
    // what refuses " 12".
    if (!ok || plain.trimmed() != plain) {
        errorText = QStringLiteral("Неверное или слишком большое число");
        return false;
    }
    if (positiveOnly && value.sign() < 0) {
        errorText = QStringLiteral("Допускается ввод только положительных чисел.");
        return false;
    }
    if (value.isZero())
        return true;
    if (value.scale() > scale) {
        errorText = QStringLiteral("Введено слишком много знаков после запятой (максимальное количество знаков - %1)")
                        .arg(scale);
        return false;
    }
    const int point = text.indexOf(separator);
    const QString integerPart = point < 0 ? text : text.left(point);
    int digits = int(integerPart.size());
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        --digits;
    // Leading zeros count as digits: with precision 2, "007" is refused, while "000" before the
    // separator passes because the integer part is zero.
    if (digits > precision && !value.integerPart().isZero()) {
        errorText = QStringLiteral("Введено слишком много знаков до запятой (максимальное количество знаков - %1)")
                        .arg(precision);
        return false;
    }
    return true;
}
