/*
 * Converts single values between their text in an exchange file and their form in a database
 * column. GetReplaceVal maps codes in either direction, and ValueToSQL turns file text into a
 * QVariant by the tag's type, with PlainText, DateOf and BadNumber as its helpers. No state is
 * kept between calls, and a failed conversion raises an exception instead of yielding a default.
 */
#include "xml/docs/TemplateValues.h"

#include "core/text/Bcd.h"
#include "core/text/BcdTextCheck.h"
#include "core/text/FormatText.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "xml/LoadExceptions.h"

#include <QDate>
#include <QDateTime>

namespace {

[[noreturn]] void BadNumber(const QString& text, const QString& reason)
{
    throw ELoadOrder(FormatText(QStringLiteral("Неправильный формат числа [%s]. %s"), {text, reason}));
}

QString PlainText(const QString& text)
{
    // Each CR and each LF becomes a blank of its own, so a CR LF pair leaves two.
    QString value = XmlUnescape(text);
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QDate DateOf(const QString& text)
{
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

} // namespace

QString GetReplaceVal(const QString& ReplaceList, const QString& Value, bool Reverse)
{
    bool found = false;
    QString result;
    for (const QString& entry : ReplaceList.split(QLatin1Char(';'))) {
        // An entry without "=" is a file value whose column value is empty. In "1=Y;0=N;=" the
        // last entry has eq 0, so both halves are empty and an empty value finds a match.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        if (Reverse && name == Value)
            return value;
        // No return here: a later entry with the same column value overwrites the result, so
        // "1=Y;2=Y" writes "Y" as "2".
        if (!Reverse && value == Value) {
            found = true;
            result = name;
        }
    }
    if (!found)
        throw ELoadOrder(QStringLiteral("Несоответствие значения. GetReplaceVal(\"%1\", %2)").arg(ReplaceList, Value));
    return result;
}

QVariant ValueToSQL(const QString& Text, const QString& ValueType)
{
    if (Text.isEmpty())
        return {};
    if (ValueType.isEmpty())
        return PlainText(Text);
    if (ValueType == QLatin1String("DATETIME")) {
        const QTime time = QTime::fromString(Text.right(8), QStringLiteral("HH:mm:ss"));
        if (Text.size() < 19 || !time.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(Text));
        // Nine characters are cut off: the eight of the time and the one before it, which is not
        // checked. The 19 characters of "2024-05-01 13:45:00" leave "2024-05-01" for DateOf.
        return QDateTime(DateOf(Text.left(Text.size() - 9)), time);
    }
    if (ValueType == QLatin1String("DATE"))
        return DateOf(Text);
    if (ValueType == QLatin1String("NUMBER")) {
        const QString number = NormalizeNumberText(Text, QLatin1Char('.'));
        bool ok = false;
        TBcd::fromString(number, &ok);
        if (!ok)
            BadNumber(Text, QStringLiteral("Неверное или слишком большое число"));
        return number;
    }
    if (ValueType == QLatin1String("NUMBER_BCD")) {
        QString number = Text;
        number.replace(QLatin1Char('.'), DecimalSeparator());
        number.replace(QLatin1Char(','), DecimalSeparator());
        QString reason;
        if (!ValidateBcdText(number, 18, 14, false, reason))
            BadNumber(number, reason);
        return number.replace(DecimalSeparator(), QLatin1Char('.'));
    }
    if (ValueType.startsWith(QLatin1String("STRING"))) {
        bool ok = false;
        // "STRING20" gives 20; a bare "STRING" has no number to read and falls through to the
        // raise below.
        const int length = ValueType.mid(6).toInt(&ok);
        if (ok && length >= 0)
            return PlainText(Text.left(length));
    }
    throw ELoadOrder(FormatText(QStringLiteral("Тип тега <%s> не опознан, невозможно преобразовать значение <%s>"),
                                {ValueType, Text}));
}
