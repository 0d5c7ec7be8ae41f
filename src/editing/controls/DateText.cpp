/*
 * Turns a typed or masked date into a QDate and back, and works out the value that goes into a
 * dataset field. A TDateTextLayout taken from a short date format rules both directions:
 * ParseDateText picks day, month and year out of the words by its positions, and JoinInLayout puts
 * them back in that order. DateTextFieldValue chains the steps of a write: the emptiness test, the
 * parse, then DateFieldValue. The functions keep no state, and the parser takes today's date as an
 * argument.
 */
#include "editing/controls/DateText.h"

#include "core/Exceptions.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

bool IsWordBreak(QChar ch)
{
    switch (ch.unicode()) {
    case ' ':
    case ',':
    case '-':
    case '.':
    case '/':
    case '\\':
        return true;
    default:
        return false;
    }
}

// The non-empty words between breaks; the layout's own separator breaks too,
// whatever character the locale chose.
QStringList Words(const QString& text, QChar separator)
{
    // Runs of breaks count as one, so "5. 3" gives the two words "5" and "3". No empty word gets
    // out, which lets FromFormat read at(0) unchecked.
    QStringList words;
    QString word;
    for (const QChar ch : text) {
        if (IsWordBreak(ch) || ch == separator) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(ch);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// The word at a position from 1, without the mask's underscores; empty when
// the text has no such word.
QString WordAt(const QStringList& words, int position)
{
    if (position < 1 || position > words.size())
        return {};
    QString word = words[position - 1];
    // Done after splitting, so a blank place still holds its position: in "__.05.2024" the month
    // stays second and the day comes back empty.
    word.remove(QLatin1Char('_'));
    return word.trimmed();
}

// No value, rather than 0, lets the parser tell a missing part from a typed zero.
std::optional<int> Number_DateText(const QString& word)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TDateTextLayout TDateTextLayout::FromFormat(const QString& shortDateFormat)
{
    TDateTextLayout layout;
    // The first word is not looked at: position 1 is left to the part that words 2 and 3 don't
    // name. "M/d/yyyy" puts the day at 2 and the year at 3, so the month keeps 1.
    layout.dayPos = layout.monthPos = layout.yearPos = 1;
    const QStringList words = Words(shortDateFormat, QLatin1Char(' '));
    for (int position = 2; position <= 3 && position <= words.size(); ++position) {
        switch (words[position - 1].at(0).toLower().unicode()) {
        case 'd':
            layout.dayPos = position;
            break;
        case 'm':
            layout.monthPos = position;
            break;
        case 'y':
            layout.yearPos = position;
            break;
        default:
            break;
        }
    }
    for (const QChar ch : shortDateFormat) {
        if (!ch.isLetter() && ch != QLatin1Char('\'') && !ch.isSpace()) {
            layout.separator = ch;
            break;
        }
    }
    return layout;
}

TDateTextLayout TDateTextLayout::FromLocale(const QLocale& locale)
{
    return FromFormat(locale.dateFormat(QLocale::ShortFormat));
}

TDateTextLayout TDateTextLayout::Current()
{
    return FromLocale(QLocale());
}

namespace {

// The three parts in the layout's order, each as its text.
QString JoinInLayout(const TDateTextLayout& layout, const QString& day, const QString& month, const QString& year)
{
    QString parts[3];
    // The clamp keeps the index inside the array, as the positions are plain public fields.
    parts[std::clamp(layout.dayPos, 1, 3) - 1] = day;
    parts[std::clamp(layout.monthPos, 1, 3) - 1] = month;
    parts[std::clamp(layout.yearPos, 1, 3) - 1] = year;
    return parts[0] + layout.separator + parts[1] + layout.separator + parts[2];
}

} // namespace

QString FormatDateText(const QDate& date, const TDateTextLayout& layout)
{
    if (!date.isValid())
        return {};
    const QLatin1Char zero('0');
    // Four places also let the year read back unchanged: year 24 is shown as "0024", which
    // ParseDateText takes literally because the word is longer than two characters.
    return JoinInLayout(layout, QStringLiteral("%1").arg(date.day(), 2, 10, zero),
                        QStringLiteral("%1").arg(date.month(), 2, 10, zero),
                        QStringLiteral("%1").arg(date.year(), 4, 10, zero));
}

QString DateInputMask(const TDateTextLayout& layout)
{
    // A separator that is a mask character of its own is escaped.
    QString mask = JoinInLayout(layout, QStringLiteral("99"), QStringLiteral("99"), QStringLiteral("9999"));
    // Replacing in the joined mask covers both separators: '#' gives "99\#99\#9999", while '.'
    // needs no escape and gives "99.99.9999".
    if (QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(layout.separator))
        mask.replace(layout.separator, QStringLiteral("\\") + layout.separator);
    return mask + QStringLiteral(";_");
}

QChar DateTypedChar(QChar typed, const TDateTextLayout& layout)
{
    return IsWordBreak(typed) ? layout.separator : typed;
}

bool DateTextIsEmpty(const QString& text, const TDateTextLayout& layout, QChar maskBlank)
{
    for (const QChar ch : text) {
        if (!IsWordBreak(ch) && ch.unicode() != 0 && ch != layout.separator && ch != maskBlank)
            return false;
    }
    return true;
}

std::optional<QDate> ParseDateText(const QString& text, const QDate& today, int twoDigitYearBasis,
                                   const TDateTextLayout& layout)
{
    const QStringList words = Words(text, layout.separator);
    const QString dayWord = WordAt(words, layout.dayPos);
    const QString monthWord = WordAt(words, layout.monthPos);
    const QString yearWord = WordAt(words, layout.yearPos);
    if (dayWord.isEmpty())
        return std::nullopt;

    // A day that is no number becomes 0, which QDate rejects below.
    const int day = Number_DateText(dayWord).value_or(0);
    int month = 0;
    // With today 10.03.2024, "15" gives month 2, since the 15th of March is still ahead, and "5"
    // gives month 3.
    if (const auto typed = Number_DateText(monthWord))
        month = *typed;
    else
        month = today.month() - (today.day() < day ? 1 : 0);
    int year = 0;
    if (const auto typed = Number_DateText(yearWord)) {
        year = *typed;
    } else {
        // Needs the month settled first. With today 10.01.2024, "15" arrives with month 0 and
        // becomes December 2023; "15.11" also gives 2023, as November is still to come.
        year = today.year() - (today.month() < month ? 1 : 0);
        if (month < 1) {
            --year;
            month = 12;
        }
    }
    // With the basis 30, "30" becomes 2030 and "31" becomes 1931, while "024" stays year 24 by its
    // length.
    if (year < 100 && yearWord.size() < 3)
        year += year <= twoDigitYearBasis ? 2000 : 1900;

    // QDate itself accepts years outside this range, so the limit has to be tested here.
    if (year < 1 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DateExitMessage(const QString& text)
{
    return QStringLiteral("Дата \"") + text + QStringLiteral("\" указана неверно");
}

QString DateWriteErrorMessage(const QString& text)
{
    return QStringLiteral("Дата \"%1\" указана неверно.").arg(text);
}

QDate DateOfFieldValue(const QVariant& stored)
{
    switch (stored.typeId()) {
    case QMetaType::QDateTime:
        return stored.toDateTime().date();
    case QMetaType::QDate:
        return stored.toDate();
    default:
        return {};
    }
}

QVariant DateFieldValue(const QDate& date, const QVariant& stored)
{
    // An empty date is NULL: keeping the stored time alone would store it on
    // the zero day of the calendar.
    if (!date.isValid())
        return {};
    if (stored.typeId() == QMetaType::QDateTime) {
        // With 05.03.2024 14:30 stored, 07.03.2024 is written as 07.03.2024 14:30. An invalid
        // date-time has no time to keep, so the plain date is returned.
        const QDateTime held = stored.toDateTime();
        if (held.isValid())
            return QDateTime(date, held.time());
    }
    return date;
}

QVariant DateTextFieldValue(const QString& text, const QVariant& stored, const QDate& today, int twoDigitYearBasis,
                            const TDateTextLayout& layout)
{
    QDate date;
    // Tested before parsing, because the parser finds no date in an empty text either and that
    // would raise the error. The date then stays invalid, which DateFieldValue turns into NULL.
    if (!DateTextIsEmpty(text, layout)) {
        const std::optional<QDate> parsed = ParseDateText(text, today, twoDigitYearBasis, layout);
        if (!parsed)
            throw EConvertError(DateWriteErrorMessage(text));
        date = *parsed;
    }
    return DateFieldValue(date, stored);
}
