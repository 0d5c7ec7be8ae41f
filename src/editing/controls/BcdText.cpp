/*
 * Decides which typed characters may enter a decimal edit, then checks, tidies, parses and
 * displays the finished text. A key is judged by building the text it would produce and passing
 * that to CheckBcdText, the same check that runs on leaving the edit. On leaving, the free edit
 * goes from text to TBcd and back to its shown form, while the data-aware edit stays with text
 * throughout. Nothing is remembered between calls.
 */
#include "editing/controls/BcdText.h"

#include "core/text/BcdTextCheck.h"
#include "core/text/MiscUtil.h"

#include <algorithm>

namespace {

const QChar kMinus = QLatin1Char('-');
const QChar kZero = QLatin1Char('0');

bool IsControlKey(QChar key)
{
    return key.unicode() < 32 || key.unicode() == 127;
}

} // namespace

QChar BcdKeyFilter(QChar key, const TBcdTyping& typing, const TBcdEditLimits& limits)
{
    if (IsControlKey(key))
        return key;
    const QChar separator = DecimalSeparator();
    if (typing.dataAware) {
        // Swapped before the valid characters are asked, so a field whose list holds only the
        // program's separator takes either key.
        if (key == QLatin1Char('.') || key == QLatin1Char(','))
            key = separator;
        if (!typing.fieldValidChars.isEmpty() && !typing.fieldValidChars.contains(key))
            return {};
        if (limits.positiveOnly && key == kMinus)
            return {};
    }
    if ((key == kMinus || key == separator) && typing.text.contains(key))
        return {};
    if (key == kMinus && typing.selStart != 0)
        return {};
    // The key replaces the selection: with "1234", selStart 1 and selLength 2, a typed 9 gives
    // "194".
    const QString result = typing.text.left(typing.selStart) + key
                           + typing.text.mid(std::max(typing.selStart, 0) + std::max(typing.selLength, 0));
    // Catches a digit typed in front of an existing minus, as 1 at the start of "-5" would give
    // "1-5".
    if (result.indexOf(kMinus, 1) >= 0)
        return {};
    QString errorText;
    if (!CheckBcdText(result, limits, errorText))
        return {};
    return key;
}

QString BcdKeyInsertion(QChar key, const TBcdTyping& typing, const TBcdEditLimits& limits)
{
    const QChar separator = DecimalSeparator();
    if (key == QLatin1Char('.') || key == QLatin1Char(','))
        key = separator;
    const QChar taken = BcdKeyFilter(key, typing, limits);
    if (!taken.isNull())
        return QString(taken);
    const QString before = typing.text.left(typing.selStart);
    if (key != separator || !(before.isEmpty() || before == QString(kMinus)))
        return {};
    TBcdTyping withZero = typing;
    // The zero takes the place of the selection, so the second try has none and its caret stands
    // behind the zero: "-" becomes "-0" with the caret at 2.
    withZero.text = before + kZero + typing.text.mid(std::max(typing.selStart, 0) + std::max(typing.selLength, 0));
    withZero.selStart = int(before.size()) + 1;
    withZero.selLength = 0;
    QString errorText;
    if (!CheckBcdText(withZero.text, limits, errorText) || BcdKeyFilter(key, withZero, limits).isNull())
        return {};
    return QString(kZero) + separator;
}

bool CheckBcdText(const QString& text, const TBcdEditLimits& limits, QString& errorText)
{
    return ValidateBcdText(text, limits.precision, limits.scale, limits.positiveOnly, errorText);
}

QString BcdFieldValidChars(const TBcdEditLimits& limits)
{
    QString chars = QStringLiteral("0123456789");
    if (!limits.positiveOnly)
        chars += kMinus;
    if (limits.scale > 0)
        chars += DecimalSeparator();
    return chars;
}

QString NormalizeBcdText(const QString& text)
{
    if (text == QLatin1String("0"))
        return text;
    const QChar separator = DecimalSeparator();
    QString digits = text;
    const bool negative = digits.startsWith(kMinus);
    if (negative)
        digits.remove(0, 1);
    const bool startsWithSeparator = digits.startsWith(separator);
    if (!startsWithSeparator) {
        qsizetype zeros = 0;
        while (zeros < digits.size() && digits.at(zeros) == kZero)
            ++zeros;
        digits.remove(0, zeros);
        // Stripping takes the only integer zero too: "000,5" becomes ",5" and gets one zero back.
        if (digits.startsWith(separator))
            digits.prepend(kZero);
    }
    // Only a fraction loses trailing zeros; without this test "100" would become "1".
    if (digits.contains(separator)) {
        while (digits.endsWith(kZero))
            digits.chop(1);
    }
    // A lone minus sign or a text of zeros is a zero, never an empty value.
    if (digits.isEmpty() && !text.isEmpty())
        digits = kZero;
    if (startsWithSeparator)
        digits.prepend(kZero);
    if (digits.endsWith(separator))
        digits.append(kZero);
    if (negative)
        digits.prepend(kMinus);
    return digits;
}

bool BcdTextToValue(const QString& text, TBcd& value)
{
    // Reset first, so each way out with false leaves zero.
    value = TBcd();
    if (text == QString(kMinus))
        return true;
    const QChar separator = DecimalSeparator();
    // Has to come before the replacement below: with a comma as separator, "1.5" would otherwise
    // pass as one and a half.
    if (text.trimmed() != text || (separator != QLatin1Char('.') && text.contains(QLatin1Char('.'))))
        return false;
    QString plain = text;
    plain.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const TBcd parsed = TBcd::fromString(plain, &ok);
    if (ok)
        value = parsed;
    return ok;
}

QString BcdPlainText(const TBcd& value)
{
    return value.toString().replace(QLatin1Char('.'), DecimalSeparator());
}

QString BcdGroupedText(const TBcd& value, int scale, QChar thousandSeparator)
{
    QString text = value.round(std::clamp(scale, 0, TBcd::MaxScale)).toString();
    const qsizetype sign = text.startsWith(kMinus) ? 1 : 0;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    // Going from right to left keeps the positions still to come valid: in "1234567.5" the point
    // is at 7, so separators go in at 4 and 1. Stopping above sign keeps "-123" from becoming
    // "-,123".
    for (qsizetype at = point - 3; at > sign; at -= 3)
        text.insert(at, thousandSeparator);
    return text;
}

QString BcdShownText(const TBcd& value, int scale, bool showGroupSeparated, QChar thousandSeparator)
{
    return showGroupSeparated ? BcdGroupedText(value, scale, thousandSeparator) : NormalizeBcdText(BcdPlainText(value));
}

bool LeaveBcdText(QString& text, TBcd& value, const TBcdEditLimits& limits, bool showGroupSeparated,
                  QString& errorText, QChar thousandSeparator)
{
    errorText.clear();
    if (text.isEmpty()) {
        value = TBcd();
        return true;
    }
    if (!CheckBcdText(text, limits, errorText))
        return false;
    BcdTextToValue(text, value);
    text = BcdShownText(value, limits.scale, showGroupSeparated, thousandSeparator);
    return true;
}

bool LeaveBcdFieldText(QString& text, const TBcdEditLimits& limits, QString& errorText)
{
    // Surplus zeros are gone before the limits apply, and the caller's text stays normalised even
    // when the check fails.
    text = NormalizeBcdText(text);
    return CheckBcdText(text, limits, errorText);
}
