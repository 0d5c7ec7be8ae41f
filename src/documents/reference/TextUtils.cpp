/*
 * Converts and formats short texts: legal forms, hexadecimal, grouped numbers, yes/no marks and
 * one-line files. The functions keep no state, and only SaveTextToFile touches anything outside
 * its arguments.
 */
#include "documents/reference/TextUtils.h"

#include "core/files/FileUtils.h"
#include "core/text/CodePages.h"

#include <QLocale>

#include <array>
#include <utility>

namespace {

// Full form and short form, as UTF-8. Each replacement works on the result of the ones before it,
// so the order matters if one form can contain another.
const std::array<std::pair<const char*, const char*>, 10> kLegalForms = {{
    {"Некоммерческое партнерство", "НП"},
    {"Закрытое акционерное общество", "ЗАО"},
    {"Открытое акционерное общество", "ОАО"},
    {"ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ", "ООО"},
    {"Унитарное предприятие", "УП"},
    {"Паевой инвестиционный фонд", "ПИФ"},
    {"Государственное учреждение", "ГУ"},
    {"Филиал", "Фил"},
    {"Представительство", "Пр"},
    {"Индивидуальный предприниматель", "ИП"},
}};

} // namespace

QString AbbreviateLegalForms(const QString& text)
{
    QString result = text;
    for (const auto& [full, shortForm] : kLegalForms) {
        const QString form = QString::fromUtf8(full);
        // The match need not be a whole word, and later occurrences of the same form stay as they
        // are.
        const qsizetype at = result.indexOf(form, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, form.size(), QString::fromUtf8(shortForm));
    }
    return result;
}

QByteArray HexToBytes(const QString& hex)
{
    QByteArray bytes;
    // The bound i + 1 leaves out an unpaired last digit: "4A6" gives the single byte 4A.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int value = hex.mid(i, 2).toInt(&ok, 16);
        // A bad pair still takes up a byte, so the following ones keep their positions: "4AZZ4B"
        // gives 4A 00 4B.
        bytes.append(char(ok ? value : 0));
    }
    return bytes;
}

QString HexToText(const QString& hex)
{
    return QString::fromLatin1(HexToBytes(hex));
}

QString FormatThousands(const QString& numberText)
{
    qsizetype point = numberText.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = numberText.indexOf(QLatin1Char(','));
    QString integer = point < 0 ? numberText : numberText.left(point);
    QString sign;
    // The sign is set aside before grouping; otherwise "-123456" would get a separator right after
    // the minus.
    if (integer.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        integer.remove(0, 1);
    }
    const QLocale locale;
    QStringList groups;
    // Cuts groups from the right, and qMax keeps the leftmost from starting below 0: "1234567"
    // gives "567", "234", then "1".
    for (qsizetype end = integer.size(); end > 0; end -= 3)
        groups.prepend(integer.mid(qMax<qsizetype>(0, end - 3), end - qMax<qsizetype>(0, end - 3)));
    QString result = sign + groups.join(locale.groupSeparator());
    // A separator with nothing after it is dropped, so "12." comes out as "12".
    if (point >= 0 && point + 1 < numberText.size())
        result += locale.decimalPoint() + numberText.mid(point + 1);
    return result;
}

bool StartsWithDigit(const QString& text)
{
    return !text.isEmpty() && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

QString YesNoCaption(const QVariant& value)
{
    // The variant must hold a QString: a boolean true gives "Нет", as does a small "y".
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("Y") ? QStringLiteral("Да")
                                                                                          : QStringLiteral("Нет");
}

QString BoolToYN(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

void SaveTextToFile(const QString& fileName, const QString& text)
{
    // The line end is added before conversion, whatever the text already ends with.
    SaveAnsiToFile(fileName, UnicodeToAnsi(text + QStringLiteral("\r\n")));
}
