/*
 * Reads, writes and filters a time of day typed as text, with separators taken from a locale.
 * ParseTimeText turns separators into blanks and reads up to three words as numbers, and
 * FormatTimeText writes the time back with the time separator alone. TimeCharAccepted judges a
 * keystroke by the same set of separators, so what it lets through can be split by the parser. No
 * state is kept between calls.
 */
#include "editing/controls/TimeText.h"

#include <QLocale>
#include <QStringList>

namespace {

bool IsBlankOrSeparator(QChar ch, const TTimeSeparators& separators)
{
    return ch == QLatin1Char(' ') || separators.Contains(ch);
}

// The whole word as a number; false when it is none.
bool WordNumber(const QStringList& words, int index, int& value)
{
    if (index >= words.size())
        return false;
    // toInt must take the whole word, so "5x" is no number and gives false.
    bool ok = false;
    value = words[index].toInt(&ok);
    return ok;
}

bool InRange(int value, int limit)
{
    return value >= 0 && value < limit;
}

} // namespace

// The first character of the format that is neither a letter, a quote nor a blank.
static QChar FormatSeparator(const QString& format, QChar fallback)
{
    // "HH:mm" gives ":" and "dd.MM.yyyy" gives "."; the fallback answers for a format made of
    // letters, quotes and blanks alone.
    for (const QChar ch : format) {
        if (!ch.isLetter() && ch != QLatin1Char('\'') && !ch.isSpace())
            return ch;
    }
    return fallback;
}

TTimeSeparators TTimeSeparators::FromLocale(const QLocale& locale)
{
    TTimeSeparators s;
    s.time = FormatSeparator(locale.timeFormat(QLocale::ShortFormat), s.time);
    s.date = FormatSeparator(locale.dateFormat(QLocale::ShortFormat), s.date);
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // An empty string has no first character, so the member's default stays.
    if (!decimal.isEmpty())
        s.decimal = decimal.at(0);
    if (!group.isEmpty())
        s.thousands = group.at(0);
    return s;
}

TTimeSeparators TTimeSeparators::Current()
{
    return FromLocale(QLocale());
}

bool ParseTimeText(const QString& text, int defaultSeconds, QTime& time, const TTimeSeparators& separators)
{
    QString spaced = text.trimmed();
    for (QChar& ch : spaced) {
        if (separators.Contains(ch))
            ch = QLatin1Char(' ');
    }
    // Runs of separators count as one here: "9: 30" becomes the words "9" and "30". Words after
    // the third are ignored.
    const QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int hours = 0;
    if (!WordNumber(words, 0, hours))
        return false;
    int minutes = 0;
    if (!WordNumber(words, 1, minutes))
        minutes = 0;
    int seconds = 0;
    if (!WordNumber(words, 2, seconds))
        seconds = defaultSeconds;
    // The default seconds are checked as well. On failure the caller's time is left untouched;
    // "930" is one word, read as hour 930, and fails here.
    if (!InRange(hours, 24) || !InRange(minutes, 60) || !InRange(seconds, 60))
        return false;
    time = QTime(hours, minutes, seconds);
    return true;
}

QString FormatTimeText(const QTime& time, bool showSeconds, const TTimeSeparators& separators)
{
    const QString sep(separators.time);
    QString text = QStringLiteral("%1%2%3").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(sep).arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (showSeconds)
        text += sep + QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    return text;
}

bool TimeCharAccepted(QChar ch, const QString& textBeforeCaret, const TTimeSeparators& separators)
{
    if (ch.unicode() < 32 || ch.unicode() == 127)
        return true;
    // Digits of other scripts are refused; only "0" to "9" pass.
    if (ch.isDigit() && ch.unicode() < 128)
        return true;
    if (!IsBlankOrSeparator(ch, separators))
        return false;
    // Only the text before the caret is looked at, so a separator may still be typed directly in
    // front of another.
    return textBeforeCaret.isEmpty() || !IsBlankOrSeparator(textBeforeCaret.back(), separators);
}

bool TimeTextIsBlank(const QString& text, const TTimeSeparators& separators)
{
    for (const QChar ch : text) {
        // The decimal separator is not compared, so it counts as blank only where it equals one of
        // these.
        if (ch == QLatin1Char(' ') || ch.unicode() == 0 || ch == separators.time || ch == separators.thousands
            || ch == separators.date)
            continue;
        return false;
    }
    return true;
}
